#include "devlib/directory_glance.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "devlib/directory_reader.h"
#include "devlib/temporary_names.h"
#include "devlib/text.h"

namespace {

constexpr uint32_t kTableBits = 8192 * 8;
constexpr size_t kFoundKept = 8;
constexpr size_t kFoundLength = 64;

// All of a glance's state lives in its own mapping, made when it opens and
// given back when it closes: between steps the door keeps nothing of it (a
// single null pointer), and nothing of it is built at the program's start.
struct Glance {
  bool listed;
  bool usable;  // listed, and the listing could be read
  bool sawTemporary;
  size_t foundCount;
  char found[kFoundKept][kFoundLength];
  unsigned char table[kTableBits / 8];
};

Glance* glance = nullptr;

bool WorkingDirectory(const std::string& dir) { return dir.empty() || dir == "." || dir == "./"; }

// Two bit positions for a name, from one hash of its upper-cased bytes.
void BitsOf(const char* name, uint32_t* a, uint32_t* b) {
  uint64_t h = 14695981039346656037ull;
  for (const char* p = name; *p; ++p) {
    h ^= static_cast<unsigned char>(UpperChar(*p));
    h *= 1099511628211ull;
  }
  *a = static_cast<uint32_t>(h) % kTableBits;
  *b = static_cast<uint32_t>(h >> 32) % kTableBits;
}

bool Bit(uint32_t i) { return (glance->table[i / 8] >> (i % 8)) & 1; }
void SetBit(uint32_t i) { glance->table[i / 8] = static_cast<unsigned char>(glance->table[i / 8] | (1u << (i % 8))); }

// The glance's one listing, at the first lookup that needs it.
void EnsureListed() {
  if (glance->listed) return;
  glance->listed = true;
  DirectoryReader d(".");
  if (!d.Open()) return;
  while (const char* e = d.Next()) {
    if (std::strcmp(e, ".") == 0 || std::strcmp(e, "..") == 0) continue;
    uint32_t a, b;
    BitsOf(e, &a, &b);
    SetBit(a);
    SetBit(b);
    if (!glance->sawTemporary && IsTemporaryFor(e, "")) glance->sawTemporary = true;
  }
  glance->usable = true;
}

}  // namespace

void BeginDirectoryGlance() {
  if (glance) return;
  // A fresh anonymous mapping reads as zeros: nothing listed, nothing found.
  void* m = mmap(nullptr, sizeof(Glance), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m != MAP_FAILED) glance = static_cast<Glance*>(m);
}

void EndDirectoryGlance() {
  if (glance) munmap(glance, sizeof(Glance));
  glance = nullptr;
}

DirectoryGlanceScope::DirectoryGlanceScope() : opened_(glance == nullptr) { BeginDirectoryGlance(); }
DirectoryGlanceScope::~DirectoryGlanceScope() {
  if (opened_) EndDirectoryGlance();
}

bool GlanceRulesOutSpellings(const std::string& dir, const std::string& name) {
  if (!glance || !WorkingDirectory(dir)) return false;
  EnsureListed();
  if (!glance->usable) return false;
  uint32_t a, b;
  BitsOf(name.c_str(), &a, &b);
  return !(Bit(a) && Bit(b));
}

bool GlanceRulesOutTemporaries(const std::string& dir) {
  if (!glance || !WorkingDirectory(dir)) return false;
  EnsureListed();
  return glance->usable && !glance->sawTemporary;
}

void GlanceFound(const std::string& dir, const std::string& name) {
  if (!glance || !WorkingDirectory(dir) || glance->foundCount == kFoundKept || name.size() >= kFoundLength) return;
  for (size_t i = 0; i < glance->foundCount; ++i)
    if (name == glance->found[i]) return;
  std::memcpy(glance->found[glance->foundCount++], name.c_str(), name.size() + 1);
}

std::string GlanceFoundMatching(bool (*matches)(const std::string& pattern, const std::string& name),
                                const std::string& pattern) {
  if (!glance) return "";
  for (size_t i = 0; i < glance->foundCount; ++i)
    if (matches(pattern, glance->found[i])) return glance->found[i];
  return "";
}
