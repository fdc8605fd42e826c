// Services of the procedure-definition reader's passes.
//
//   procdef_alloc     the next block of the work area.
//   procdef_largest_alloc  the largest block it can still give.
//   procdef_get       one key through the private-profile reader, with the
//                     NONECHAR rule for missing keys.
//   procdef_require   a key that must be there (into the value buffer).
//   procdef_optional  a key that may be absent.
//   same_text_any_case, begins_with, procdef_decimal, procdef_digits
//                     the comparisons and numbers of the passes.
//   procdef_skip_quoted
//                     steps over a quoted text of a Sum, Reconstruct or
//                     Select value.
//
// The work area hands out blocks rounded to 8 bytes (not 4) so that records
// with pointers (kanji definitions) are aligned on this platform.
#include "commands/dravo/procdef_state.h"

#include <cstring>
#include <string>

#include "platform/inifile.h"

namespace {

constexpr char kMissingText[] = "NONECHAR";   // what a key that is not there reads as
constexpr uint64_t kAreaAlign = 8;
constexpr int64_t kLargestValue = 0x7FFFFFFF;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void* procdef_alloc(ProcdefReader* r, uint64_t size) {
  const uint64_t rounded = (size + kAreaAlign - 1) & ~(kAreaAlign - 1);
  if (rounded > r->area_left) return nullptr;
  uint8_t* block = r->area_next;
  r->area_next += rounded;
  r->area_left -= rounded;
  std::memset(block, 0, rounded);
  return block;
}

uint64_t procdef_largest_alloc(const ProcdefReader* r) { return r->area_left & ~(kAreaAlign - 1); }

void procdef_get(ProcdefReader* r, const char* section, const char* key, char* buf, size_t size) {
  std::memset(buf, 0, size);
  r->last_section = section;
  r->last_key = key;
  std::string value;
  const bool found = ini_lookup(r->path, section, key, &value);
  if (!found) value = kMissingText;
  if (size > 0) {
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buf, value.data(), n);
  }
  if (!found || same_text_any_case(value.c_str(), kMissingText)) r->missing = true;
}

bool procdef_require(ProcdefReader* r, const char* section, const char* key) {
  procdef_get(r, section, key, r->value, r->file_size);
  return !r->missing;
}

bool procdef_optional(ProcdefReader* r, const char* section, const char* key) {
  procdef_get(r, section, key, r->value, r->file_size);
  if (!r->missing) return true;
  r->missing = false;
  return false;
}

bool same_text_any_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int64_t procdef_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kLargestValue) return -1;
  }
  if (negative && value != 0) return -1;
  return value;
}

bool procdef_digits(const char** p, uint32_t max_digits, uint32_t* out) {
  const char* q = *p;
  uint64_t value = 0;
  uint32_t n = 0;
  while (n < max_digits && *q >= '0' && *q <= '9') {
    value = value * 10 + static_cast<uint64_t>(*q - '0');
    if (value > static_cast<uint64_t>(kLargestValue)) return false;
    ++q;
    ++n;
  }
  if (n == 0) return false;
  *out = static_cast<uint32_t>(value);
  *p = q;
  return true;
}

const char* procdef_skip_quoted(const char* p) {
  for (++p; *p != '\0'; ++p) {
    if (*p != '\'') continue;
    if (p[1] != '\'') return p + 1;
    ++p;
  }
  return p;
}
