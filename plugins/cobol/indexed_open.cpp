// kzrfopen of the COBOL indexed-file plug-in: the open request of an input
// (described by what kzrfstat read from the file) or of a new output
// (described by the engine's IndexKeyDescription), and the checks of that
// description.
//
//   kzrfopen             0 = 1, 3 = 6, 6 = path, 22 = open flags, then the
//                        input or output items, the reply's handle and
//                        organisation.
//   check_output_keys    the output key checks, in their order.
//   build_key_entries    one 4-byte key description item per key item.
//
// Open flags (item 22, one number): input 0x100 | 0x800 | 0x4000 | 0x8000 |
// 0x80000 = 0x8C900, output 0x80 | 0x2000 | 0x4000 | 0x8000 | 0x10000 |
// 0x80000 = 0x9E080, both with 0x400000 for variable records (0x48C900,
// 0x49E080).
//
// Input items: 10 maximum, 9 minimum record length, 18 the file's key
// items, 19 code set, 20 collating sequence, 42 block size A, 46 data and
// 47 key compression, all as the file's header holds them. Output items:
// 10 the record length, 9 the same for fixed records or 0 for variable
// ones, 18 the key items, 42 = 1024, 45 = 16, 46 = 2 with the description's
// data compression bit 0x08 (else 1), 47 = 2 with its key compression bit
// 0x01 (else 1).
//
// A key item becomes: byte 0 its length, byte 1 0x10 when duplicates are
// allowed (0x02), plus 0x20 unless it is the last item of its key (0x40),
// plus 0x40 for a national (uc2) key; bytes 2-3 its position, little
// endian. Its order byte is checked but not sent: the library orders keys
// by their bytes.
#include <cstring>

#include "common/plugin_error.h"
#include "common/pool.h"
#include "plugins/cobol/indexed_internal.h"

using namespace cobol_indexed;

