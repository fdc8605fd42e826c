// Indexed files of the run-time stand-in (organisation 6).
//
// File format. Blocks of block size A (item 42 of the open, 1024 from the
// indexed plug-in) numbered from 0; block 0 and the chain of key
// information blocks are laid out exactly as the indexed plug-in and the
// record preview read them (common/cobol_index_blocks.h):
//   block 0, bytes 0-255: the header
//     1 = 1, 2-5 next key information block, 6-9 "RMKF",
//     16-17 minimum and 18-19 maximum record length (fixed records: both
//     the record length; variable records: 0 and the longest),
//     20 data compression and 23 key compression (items 46 and 47, 1 or 2),
//     25 number of key items, 26-27 block size A, 30-31 block size B = 0,
//     32 selector 0 (blocks are A long), 42-45 the highest block number =
//     the last key information block, 105 the session's code set (item 19
//     of the open-session request), 107 collating sequence 0;
//     and, in bytes the readers of the header do not interpret, our own:
//     48-51 "DVXI", 52 format version 1, 56-63 number of records,
//     64-71 byte offset of the data area, 72-79 its length in bytes
//     (all big endian);
//   block 0 from byte 256, then further blocks from byte 6: the 36-byte key
//     information entries, one per key item in key order (position,
//     length, attributes bit 0 duplicates, bit 1 continued, bit 2
//     national; the rest zero), each block naming the next in bytes 2-5;
//   the data area, from the block after the last key information block:
//     every record as a 4-byte little-endian length and its bytes, in the
//     order of the primary key (the first key).
// Data and key compression are recorded but not applied: records are
// stored as they are. Only the primary key orders the records; the
// alternate keys are kept in the key description and their unique rules
// are enforced when records are written, but no alternate index is
// stored, since callers of this library read by the primary key only.
//
// Keys. A key is one or more key items (the items up to the first whose
// "continued" bit is clear; the last item always ends its key). Key values
// are compared byte by byte, item after item, whatever the item's type. A
// key allows duplicate values when any of its items carries the duplicates
// bit; otherwise a second record with the same value is refused with
// status 22 and not written.
//
// Writing. The open checks its items (39 when they do not describe a
// usable file: record lengths, key items inside the record, compression 1
// or 2, block size 256 to 65535) and creates the output (file_io.h). Each
// write checks the record's length (44: fixed records exactly the record
// length, variable ones between minimum and maximum, and every record long
// enough to hold all its key items) and the unique keys (22), and appends
// it. The close writes the header and the key blocks, and when the records
// did not come in primary-key order, rewrites the data area in that order
// (equal keys keep the order they were written in, and a copy of the area
// in a scratch file of the work folder is what the records are read back
// from); then the file gets its name. A write that failed on the file
// system (30, 34) spoils the file: the close discards it and answers that
// status again.
//
// Reading. The open reads the header and the key blocks with the same
// routine as the plug-in and requires every item the request gives to match
// the file (39 otherwise): maximum (always given) and minimum record
// length, key description, code set, collating sequence, block size A,
// both compressions, and the variable bit of the open flags. Reads give
// the records in primary-key order, then status 10 (end of file) once, and
// 96 for every read after that. A record longer than the request's record
// area is refused with 44 and nothing is written into the area.
//
// Damaged files. The counts of the header are outside input too: a file
// whose counts do not describe its bytes is refused with 30 (detail EIO)
// rather than read short. The open requires the data area to start right
// behind the last key information block and to end exactly at the end of
// the file, and its length to lie between what the record count needs at
// least (every record as long as the minimum length and the key items
// need) and at most (the maximum length); fixed records need exactly
// count x (4 + length) bytes. Each read requires the record's length to be
// one the writer accepts, and the read after the last counted record
// requires the data area to be used up.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

