// kcxattr.so: the character attribute library of kanji keys (stands in for
// the maker's KCXATTR.DLL). Exports exactly:
//
//   kzwjopat  opens the attribute table into the caller's 656-byte handle
//             block: the built-in list and the user attribute file named
//             by the second argument (nullptr or "" for none). 0, or -1 with
//             the error number in the block's first word.
//   kzwjgtat  looks up `count` characters (2 bytes each, Vokkana codes) and
//             writes one 22-byte attribute record per character that has
//             attributes, in character order; returns how many it wrote,
//             or -1 with the error number in the block's first word.
//   kzwjclat  closes the table of a handle block: 0, or -1 with the error
//             number in the block's first word.
//
// Attribute record (22 bytes, numbers with their most significant byte
// first): 0-1 zero; 2-3 the character; 4-5 attribute 2 (strokes); 6-7
// attribute 1 (radical); 8-9 attribute 32 (class); 10-15 attribute 4 (on
// reading); 16-21 attribute 8 (kun reading). What the attributes mean and
// where they come from: attribute_table.h. Error numbers: AttributeError
// there. The first word of the block is 0 after every call that succeeds.
#include <cstdint>
#include <cstring>
#include <new>

#include "plugins/kanji/attribute_table.h"

#define KCX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kHandleMagic = 0x4B435841;  // "KCXA" while a table is open
constexpr size_t kRecordBytes = 22;            // one attribute record

// What this library keeps in the caller's handle block (656 bytes; only
// the front is used).
struct HandleBlock {
  int32_t error;                // error number of the last failure, 0 after a success
  uint32_t magic;               // kHandleMagic while a table is open
  kcx::AttributeTable* table;   // the open table
};
static_assert(sizeof(HandleBlock) <= 656, "the handle block is the caller's 656 bytes");

int fail(HandleBlock* h, int32_t error) {
  if (h != nullptr) h->error = error;
  return -1;
}

void write_record(uint8_t* r, const kcx::AttributeEntry& e) {
  std::memset(r, 0, kRecordBytes);
  r[2] = static_cast<uint8_t>(e.code >> 8);
  r[3] = static_cast<uint8_t>(e.code);
  std::memcpy(r + 4, e.strokes, 2);
  std::memcpy(r + 6, e.radical, 2);
  std::memcpy(r + 8, e.kind, 2);
  std::memcpy(r + 10, e.on, 6);
  std::memcpy(r + 16, e.kun, 6);
}

}  // namespace

KCX_EXPORT int kzwjopat(void* block, const char* user_attribute_file) {
  auto* h = static_cast<HandleBlock*>(block);
  if (h == nullptr) return -1;
  if (h->magic == kHandleMagic) return fail(h, kcx::ATTR_ALREADY_OPEN);
  kcx::AttributeTable* table = nullptr;
  int32_t r = kcx::ATTR_NO_MEMORY;
  try {
    r = kcx::attribute_table_make(user_attribute_file, &table);
  } catch (const std::bad_alloc&) {
    r = kcx::ATTR_NO_MEMORY;
  }
  if (r != kcx::ATTR_OK) return fail(h, r);
  h->error = 0;
  h->magic = kHandleMagic;
  h->table = table;
  return 0;
}

KCX_EXPORT int kzwjgtat(void* block, void* records, int count, const uint8_t* characters) {
  auto* h = static_cast<HandleBlock*>(block);
  if (h == nullptr) return -1;
  if (h->magic != kHandleMagic) return fail(h, kcx::ATTR_NOT_OPEN);
  if (count < 0 || (count > 0 && (records == nullptr || characters == nullptr))) return fail(h, kcx::ATTR_BAD_ARGUMENT);
  auto* out = static_cast<uint8_t*>(records);
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t code = static_cast<uint16_t>((characters[2 * i] << 8) | characters[2 * i + 1]);
    const kcx::AttributeEntry* e = kcx::attribute_table_find(h->table, code);
    if (e == nullptr) continue;
    write_record(out + static_cast<size_t>(written) * kRecordBytes, *e);
    ++written;
  }
  h->error = 0;
  return written;
}

KCX_EXPORT int kzwjclat(void* block) {
  auto* h = static_cast<HandleBlock*>(block);
  if (h == nullptr) return -1;
  if (h->magic != kHandleMagic) return fail(h, kcx::ATTR_NOT_OPEN);
  kcx::attribute_table_free(h->table);
  h->table = nullptr;
  h->magic = 0;
  h->error = 0;
  return 0;
}
