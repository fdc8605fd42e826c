// The header and key information block chain of a COBOL indexed file (see
// cobol_index_blocks.h for the layout and the rules).
#include "common/cobol_index_blocks.h"

#include <cstring>

#include "common/cobol_protocol.h"

namespace cobol_index {

namespace {

// The two bytes are promoted to int before the shift, so nothing is lost: 04 00 gives 1024.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  // Each byte is widened to uint32_t first; a plain uint8_t would become a signed int, and
  // shifting 0x80 or more by 24 would reach its sign bit.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The chain can visit at most this many blocks: block 0 may hold no entry,
// but every later block of at least kSmallestBlock bytes holds six, so 255
// key items never need more than 1 + 43 blocks.
constexpr uint32_t kMostChainBlocks = 1 + (kMaxKeyItems + 5) / 6;

}  // namespace

// The caller must supply kHeaderBytes bytes, since fields up to offset 107 are read without a
// length check. The kind and mark are tested before the first store, which is what keeps *out
// untouched on failure.
bool parse_index_header(const uint8_t* header, IndexHeader* out) {
  if (header[HDR_KIND] != kKeyBlockKind || std::memcmp(header + HDR_MARK, kMark, sizeof kMark) != 0) return false;
  out->min_length = be16(header + HDR_MIN_LENGTH);
  out->max_length = be16(header + HDR_MAX_LENGTH);
  out->data_compression = header[HDR_DATA_COMPRESSION];
  out->key_compression = header[HDR_KEY_COMPRESSION];
  out->key_count = header[HDR_KEY_COUNT];
  out->block_size_a = be16(header + HDR_BLOCK_SIZE_A);
  out->block_size_b = be16(header + HDR_BLOCK_SIZE_B);
  out->block_selector = header[HDR_BLOCK_SELECTOR] & 1;
  out->highest_block = be32(header + HDR_HIGHEST_BLOCK);
  out->code_set = header[HDR_CODE_SET];
  out->collating = header[HDR_COLLATING];
  return true;
}

// Works on parsed values alone and reads no file. read_key_chain relies on two results: a key
// count above 0 and a block long enough for the kind byte and the link.
bool index_header_usable(const IndexHeader& header, const HeaderChecks& checks) {
  if (header.max_length == 0 || header.max_length < header.min_length) return false;
  if (checks.record_form == 'f') {
    if (header.min_length != header.max_length) return false;
    if (checks.fixed_length != 0 && header.max_length != checks.fixed_length) return false;
  } else if (checks.record_form == 'v') {
    // A 'v' reader refuses a file whose two lengths are equal, so a fixed-length file cannot pass
    // as a variable one.
    if (header.min_length == header.max_length) return false;
  } else {
    return false;
  }
  auto one_or_two = [](uint8_t v) { return v == 1 || v == 2; };
  if (!one_or_two(header.data_compression) || !one_or_two(header.key_compression)) return false;
  if (header.key_count == 0) return false;
  return header.block_size() >= kSmallestBlock;
}

// Entries are converted as they are met, so after a failure the array may already hold the items
// taken before the bad one. Use it after CHAIN_OK alone.
ChainResult read_key_chain(const IndexHeader& header, BlockReader read_block, void* source,
                           uint8_t* block_buffer, const EntryChecks& checks, uint8_t* entries) {
  const uint32_t size = header.block_size();
  const uint32_t wanted = header.key_count;
  uint32_t visited[kMostChainBlocks];
  uint32_t visited_count = 0;
  uint32_t taken = 0;
  uint32_t block = 0;

  while (taken < wanted) {
    // The count test must come before the store into visited, as it keeps that index inside the
    // array.
    if (block > header.highest_block || visited_count == kMostChainBlocks) return CHAIN_READ_FAILED;
    for (uint32_t i = 0; i < visited_count; ++i) {
      if (visited[i] == block) return CHAIN_READ_FAILED;
    }
    visited[visited_count++] = block;
    if (!read_block(source, static_cast<uint64_t>(block) * size, block_buffer, size)) return CHAIN_READ_FAILED;
    if (block_buffer[HDR_KIND] != kKeyBlockKind) return CHAIN_NOT_KEY_BLOCK;

    // With 256-byte blocks, block 0 has no room for an entry (256 + 36 > 256) and the loop body is
    // skipped, while a later block holds (256 - 6) / 36 = 6.
    for (uint32_t at = block == 0 ? kFirstEntryAt : kLaterEntryAt; at + kEntryBytes <= size && taken < wanted;
         at += kEntryBytes) {
      const uint8_t* entry = block_buffer + at;
      const uint32_t position = be16(entry);
      const uint32_t length = be16(entry + 2);
      const uint8_t attributes = entry[4];
      if (length == 0 || length > kMaxKeyLength) return CHAIN_BAD_ENTRY;
      if (attributes > (ENTRY_DUPLICATES | ENTRY_CONTINUES | ENTRY_NATIONAL)) return CHAIN_BAD_ENTRY;
      if (checks.refuse_national && (attributes & ENTRY_NATIONAL) != 0) return CHAIN_BAD_ENTRY;
      // Both values are 32 bits wide, so the sum, at most 65535 + 254, cannot wrap.
      if (checks.key_span_limit != 0 && position + length > checks.key_span_limit) return CHAIN_BAD_ENTRY;
      uint8_t* out = entries + taken * cobfs::kKeyEntryBytes;
      // The length was limited to 254 above, so the cast to one byte loses nothing.
      out[0] = static_cast<uint8_t>(length);
      out[1] = static_cast<uint8_t>(((attributes & ENTRY_DUPLICATES) != 0 ? cobfs::KEY_DUPLICATES : 0) |
                                    ((attributes & ENTRY_CONTINUES) != 0 ? cobfs::KEY_CONTINUES : 0) |
                                    ((attributes & ENTRY_NATIONAL) != 0 ? cobfs::KEY_NATIONAL : 0));
      out[2] = static_cast<uint8_t>(position & 0xFF);
      out[3] = static_cast<uint8_t>(position >> 8);
      ++taken;
    }
    // Leaving here means the link of the last block needed is never looked at, whatever it holds.
    if (taken == wanted) break;
    block = be32(block_buffer + HDR_NEXT_BLOCK);
    if (block == 0) return CHAIN_ENDED;
  }
  return CHAIN_OK;
}

}  // namespace cobol_index