#include "common/cobol_protocol.h"
#include "common/cobol_index_blocks.h"
#include "platform/fileio.h"
#include "plugins/cobol/runtime/key_set.h"
#include "plugins/cobol/runtime/runtime_files.h"

namespace klx {

namespace {

namespace ci = cobol_index;

constexpr uint8_t kFormatMark[4] = {'D', 'V', 'X', 'I'};
constexpr uint8_t kFormatVersion = 1;
constexpr uint32_t kOwnMarkAt = 48, kOwnVersionAt = 52, kRecordCountAt = 56, kDataStartAt = 64, kDataBytesAt = 72;
constexpr int32_t kDefaultBlockSize = 1024;
constexpr int32_t kLargestBlockSize = 65535;
constexpr uint32_t kLargestRecord = 65535;
constexpr uint32_t kLengthWord = 4;

// One item of a key.
struct KeyPart {
  uint32_t position;   // byte offset in the record
  uint32_t length;     // bytes
};

// One key: its items, whether duplicates are allowed, its total length.
struct KeyDef {
  std::vector<KeyPart> parts;
  uint32_t total = 0;
  bool duplicates = false;
};

struct IndexedFile {
  ci::IndexHeader header{};        // the values of the header
  uint8_t entries[ci::kMaxKeyItems * cobfs::kKeyEntryBytes]{};  // the key description, as in item 18
  std::vector<KeyDef> keys;        // the keys; the first is the primary key
  uint32_t key_span = 0;           // bytes a record needs to hold every key item
  // reading
  InputFile in;
  uint64_t records_left = 0;       // records not yet read
  bool end_reported = false;       // status 10 has been given
  // writing
  bool output = false;
  OutputFile out;
  uint64_t data_start = 0;         // byte offset of the data area
  uint64_t records = 0;            // records written
  uint64_t data_bytes = 0;         // bytes of the data area
  std::vector<KeySet> unique_sets; // one per key without duplicates, in key order
  std::vector<uint32_t> unique_keys; // the key number of each set
  std::vector<uint8_t> previous;   // the primary key of the last record written
  std::vector<uint8_t> scratch;    // a key value being checked
  bool in_order = true;            // the records came in primary-key order so far
  Outcome failure = kDone;         // a failed write spoils the file
};

void put_be(uint8_t* p, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint64_t get_be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

uint32_t get_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

Outcome mismatch() { return {cobfs::ST_MISMATCH, 0}; }

// A file whose counts do not describe its bytes.
Outcome damaged() { return {cobfs::ST_IO_ERROR, EIO}; }

// Reads the key description items into keys; false when they do not
// describe keys a record of max_length bytes can hold.
bool parse_keys(const uint8_t* entries, uint32_t count, uint32_t max_length, IndexedFile* f) {
  if (count == 0 || count > ci::kMaxKeyItems) return false;
  f->keys.clear();
  f->key_span = 0;
  KeyDef key;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + i * cobfs::kKeyEntryBytes;
    const uint32_t length = e[0];
    const uint8_t attributes = e[1];
    const uint32_t position = static_cast<uint32_t>(e[2] | e[3] << 8);
    if (length == 0 || length > ci::kMaxKeyLength) return false;
    if ((attributes & ~(cobfs::KEY_DUPLICATES | cobfs::KEY_CONTINUES | cobfs::KEY_NATIONAL)) != 0) return false;
    if (position + length > max_length) return false;
    key.parts.push_back({position, length});
    key.total += length;
    if ((attributes & cobfs::KEY_DUPLICATES) != 0) key.duplicates = true;
    f->key_span = std::max(f->key_span, position + length);
    if ((attributes & cobfs::KEY_CONTINUES) == 0 || i + 1 == count) {
      f->keys.push_back(std::move(key));
      key = KeyDef();
    }
  }
  return true;
}

// The key's value of a record, item after item, into out.
void key_value(const KeyDef& key, const uint8_t* record, uint8_t* out) {
  for (const KeyPart& part : key.parts) {
    std::memcpy(out, record + part.position, part.length);
    out += part.length;
  }
}

int compare_key(const KeyDef& key, const uint8_t* a, const uint8_t* b) {
  for (const KeyPart& part : key.parts) {
    const int c = std::memcmp(a + part.position, b + part.position, part.length);
    if (c != 0) return c;
  }
  return 0;
}

// Which items of the open request describe the file; 0 when not given.
struct OpenItems {
  int32_t max_length = 0, min_length = 0, block_size = kDefaultBlockSize;
  int32_t data_compression = 1, key_compression = 1, code_set = 0, collating = 0;
  bool has_min = false, has_code_set = false, has_collating = false, has_block = false;
  bool has_data_compression = false, has_key_compression = false;
  const Item* keys = nullptr;
};

bool read_open_items(const Request& request, OpenItems* items) {
  if (!request.number(cobfs::ITEM_MAX_LENGTH, &items->max_length)) return false;
  items->has_min = request.number(cobfs::ITEM_MIN_LENGTH, &items->min_length);
  items->has_code_set = request.number(cobfs::ITEM_CODE_SET, &items->code_set);
  items->has_collating = request.number(cobfs::ITEM_COLLATING, &items->collating);
  items->has_block = request.number(cobfs::ITEM_BLOCK_SIZE, &items->block_size);
  items->has_data_compression = request.number(cobfs::ITEM_DATA_COMPRESSION, &items->data_compression);
  items->has_key_compression = request.number(cobfs::ITEM_KEY_COMPRESSION, &items->key_compression);
  items->keys = request.find(cobfs::ITEM_KEYS);
  if (items->keys != nullptr && (items->keys->form == FORM_NUMBER || items->keys->length % cobfs::kKeyEntryBytes != 0))
    return false;
  return true;
}

// ---- writing ----

// Key blocks behind block 0 that count key items need at block size bs.
uint32_t later_key_blocks(uint32_t count, uint32_t bs) {
  const uint32_t in_first = (bs - ci::kFirstEntryAt) / ci::kEntryBytes;
  if (count <= in_first) return 0;
  const uint32_t per_block = (bs - ci::kLaterEntryAt) / ci::kEntryBytes;
  return (count - in_first + per_block - 1) / per_block;
}

// Block 0 and the key blocks behind it, ready to be written at offset 0.
std::vector<uint8_t> head_blocks(const IndexedFile& f) {
  const ci::IndexHeader& h = f.header;
  const uint32_t bs = h.block_size_a;
  std::vector<uint8_t> area(static_cast<size_t>(f.data_start), 0);
  uint8_t* b0 = area.data();
  b0[ci::HDR_KIND] = ci::kKeyBlockKind;
  std::memcpy(b0 + ci::HDR_MARK, ci::kMark, sizeof ci::kMark);
  put_be(b0 + ci::HDR_MIN_LENGTH, h.min_length, 2);
  put_be(b0 + ci::HDR_MAX_LENGTH, h.max_length, 2);
  b0[ci::HDR_DATA_COMPRESSION] = h.data_compression;
  b0[ci::HDR_KEY_COMPRESSION] = h.key_compression;
  b0[ci::HDR_KEY_COUNT] = h.key_count;
  put_be(b0 + ci::HDR_BLOCK_SIZE_A, h.block_size_a, 2);
  put_be(b0 + ci::HDR_BLOCK_SIZE_B, 0, 2);
  b0[ci::HDR_BLOCK_SELECTOR] = 0;
  put_be(b0 + ci::HDR_HIGHEST_BLOCK, h.highest_block, 4);
  b0[ci::HDR_CODE_SET] = h.code_set;
  b0[ci::HDR_COLLATING] = h.collating;
  std::memcpy(b0 + kOwnMarkAt, kFormatMark, sizeof kFormatMark);
  b0[kOwnVersionAt] = kFormatVersion;
  put_be(b0 + kRecordCountAt, f.records, 8);
  put_be(b0 + kDataStartAt, f.data_start, 8);
  put_be(b0 + kDataBytesAt, f.data_bytes, 8);

  uint32_t block = 0;
  uint32_t at = ci::kFirstEntryAt;
  for (uint32_t i = 0; i < h.key_count; ++i) {
    if (at + ci::kEntryBytes > bs) {
      put_be(area.data() + static_cast<size_t>(block) * bs + ci::HDR_NEXT_BLOCK, block + 1, 4);
      ++block;
      area[static_cast<size_t>(block) * bs + ci::HDR_KIND] = ci::kKeyBlockKind;
      at = ci::kLaterEntryAt;
    }
    const uint8_t* e = f.entries + i * cobfs::kKeyEntryBytes;
    uint8_t* entry = area.data() + static_cast<size_t>(block) * bs + at;
    put_be(entry, static_cast<uint32_t>(e[2] | e[3] << 8), 2);
    put_be(entry + 2, e[0], 2);
    entry[4] = static_cast<uint8_t>(((e[1] & cobfs::KEY_DUPLICATES) != 0 ? ci::ENTRY_DUPLICATES : 0) |
                                    ((e[1] & cobfs::KEY_CONTINUES) != 0 ? ci::ENTRY_CONTINUES : 0) |
                                    ((e[1] & cobfs::KEY_NATIONAL) != 0 ? ci::ENTRY_NATIONAL : 0));
    at += ci::kEntryBytes;
  }
  return area;
}

Outcome open_output(IndexedFile* f, const std::string& path, const OpenItems& items, const OpenFlags& flags,
                    const SessionInfo& session) {
  if (items.max_length <= 0 || static_cast<uint32_t>(items.max_length) > kLargestRecord) return mismatch();
  if (!items.has_min || items.min_length < 0 || items.min_length > items.max_length) return mismatch();
  if (flags.variable == (items.min_length == items.max_length)) return mismatch();
  if (items.block_size < static_cast<int32_t>(ci::kSmallestBlock) || items.block_size > kLargestBlockSize)
    return mismatch();
  auto one_or_two = [](int32_t v) { return v == 1 || v == 2; };
  if (!one_or_two(items.data_compression) || !one_or_two(items.key_compression)) return mismatch();
  if (items.keys == nullptr) return mismatch();
  const uint32_t count = items.keys->length / cobfs::kKeyEntryBytes;
  if (!parse_keys(items.keys->bytes, count, static_cast<uint32_t>(items.max_length), f)) return mismatch();
  std::memcpy(f->entries, items.keys->bytes, items.keys->length);
  // The last item always ends its key; the file says so too.
  f->entries[(count - 1) * cobfs::kKeyEntryBytes + 1] &= static_cast<uint8_t>(~cobfs::KEY_CONTINUES);

  ci::IndexHeader& h = f->header;
  h.min_length = static_cast<uint16_t>(items.min_length);
  h.max_length = static_cast<uint16_t>(items.max_length);
  h.data_compression = static_cast<uint8_t>(items.data_compression);
  h.key_compression = static_cast<uint8_t>(items.key_compression);
  h.key_count = static_cast<uint8_t>(count);
  h.block_size_a = static_cast<uint16_t>(items.block_size);
  h.block_size_b = 0;
  h.block_selector = 0;
  h.highest_block = later_key_blocks(count, h.block_size_a);
  h.code_set = static_cast<uint8_t>(session.code_set);
  h.collating = 0;
  f->data_start = (static_cast<uint64_t>(h.highest_block) + 1) * h.block_size_a;

  for (uint32_t k = 0; k < f->keys.size(); ++k) {
    if (f->keys[k].duplicates) continue;
    f->unique_sets.emplace_back(f->keys[k].total);
    f->unique_keys.push_back(k);
  }
  f->previous.assign(f->keys[0].total, 0);
  f->scratch.assign(f->keys[0].total, 0);
  for (const KeyDef& key : f->keys) f->scratch.resize(std::max<size_t>(f->scratch.size(), key.total));

  const Outcome created = output_create(&f->out, path, true);
  if (created.status != 0) return created;
  output_start_at(&f->out, f->data_start);
  f->output = true;
  return kDone;
}

Outcome write_record(void* state, const uint8_t* record, uint32_t n) {
  auto* f = static_cast<IndexedFile*>(state);
  if (!f->output) return {cobfs::ST_NOT_OPEN, 0};
  if (f->failure.status != 0) return f->failure;
  if (n < f->header.min_length || n > f->header.max_length || n < f->key_span) return {cobfs::ST_BAD_LENGTH, 0};
  // A refused record leaves no trace: every unique key is looked up before
  // any of them takes the record's value.
  for (size_t s = 0; s < f->unique_sets.size(); ++s) {
    key_value(f->keys[f->unique_keys[s]], record, f->scratch.data());
    if (f->unique_sets[s].contains(f->scratch.data())) return {cobfs::ST_DUPLICATE, 0};
  }
  uint8_t length[kLengthWord] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                                 static_cast<uint8_t>(n >> 24)};
  Outcome w = output_append(&f->out, length, sizeof length);
  if (w.status == 0) w = output_append(&f->out, record, n);
  if (w.status != 0) {
    f->failure = w;
    return w;
  }
  for (size_t s = 0; s < f->unique_sets.size(); ++s) {
    key_value(f->keys[f->unique_keys[s]], record, f->scratch.data());
    f->unique_sets[s].add(f->scratch.data());
  }
  const KeyDef& primary = f->keys[0];
  key_value(primary, record, f->scratch.data());
  if (f->records != 0 && std::memcmp(f->scratch.data(), f->previous.data(), primary.total) < 0) f->in_order = false;
  std::memcpy(f->previous.data(), f->scratch.data(), primary.total);
  f->records += 1;
  f->data_bytes += kLengthWord + n;
  return kDone;
}

// Rewrites the data area in primary-key order: a copy of it goes to a
// scratch file without a name in the work folder, and the records are
// written back over the data area, from that copy, in key order (the
// area keeps its length).
Outcome reorder(IndexedFile* f) {
  Outcome r = output_flush(&f->out);
  if (r.status != 0) return r;
  const int scratch = output_scratch(&f->out);
  if (scratch < 0) return errno_outcome(errno);
  if (file_copy_range(f->out.file.fd, f->data_start, scratch, 0, f->data_bytes) != 0) r = errno_outcome(errno);
  void* mapped = MAP_FAILED;
  if (r.status == 0 && f->data_bytes != 0) {
    mapped = ::mmap(nullptr, f->data_bytes, PROT_READ, MAP_PRIVATE, scratch, 0);
    if (mapped == MAP_FAILED) r = errno_outcome(errno);
  }
  if (r.status != 0 || mapped == MAP_FAILED) {
    file_close(scratch);
    return r;
  }
  const uint8_t* base = static_cast<const uint8_t*>(mapped);
  const uint64_t end = f->data_bytes;
  // Sort (first 8 key bytes, offset) pairs: most comparisons end on the
  // prefix; equal prefixes compare the whole key, then the offset, which
  // keeps equal keys in the order they were written.
  struct Place {
    uint64_t prefix;
    uint64_t offset;
  };
  const KeyDef& primary = f->keys[0];
  std::vector<Place> at;
  at.reserve(f->records);
  std::vector<uint8_t> key(primary.total);
  for (uint64_t p = 0; p + kLengthWord <= end;) {
    key_value(primary, base + p + kLengthWord, key.data());
    uint64_t prefix = 0;
    for (uint32_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < primary.total ? key[i] : 0);
    at.push_back({prefix, p});
    p += kLengthWord + get_le32(base + p);
  }
  std::sort(at.begin(), at.end(), [&](const Place& a, const Place& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (primary.total > 8) {
      const int c = compare_key(primary, base + a.offset + kLengthWord, base + b.offset + kLengthWord);
      if (c != 0) return c < 0;
    }
    return a.offset < b.offset;
  });
  output_start_at(&f->out, f->data_start);
  for (const Place& p : at) {
    r = output_append(&f->out, base + p.offset, kLengthWord + get_le32(base + p.offset));
    if (r.status != 0) break;
  }
  if (r.status == 0) r = output_flush(&f->out);
  ::munmap(mapped, end);
  file_close(scratch);
  return r;
}

Outcome close_output(IndexedFile* f) {
  if (f->failure.status != 0) {
    output_discard(&f->out);
    return f->failure;
  }
  Outcome r = f->in_order ? kDone : reorder(f);
  if (r.status == 0) {
    const std::vector<uint8_t> head = head_blocks(*f);
    r = output_write_at(&f->out, 0, head.data(), head.size());
  }
  if (r.status != 0) {
    output_discard(&f->out);
    return r;
  }
  return output_commit(&f->out);
}

// ---- reading ----

bool read_block(void* source, uint64_t offset, uint8_t* buffer, uint32_t size) {
  size_t got = 0;
  if (input_read_at(static_cast<InputFile*>(source), offset, buffer, size, &got).status != 0) return false;
  std::memset(buffer + got, 0, size - got);
  return true;
}

// Whether the data area of the header (start, bytes, records) fits the
// file's size and the record lengths of the header (parsed into f).
bool counts_fit(const IndexedFile& f, uint64_t start, uint64_t bytes, uint64_t records, uint64_t file_size) {
  const ci::IndexHeader& h = f.header;
  if (start != (static_cast<uint64_t>(h.highest_block) + 1) * h.block_size()) return false;
  if (start > file_size || bytes != file_size - start) return false;
  const uint64_t shortest = kLengthWord + std::max<uint64_t>(h.min_length, f.key_span);
  const uint64_t longest = kLengthWord + uint64_t{h.max_length};
  if (records > bytes / shortest) return false;
  // A product too large for 64 bits is more than any file's bytes.
  const bool fits = records <= UINT64_MAX / longest;
  if (fits && bytes > records * longest) return false;
  return h.min_length != h.max_length || (fits && bytes == records * longest);
}

Outcome open_input(IndexedFile* f, const std::string& path, const OpenItems& items, const OpenFlags& flags) {
  Outcome r = input_open(&f->in, path);
  if (r.status != 0) return r;
  uint8_t head[ci::kHeaderBytes] = {};
  size_t got = 0;
  r = input_read_at(&f->in, 0, head, sizeof head, &got);
  if (r.status != 0) return r;
  if (!ci::parse_index_header(head, &f->header)) return mismatch();
  if (std::memcmp(head + kOwnMarkAt, kFormatMark, sizeof kFormatMark) != 0 || head[kOwnVersionAt] != kFormatVersion)
    return mismatch();
  ci::IndexHeader& h = f->header;
  const ci::HeaderChecks checks{static_cast<uint8_t>(h.min_length == h.max_length ? 'f' : 'v'), 0};
  if (!ci::index_header_usable(h, checks)) return mismatch();
  std::vector<uint8_t> block(h.block_size());
  if (ci::read_key_chain(h, read_block, &f->in, block.data(), ci::EntryChecks{false, 0}, f->entries) != ci::CHAIN_OK)
    return mismatch();
  if (!parse_keys(f->entries, h.key_count, h.max_length, f)) return mismatch();

  // Every item the request gives must describe this file.
  const uint32_t key_bytes = h.key_count * cobfs::kKeyEntryBytes;
  if (items.max_length != h.max_length) return mismatch();
  if (items.has_min && items.min_length != h.min_length) return mismatch();
  if (items.keys != nullptr &&
      (items.keys->length != key_bytes || std::memcmp(items.keys->bytes, f->entries, key_bytes) != 0))
    return mismatch();
  if (items.has_code_set && items.code_set != h.code_set) return mismatch();
  if (items.has_collating && items.collating != h.collating) return mismatch();
  if (items.has_block && items.block_size != h.block_size_a) return mismatch();
  if (items.has_data_compression && items.data_compression != h.data_compression) return mismatch();
  if (items.has_key_compression && items.key_compression != h.key_compression) return mismatch();
  if (flags.variable != (h.min_length != h.max_length)) return mismatch();

  const uint64_t start = get_be(head + kDataStartAt, 8);
  const uint64_t bytes = get_be(head + kDataBytesAt, 8);
  const uint64_t records = get_be(head + kRecordCountAt, 8);
  struct stat st;
  if (file_fstat(f->in.fd, &st) != 0) return errno_outcome(errno);
  if (!counts_fit(*f, start, bytes, records, static_cast<uint64_t>(st.st_size))) return damaged();
  f->records_left = records;
  input_seek(&f->in, start, start + bytes);
  return kDone;
}

Outcome read_record(void* state, uint8_t* area, uint32_t room, uint32_t* got) {
  auto* f = static_cast<IndexedFile*>(state);
  if (f->output) return {cobfs::ST_NOT_OPEN, 0};
  const uint8_t* data = nullptr;
  size_t have = 0;
  if (f->records_left == 0) {
    if (f->end_reported) return {cobfs::ST_AFTER_END, 0};
    // Bytes left behind the last counted record: the count is wrong.
    const Outcome r = input_peek(&f->in, 1, &data, &have);
    if (r.status != 0) return r;
    if (have != 0) return damaged();
    f->end_reported = true;
    return {cobfs::ST_END, 0};
  }
  Outcome r = input_peek(&f->in, kLengthWord, &data, &have);
  if (r.status != 0) return r;
  if (have < kLengthWord) return damaged();
  const uint32_t n = get_le32(data);
  if (n > f->header.max_length || n < f->header.min_length || n < f->key_span) return damaged();
  if (n > room) return {cobfs::ST_BAD_LENGTH, 0};
  r = input_take(&f->in, kLengthWord + n, &data, &have);
  if (r.status != 0) return r;
  if (have < kLengthWord + n) return damaged();
  if (n != 0) std::memcpy(area, data + kLengthWord, n);   // an empty record may come with no area
  *got = n;
  f->records_left -= 1;
  return kDone;
}

// ---- the organisation's routines ----

Outcome indexed_open(void** state, const std::string& path, const Request& request, const OpenFlags& flags,
                     const SessionInfo& session) {
  OpenItems items;
  if (!read_open_items(request, &items)) return mismatch();
  auto f = std::make_unique<IndexedFile>();
  const Outcome r = flags.output ? open_output(f.get(), path, items, flags, session)
                                 : open_input(f.get(), path, items, flags);
  if (r.status != 0) {
    if (f->output) output_discard(&f->out);
    input_close(&f->in);
    return r;
  }
  *state = f.release();
  return kDone;
}

Outcome indexed_close(void* state) {
  std::unique_ptr<IndexedFile> f(static_cast<IndexedFile*>(state));
  if (f->output) return close_output(f.get());
  input_close(&f->in);
  return kDone;
}

void indexed_discard(void* state) {
  std::unique_ptr<IndexedFile> f(static_cast<IndexedFile*>(state));
  if (f->output) output_discard(&f->out);
  input_close(&f->in);
}

}  // namespace

const OrganisationOps kIndexedOps = {cobfs::ORG_INDEXED, indexed_open, read_record, write_record, indexed_close,
                                     indexed_discard};

}  // namespace klx