namespace {

constexpr uint32_t kInputFlags = 0x100 | 0x800 | 0x4000 | 0x8000 | 0x80000;
constexpr uint32_t kOutputFlags = 0x80 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x80000;
constexpr uint32_t kVariableFlag = 0x400000;

constexpr uint32_t kMaxPosition = 32760;
constexpr uint8_t kAscending = 0x10;
constexpr uint8_t kDescending = 0x20;
constexpr uint8_t kDuplicates = 0x02;
constexpr uint8_t kUnique = 0x04;
constexpr uint8_t kMainKey = 0x10;
constexpr uint8_t kLastItem = 0x40;
constexpr uint8_t kDataCompressionBit = 0x08;
constexpr uint8_t kKeyCompressionBit = 0x01;
constexpr uint8_t kNationalType = 213;   // uc2

// Key item types an indexed file takes: asc, zdl, zdu, 168, 169, fbm, ufl,
// ufm, pdu, fbi, pdl, ufb, fbl and uc2.
constexpr uint8_t kKeyTypes[] = {161, 162, 167, 168, 169, 172, 173, 174, 175, 194, 197, 198, 199, kNationalType};

bool key_type_accepted(uint8_t type) {
  for (uint8_t t : kKeyTypes) {
    if (t == type) return true;
  }
  return false;
}

// 0, or -1 with the first check's text that fails.
int32_t check_output_keys(const IndexKeyDescription* keys, PluginStatusBlock* status) {
  if (keys == nullptr) return plugin_error_text(status, "invalid specify in index");
  if (keys->count > cobol_index::kMaxKeyItems)
    return plugin_error_text(status, "Invalid number of indexkeys is specified");
  uint64_t total = 0;
  bool main_key = false;
  for (uint32_t i = 0; i < keys->count; ++i) {
    const IndexKeyDescriptionItem& item = keys->items[i];
    if (item.position > kMaxPosition) return plugin_error_text(status, "Invalid indexkey-field is specified");
    if (item.length > cobol_index::kMaxKeyLength)
      return plugin_error_text(status, "Invalid indexkey length is specified");
    if (!key_type_accepted(item.type)) return plugin_error_text(status, "invalid key-type");
    if (item.order != kAscending && item.order != kDescending) return plugin_error_text(status, "invalid order");
    if ((item.flags & (kDuplicates | kUnique)) == (kDuplicates | kUnique))
      return plugin_error_text(status, "both duplicate and unique key");
    total += item.length;
    if ((item.flags & kMainKey) != 0) main_key = true;
  }
  if (total > cobol_index::kMaxKeyLength) return plugin_error_text(status, "Invalid total of idxkey length");
  if (!main_key) return plugin_error_text(status, "must specify main key");
  return 0;
}

void build_key_entries(const IndexKeyDescription* keys, uint8_t* out) {
  for (uint32_t i = 0; i < keys->count; ++i) {
    const IndexKeyDescriptionItem& item = keys->items[i];
    uint8_t* entry = out + i * cobfs::kKeyEntryBytes;
    entry[0] = static_cast<uint8_t>(item.length);
    entry[1] = static_cast<uint8_t>(((item.flags & kDuplicates) != 0 ? cobfs::KEY_DUPLICATES : 0) |
                                    ((item.flags & kLastItem) == 0 ? cobfs::KEY_CONTINUES : 0) |
                                    (item.type == kNationalType ? cobfs::KEY_NATIONAL : 0));
    entry[2] = static_cast<uint8_t>(item.position & 0xFF);
    entry[3] = static_cast<uint8_t>(item.position >> 8 & 0xFF);
  }
}

int32_t add_input_items(const cobol::Call& call, const FileControlBlock* file) {
  const CobolIndexDescription* d = file->index_description;
  if (d == nullptr) return plugin_error_text(call.status, kTextReadingIndex);
  const cobol_index::IndexHeader& h = d->header;
  using cobol::add_number;
  if (add_number(call, cobfs::ITEM_MAX_LENGTH, h.max_length, "set max-record-length") != 0 ||
      add_number(call, cobfs::ITEM_MIN_LENGTH, h.min_length, "set min-record-length") != 0 ||
      cobol::add_string(call, cobfs::ITEM_KEYS, h.key_count * cobfs::kKeyEntryBytes, d->keys, "set index-key") != 0 ||
      add_number(call, cobfs::ITEM_CODE_SET, h.code_set, "set code-set") != 0 ||
      add_number(call, cobfs::ITEM_COLLATING, h.collating, "set collating-sequence") != 0 ||
      add_number(call, cobfs::ITEM_BLOCK_SIZE, h.block_size_a, "set disk-block") != 0 ||
      add_number(call, cobfs::ITEM_DATA_COMPRESSION, h.data_compression, "set date-compress") != 0 ||
      add_number(call, cobfs::ITEM_KEY_COMPRESSION, h.key_compression, "set key-compress") != 0)
    return -1;
  return 0;
}

int32_t add_output_items(const cobol::Call& call, FileGroup* group, FileControlBlock* file) {
  const IndexKeyDescription* keys = group != nullptr ? group->info.index_keys : nullptr;
  if (check_output_keys(keys, call.status) != 0) return -1;
  const uint32_t length = group->info.record_length;
  int32_t minimum;
  if (file->record_form == RECORD_FORM_FIXED) minimum = static_cast<int32_t>(length);
  else if (file->record_form == RECORD_FORM_VARIABLE) minimum = 0;
  else return plugin_error_text(call.status, "invalid open-mode");
  if (file->key_description_buffer == nullptr) {
    void* buffer = call.status->context != nullptr ? pool_alloc(call.status->context, POOL_REQUEST, kKeyBufferBytes)
                                                   : nullptr;
    if (buffer == nullptr) return plugin_error_text(call.status, "memory alloc");
    file->key_description_buffer = static_cast<uint8_t*>(buffer);
  }
  build_key_entries(keys, file->key_description_buffer);
  using cobol::add_number;
  if (add_number(call, cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(length), "set max-record-length") != 0 ||
      add_number(call, cobfs::ITEM_MIN_LENGTH, minimum, "set min-record-length") != 0 ||
      cobol::add_string(call, cobfs::ITEM_KEYS, keys->count * cobfs::kKeyEntryBytes, file->key_description_buffer,
                        "set key-description") != 0 ||
      add_number(call, cobfs::ITEM_BLOCK_SIZE, kOutputBlockSize, "set block-size") != 0 ||
      add_number(call, cobfs::ITEM_BLOCK_ALLOCATION, kOutputBlockAllocation, "set block-allocation") != 0 ||
      add_number(call, cobfs::ITEM_DATA_COMPRESSION, (keys->flags & kDataCompressionBit) != 0 ? 2 : 1,
                 "set data-compression") != 0 ||
      add_number(call, cobfs::ITEM_KEY_COMPRESSION, (keys->flags & kKeyCompressionBit) != 0 ? 2 : 1,
                 "set key-compression") != 0)
    return -1;
  return 0;
}

}  // namespace

extern "C" PluginResult kzrfopen(PluginAttributes* /*attr*/, FileGroup* group, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  CobolRuntimeSession* s = cobol::session_or_fail(status);
  if (s == nullptr) return PLUGIN_ERROR;
  const cobol::Call call{s, status};
  std::memset(s->message, 0, cobfs::kMessageBufferBytes);
  if (cobol::begin_open(kIndexedKind, call, file) != 0) return PLUGIN_ERROR;

  uint32_t flags;
  if (file->open_mode == OPEN_MODE_READ) flags = kInputFlags;
  else if (file->open_mode == OPEN_MODE_WRITE) flags = kOutputFlags;
  else return plugin_error_text(status, "invalid open flag");
  if (file->record_form == RECORD_FORM_VARIABLE) flags |= kVariableFlag;
  if (cobol::add_number(call, cobfs::ITEM_OPEN_FLAGS, static_cast<int32_t>(flags), "set open-flag") != 0)
    return PLUGIN_ERROR;

  const int32_t items = file->open_mode == OPEN_MODE_READ ? add_input_items(call, file)
                                                          : add_output_items(call, group, file);
  if (items != 0) return PLUGIN_ERROR;
  return cobol::finish_open(kIndexedKind, call, file);
}
