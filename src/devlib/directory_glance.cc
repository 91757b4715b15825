#include "devlib/directory_glance.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "devlib/directory_reader.h"
#include "devlib/files.h"
#include "devlib/text.h"

namespace {

constexpr size_t kTableBytes = 8192;
constexpr uint32_t kTableBits = kTableBytes * 8;
constexpr size_t kFoundKept = 8;

struct Glance {
  bool open = false;
  bool listed = false;
  bool usable = false;  // listed, and the table could be had
  bool sawTemporary = false;
  unsigned char* table = nullptr;
  std::array<std::string, kFoundKept> found;
  size_t foundCount = 0;
};

Glance glance;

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

bool Bit(uint32_t i) { return (glance.table[i / 8] >> (i % 8)) & 1; }
void SetBit(uint32_t i) { glance.table[i / 8] = static_cast<unsigned char>(glance.table[i / 8] | (1u << (i % 8))); }

// The glance's one listing, at the first lookup that needs it.
void EnsureListed() {
  if (glance.listed) return;
  glance.listed = true;
  void* m = mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return;
  glance.table = static_cast<unsigned char*>(m);
  DirectoryReader d(".");
  if (!d.Open()) return;
  while (const char* e = d.Next()) {
    if (std::strcmp(e, ".") == 0 || std::strcmp(e, "..") == 0) continue;
    uint32_t a, b;
    BitsOf(e, &a, &b);
    SetBit(a);
    SetBit(b);
    if (!glance.sawTemporary && IsTemporaryFor(e, "")) glance.sawTemporary = true;
  }
  glance.usable = true;
}

}  // namespace

void BeginDirectoryGlance() {
  if (glance.open) return;
  glance = Glance{};
  glance.open = true;
}

void EndDirectoryGlance() {
  if (glance.table) munmap(glance.table, kTableBytes);
  glance = Glance{};
}

DirectoryGlanceScope::DirectoryGlanceScope() : opened_(!glance.open) { BeginDirectoryGlance(); }
DirectoryGlanceScope::~DirectoryGlanceScope() {
  if (opened_) EndDirectoryGlance();
}

bool GlanceRulesOutSpellings(const std::string& dir, const std::string& name) {
  if (!glance.open || !WorkingDirectory(dir)) return false;
  EnsureListed();
  if (!glance.usable) return false;
  uint32_t a, b;
  BitsOf(name.c_str(), &a, &b);
  return !(Bit(a) && Bit(b));
}

bool GlanceRulesOutTemporaries(const std::string& dir) {
  if (!glance.open || !WorkingDirectory(dir)) return false;
  EnsureListed();
  return glance.usable && !glance.sawTemporary;
}

void GlanceFound(const std::string& dir, const std::string& name) {
  if (!glance.open || !WorkingDirectory(dir) || glance.foundCount == kFoundKept) return;
  for (size_t i = 0; i < glance.foundCount; ++i)
    if (glance.found[i] == name) return;
  glance.found[glance.foundCount++] = name;
}

std::string GlanceFoundMatching(bool (*matches)(const std::string& pattern, const std::string& name),
                                const std::string& pattern) {
  if (!glance.open) return "";
  for (size_t i = 0; i < glance.foundCount; ++i)
    if (matches(pattern, glance.found[i])) return glance.found[i];
  return "";
}
