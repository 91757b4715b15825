#include "league/league_keys.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"

namespace {

constexpr char kKeyHeader[] = "ZEDEZU LEAGUE KEY 1";

bool SodiumReady(std::string* err) {
  if (sodium_init() >= 0) return true;
  *err = "the cryptography library could not be started";
  return false;
}

// libsodium's secret key begins with the seed it was made from, so its first 32 bytes are enough
// to rebuild the pair.
std::string KeyFileText(const LeagueKey& key) {
  return std::string(kKeyHeader) + "\n" + Base64(key.secretKey.substr(0, crypto_sign_SEEDBYTES)) + "\n";
}

bool KeyFromSeed(const std::string& seed, LeagueKey* key) {
  if (seed.size() != crypto_sign_SEEDBYTES) return false;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
  key->publicKey.assign(reinterpret_cast<char*>(pk), sizeof pk);
  key->secretKey.assign(reinterpret_cast<char*>(sk), sizeof sk);
  // Wipes the stack copy; the caller's LeagueKey keeps its own.
  sodium_memzero(sk, sizeof sk);
  return true;
}

// Writes a new key with O_EXCL and mode 0600, so that no other process ever
// sees it with wider rights and an existing key is never replaced.
bool CreateKeyFile(const std::string& path, std::string* err) {
  LeagueKey key;
  std::string seed(crypto_sign_SEEDBYTES, '\0');
  randombytes_buf(seed.data(), seed.size());
  KeyFromSeed(seed, &key);
  const std::string text = KeyFileText(key);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *err = "cannot make the key file " + path + ": " + std::strerror(errno);
    return false;
  }
  // A short write counts as a failure, and fsync puts the key on disk before it is reported as
  // made.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // close may change errno, so the reason is kept first.
  int saved = errno;
  close(fd);
  if (!ok) {
    // A half-written file left here would be found by the next load and refused, instead of a new
    // key being made.
    unlink(path.c_str());
    *err = "cannot write the key file " + path + ": " + std::strerror(saved);
  }
  return ok;
}

}  // namespace

std::string Base64(const std::string& bytes) {
  // The encoded length counts the closing NUL: 32 bytes give 45, which the resize below cuts to
  // 44.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool FromBase64(const std::string& text, std::string* bytes) {
  if (sodium_init() < 0) return false;
  std::string out(text.size(), '\0');
  size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium may stop at a foreign character without failing, so the end is
  // compared with the text's own. Empty text decodes to no bytes and true, so callers check the
  // length.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(len);
  *bytes = out;
  return true;
}

namespace {

std::string ModeText(mode_t mode) {
  return std::to_string((mode >> 6) & 7) + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7);
}

// Opens the key file (a link is followed) and checks what was opened, not
// the name: a regular file of this user's that nobody else may read. -1 with
// err otherwise; errno ENOENT tells that there is nothing.
int OpenPrivateFile(const std::string& name, const std::string& path, std::string* err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    *err = "the key file " + name + " cannot be read: " + std::strerror(e);
    struct stat st;
    if (e == ENOENT) {
      *err += " (zedezu --league-key CONFIG makes it)";
    } else if (e == EACCES && stat(path.c_str(), &st) == 0) {
      // Made by another user (root, most often): say whose it is and how
      // to mend it.
      *err += " (it belongs to uid " + std::to_string(st.st_uid) + ", mode " + ModeText(st.st_mode) +
              ", and the door runs as uid " + std::to_string(geteuid()) + "; as root: chown " +
              std::to_string(geteuid()) + " " + name + " && chmod 600 " + name + ")";
    }
    errno = e;
    return -1;
  }
  struct stat st;
  std::string problem;
  if (fstat(fd, &st) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = "is not a regular file";
  } else if (st.st_uid != geteuid()) {
    problem = "belongs to another user (uid " + std::to_string(st.st_uid) + ", mode " + ModeText(st.st_mode) +
              "); the user who runs the door (uid " + std::to_string(geteuid()) + ") must own it (as root: chown " +
              std::to_string(geteuid()) + " " + name + ")";
  } else if ((st.st_mode & 077) != 0) {
    problem = "may be read by others (mode " + ModeText(st.st_mode) + "); make it private with chmod 600 " + name;
  }
  if (problem.empty()) return fd;
  close(fd);
  *err = "the key file " + name + " " + problem;
  errno = 0;
  return -1;
}

// At most `limit` bytes of an open file; false when there are more.
bool ReadAtMost(int fd, size_t limit, std::string* text) {
  text->assign(limit + 1, '\0');
  size_t got = 0;
  while (got < text->size()) {
    ssize_t n = read(fd, text->data() + got, text->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text->resize(got);
  return got <= limit;
}

}  // namespace

bool LoadLeagueKey(const std::string& name, bool create, LeagueKey* key, std::string* err) {
  if (!SodiumReady(err)) return false;
  const std::string path = ResolveName(name);
  int fd = OpenPrivateFile(name, path, err);
  if (fd < 0 && errno == ENOENT && create) {
    if (!CreateKeyFile(path, err)) return false;
    fd = OpenPrivateFile(name, path, err);
  }
  if (fd < 0) return false;
  std::string text;
  const bool whole = ReadAtMost(fd, 4096, &text);
  close(fd);
  TextReader reader;
  reader.OpenText(text);
  std::string header, seedText, seed;
  if (!whole || !reader.ReadLine(&header) || header != kKeyHeader || !reader.ReadLine(&seedText) ||
      !FromBase64(Trim(seedText), &seed) || !KeyFromSeed(seed, key)) {
    *err = "the key file " + name + " holds no league key";
    return false;
  }
  return true;
}

std::string PublicKeyText(const LeagueKey& key) { return Base64(key.publicKey); }

bool PublicKeyFromText(const std::string& text, std::string* publicKey) {
  return FromBase64(text, publicKey) && publicKey->size() == crypto_sign_PUBLICKEYBYTES;
}

// The key must be a loaded one: libsodium reads 64 bytes from secretKey whatever its length.
std::string SignBytes(const LeagueKey& key, const std::string& bytes) {
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       reinterpret_cast<const unsigned char*>(key.secretKey.data()));
  return std::string(reinterpret_cast<char*>(sig), sizeof sig);
}

bool SignatureMatches(const std::string& publicKey, const std::string& bytes, const std::string& signature) {
  // libsodium takes bare pointers here and reads fixed lengths from them, so both sizes are
  // checked first.
  if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
    return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}
