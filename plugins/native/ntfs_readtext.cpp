// Reading delimited text: the ANSI code page (bytes as they stand) and UTF-8.
//
// kzrfreadv  fills the file's I/O block with whole lines, each ending with
//            the request's record separator, and returns their bytes (0 at
//            the end of the input). The steps, which the UTF-16 reader
//            shares with two-byte code units (read_text_lines):
//   1. Byte-order mark, once per file, when the engine expects one: the
//      first 2 or 3 bytes are read; a real mark is dropped and reported in
//      FileControlBlock.input_bom_found (the engine decides from it whether
//      outputs get a mark); anything else stays as data.
//   2. The partial line kept from the previous read (the carry-over area)
//      goes to the front of the block.
//   3. After an end-of-file mark nothing more is read: the carried line, if
//      any, is the last; then the input ends and PluginAttributes.eof_mark_met
//      tells the close to give the outputs a mark.
//   4. The rest of the block is filled from the file.
//   5. Nothing at all: the end of the input.
//   6. The first data of the request decides the separator when none was
//      given (LF, CR or CR LF), and the key lengths that include it follow.
//   7. With the end-of-file option, the data stops at the first 1A byte.
//   8. Whole lines: the data up to the last separator is handed over; what
//      follows is carried to the next read. A last line without a
//      separator gets one appended. Only the carried line and a completed
//      last line are measured against the record length ("record is longer
//      than buffer"); lines that end inside the block pass as they are.
//
// Worked example (separator not given, lines a, bb and cc separated by
// CR LF, the last without separator): the first call judges CR LF,
// returns "a\r\nbb\r\n" (7 bytes) and keeps "cc"; the second returns
// "cc\r\n" (4 bytes); the third returns 0.
#include <cstring>

#include "common/linesep.h"
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

namespace {

// Step 1: the byte-order mark check. 0 or -1.
int32_t check_input_mark(FileControlBlock* file, PluginStatusBlock* status, CarryOverArea* carry) {
  uint32_t length = 0;
  const uint8_t* mark = bom_bytes(file->input_bom_kind, &length);
  if (mark == nullptr) return set_error_text(status, kTextInvalidInBom);
  // Up to the mark's length, repeating short reads until it or the end.
  uint8_t bytes[3];
  const int64_t got = fill_block(file, status, bytes, 0, length, nullptr);
  if (got < 0) return -1;
  if (static_cast<uint64_t>(got) == length && std::memcmp(bytes, mark, length) == 0) {
    file->input_bom_found = 1;
    carry->length = 0;
  } else {
    // Not a mark: whatever was read is the start of the data.
    file->input_bom_found = 0;
    std::memcpy(carry_over_bytes(carry), bytes, static_cast<size_t>(got));
    carry->length = static_cast<uint32_t>(got);
  }
  file->input_bom_kind = BOM_NONE;
  return 0;
}

// Ends the input: no data in the block, nothing carried.
int32_t end_of_input(RunBlockDescriptor* block, CarryOverArea* carry) {
  block->data_end = block->data_start;
  carry->length = 0;
  return 0;
}

// Appends the separator to the last line and hands it over. T bytes of data.
int32_t complete_last_line(const PluginAttributes* attr, const RecordInfo* info, const TextForm& form,
                           RunBlockDescriptor* block, CarryOverArea* carry, uint64_t t,
                           PluginStatusBlock* status) {
  const uint64_t l = attr->separator_length;
  if (t + l > info->record_length || t % form.eof.unit != 0 ||
      block->data_start + t + l > block->buffer_end)
    return set_error_text(status, kTextTooLong);
  std::memcpy(block->data_start + t, attr->separator, l);
  block->data_end = block->data_start + t + l;
  carry->length = 0;
  return static_cast<int32_t>(t + l);
}

}  // namespace

namespace ntfs {

int32_t read_text_lines(PluginAttributes* attr, RecordInfo* info, FileControlBlock* file,
                        PluginStatusBlock* status, const TextForm& form) {
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->buffer_end < block->data_start) return set_error_text(status, kTextNoBlock);
  CarryOverArea* carry = file->carry_over;
  if (carry == nullptr) return set_error_text(status, kTextNoCarryOver);
  uint8_t* data = block->data_start;
  uint64_t room = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (room > kMaxTransfer) room = kMaxTransfer;

  // 1. Byte-order mark.
  if (file->input_bom_kind != BOM_NONE && check_input_mark(file, status, carry) != 0) return -1;

  // 2. Carried-over bytes.
  uint64_t t = carry->length;
  if (t > room) return set_error_text(status, kTextTooLong);
  std::memcpy(data, carry_over_bytes(carry), t);

  if (file->eof_mark_seen) {
    // 3. The mark was met: nothing more is read from this file.
    if (t == 0) {
      attr->eof_mark_met = 1;
      return end_of_input(block, carry);
    }
  } else {
    // 4. Fill the block; 5. nothing at all ends the input.
    const bool scan = info->eof_mark_option == 1;
    const int64_t got = fill_block(file, status, data, t, room, scan ? &form.eof : nullptr);
    if (got < 0) return -1;
    t = static_cast<uint64_t>(got);
    if (t == 0) {
      // Standard input that began with its mark has met it here.
      if (file->eof_mark_seen) attr->eof_mark_met = 1;
      return end_of_input(block, carry);
    }
  }

  // 6. The separator, decided once per request from the first data.
  if (attr->separator_length == 0 && (attr->separator == nullptr || attr->separator[0] == 0)) {
    if (form.judge(attr, &info->record_length, data, t) != 0) return set_error_text(status, kTextNoDelimiter);
    shift_field_positions(attr);
  }
  const uint64_t l = attr->separator_length;
  if (l == 0 || attr->separator == nullptr) return set_error_text(status, kTextNoDelimiter);

  // 7. End-of-file mark: the data stops in front of it.
  if (info->eof_mark_option == 1) {
    const int64_t at = find_eof_unit(data, 0, t, form.eof);
    if (at >= 0) {
      file->eof_mark_seen = 1;
      if (at == 0) {
        attr->eof_mark_met = 1;
        return end_of_input(block, carry);
      }
      t = static_cast<uint64_t>(at);
    }
  }

  // 8. Whole lines.
  if (t < l) return complete_last_line(attr, info, form, block, carry, t, status);
  const uint64_t unit = form.eof.unit;
  const uint64_t whole = t - t % unit;  // an odd last byte of UTF-16 belongs to the partial line
  if (whole >= l) {
    for (uint64_t p = whole - l;; p -= unit) {
      if (std::memcmp(data + p, attr->separator, l) == 0) {
        const uint64_t end = p + l;
        const uint64_t rest = t - end;
        if (rest > info->record_length) return set_error_text(status, kTextTooLong);
        std::memcpy(carry_over_bytes(carry), data + end, rest);
        carry->length = static_cast<uint32_t>(rest);
        block->data_end = data + end;
        return static_cast<int32_t>(end);
      }
      if (p < unit) break;
    }
  }
  // No separator at all: the data is one last line.
  return complete_last_line(attr, info, form, block, carry, t, status);
}

}  // namespace ntfs

extern "C" PluginResult kzrfreadv(PluginAttributes* attr, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  static const TextForm kByteText = {{1, {0x1A, 0x00}}, judge_line_separator};
  return read_text_lines(attr, info, file, status, kByteText);
}
