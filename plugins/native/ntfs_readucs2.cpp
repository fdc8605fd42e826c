// Reading delimited UTF-16 text (code set 240 little endian, 242 big endian).
//
// kzrfreadv_ucs2  runs the text reader's steps (see ntfs_readtext.cpp) with
//                 code units of two bytes, aligned with the block's data
//                 start:
//   - the separator is judged over two-byte characters in the code set's
//     byte order (0A 00, 0D 00 or 0D 00 0A 00 little endian; 00 0A, 00 0D or
//     00 0D 00 0A big endian);
//   - the end-of-file mark is the code unit 1A (1A 00 or 00 1A), looked for
//     only at even offsets, so the byte 1A inside another character never
//     ends the input (on standard input likewise, among the units each read
//     completes);
//   - the last separator is looked for at even offsets only; an odd last
//     byte always belongs to the partial line that is carried on, and a last
//     line of an odd number of bytes is refused ("record is longer than
//     buffer").
// The byte-order mark check is the byte reader's (FF FE, FE FF or EF BB BF).
// kzrfclose_ucs2 lives with the other closes (ntfs_openclose.cpp).
#include "common/linesep.h"
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

extern "C" PluginResult kzrfreadv_ucs2(PluginAttributes* attr, RecordInfo* info,
                                       FileControlBlock* file, PluginStatusBlock* status) {
  static const TextForm kLittleEndian = {{2, {0x1A, 0x00}}, judge_line_separator_ucs2};
  static const TextForm kBigEndian = {{2, {0x00, 0x1A}}, judge_line_separator_ucs2};
  return read_text_lines(attr, info, file, status,
                         attr->code_set == CODESET_UCS2_LE ? kLittleEndian : kBigEndian);
}
