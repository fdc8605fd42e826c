// The head of a COBOL indexed file: its 256-byte header and the chain of
// key information blocks behind it. Three readers use this one routine set:
// the indexed-file plug-in (before it opens an input, since the open request
// must describe the file's keys exactly), the record preview of the
// windowed front end, and our stand-in of the run-time library.
//
// Layout (all numbers big endian; blocks are numbered from 0 and block N
// starts at byte N x block size):
//
//   header (bytes 0-255 of block 0)
//     1      block kind: 1 (key information block)
//     2-5    number of the next key information block, 0 none
//     6-9    "RMKF"
//     16-17  minimum record length       18-19  maximum record length
//     20     data compression 1/2        23     key compression 1/2
//     25     number of key items (a key of several items counts each)
//     26-27  block size A                30-31  block size B
//     32     bit 0: blocks are B long (else A)
//     42-45  highest block number that may be read
//     105    code set                    107    collating sequence
//   key information block: byte 1 = 1, bytes 2-5 the next one (0 ends the
//   chain); its 36-byte entries start at byte 256 in block 0 and at byte 6
//   in later blocks, and an entry counts only when it lies wholly inside
//   the block. Entry: 0-1 position, 2-3 length (1 to 254), 4 attributes
//   (bit 0 duplicates, bit 1 the next entry continues the key, bit 2
//   national), 5-35 not read.
//
// Everything here is read from a file and so is outside input: every field
// is bounds-checked before it is used, a block must be large enough to
// hold the header (256 bytes), and the chain is walked at most once per
// block: a chain that names a block beyond the highest block number, or a
// block it has visited already, ends with a read failure instead of
// looping for ever.
//
//   parse_index_header    the header's fields, after its kind byte and mark.
//   index_header_usable   the checks a reader makes before trusting them.
//   read_key_chain        walks the chain and converts each entry into the
//                         4-byte key description item of the open request.
//
// Example: 25 key items with block size 1024: block 0 holds entries from
// byte 256, (1024 - 256) / 36 = 21 of them; its bytes 2-5 name block 1,
// whose entries from byte 6 give the last 4; block 1's bytes 2-5 are 0.
#pragma once

#include <cstdint>

namespace cobol_index {

constexpr uint32_t kHeaderBytes = 256;        // the header at the start of block 0
constexpr uint32_t kEntryBytes = 36;          // one key information entry
constexpr uint32_t kFirstEntryAt = 256;       // entries of block 0 start here
constexpr uint32_t kLaterEntryAt = 6;         // entries of later blocks start here
constexpr uint32_t kMaxKeyItems = 255;        // the count is one byte
constexpr uint32_t kMaxKeyLength = 254;       // longest key item
constexpr uint32_t kSmallestBlock = kHeaderBytes;  // a block must hold the header
constexpr uint8_t kKeyBlockKind = 1;          // byte 1 of every key information block
constexpr char kMark[4] = {'R', 'M', 'K', 'F'};   // bytes 6-9 of the header

// Entry attribute bits (entry byte 4).
enum EntryAttribute : uint8_t {
  ENTRY_DUPLICATES = 0x01,
  ENTRY_CONTINUES = 0x02,
  ENTRY_NATIONAL = 0x04,
};

// Byte offsets of the header fields (the layout above).
enum HeaderOffset : uint32_t {
  HDR_KIND = 1, HDR_NEXT_BLOCK = 2, HDR_MARK = 6, HDR_MIN_LENGTH = 16, HDR_MAX_LENGTH = 18,
  HDR_DATA_COMPRESSION = 20, HDR_KEY_COMPRESSION = 23, HDR_KEY_COUNT = 25, HDR_BLOCK_SIZE_A = 26,
  HDR_BLOCK_SIZE_B = 30, HDR_BLOCK_SELECTOR = 32, HDR_HIGHEST_BLOCK = 42, HDR_CODE_SET = 105,
  HDR_COLLATING = 107,
};

// The header's fields.
struct IndexHeader {
  uint16_t min_length;        // minimum record length (bytes)
  uint16_t max_length;        // maximum record length (bytes)
  uint8_t data_compression;   // 1 none, 2 compressed
  uint8_t key_compression;    // 1 none, 2 compressed
  uint8_t key_count;          // key items in the file
  uint8_t block_selector;     // bit 0 of byte 32: 1 blocks are block_size_b long
  uint16_t block_size_a;      // bytes
  uint16_t block_size_b;      // bytes
  uint32_t highest_block;     // highest block number that may be read
  uint8_t code_set;           // the file's code set
  uint8_t collating;          // the file's collating sequence
  // The length of every block of the file.
  uint32_t block_size() const { return (block_selector & 1) != 0 ? block_size_b : block_size_a; }
};

// Reads the fields of a 256-byte header. false when byte 1 is not 1 or
// bytes 6-9 are not "RMKF" (the file is not an indexed file); the fields
// are then untouched.
bool parse_index_header(const uint8_t* header, IndexHeader* out);

// What a reader requires of the header's values.
struct HeaderChecks {
  uint8_t record_form;        // 'f': minimum equal to maximum; 'v': different; anything else fails
  uint32_t fixed_length;      // 'f' only: when not 0, the minimum and maximum must equal it
};

// True when the values can be used: a maximum not 0 and not below the
// minimum, the record form's rule, both compressions 1 or 2, at least one
// key item, and a block size of at least kSmallestBlock bytes.
bool index_header_usable(const IndexHeader& header, const HeaderChecks& checks);

// Reads `size` bytes at byte `offset` of the file into buffer, filling
// what the file does not hold with zero bytes. false when positioning or
// reading fails.
typedef bool (*BlockReader)(void* source, uint64_t offset, uint8_t* buffer, uint32_t size);

// What a reader refuses in the entries beyond the checks every reader makes
// (length 1 to 254, no attribute bit above bit 2).
struct EntryChecks {
  bool refuse_national;       // an entry with the national bit fails
  uint32_t key_span_limit;    // when not 0: position + length must not exceed it
};

enum ChainResult {
  CHAIN_OK = 0,
  CHAIN_READ_FAILED,          // a block beyond the highest one, visited twice, or unreadable
  CHAIN_NOT_KEY_BLOCK,        // a block of the chain whose byte 1 is not 1
  CHAIN_BAD_ENTRY,            // an entry the checks refuse
  CHAIN_ENDED,                // the chain ended before all key items were found
};

// Walks the chain from block 0 and writes header.key_count key description
// items of 4 bytes each into entries: byte 0 the length, byte 1 0x10 for
// duplicates, 0x20 for a continued key and 0x40 for a national key, bytes
// 2-3 the position, little endian. block_buffer must hold
// header.block_size() bytes; header must have passed index_header_usable.
ChainResult read_key_chain(const IndexHeader& header, BlockReader read_block, void* source,
                           uint8_t* block_buffer, const EntryChecks& checks, uint8_t* entries);

}  // namespace cobol_index
