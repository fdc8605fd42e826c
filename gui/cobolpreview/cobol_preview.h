// The record preview's readers of COBOL inputs. The preview shows the first
// records of the current input file; a file of the COBOL file system cannot
// be read directly, so these readers load the file system's run-time
// library themselves (klxfrm.so, common/cobol_protocol.h) and read the file
// through its request messages. They take no part in runs.
//
//   load_cobol_preview          sequential (E5 fixed, E6 variable) and
//                               relative (EB fixed, EC variable) inputs.
//   load_cobol_indexed_preview  indexed inputs (E8 fixed, E9 variable): the
//                               file's header and key information blocks
//                               are read first (common/cobol_index_blocks.h,
//                               the same block reader the indexed plug-in
//                               uses, with the preview's extra checks: no
//                               national key, every key inside the maximum
//                               record length, E8's lengths equal to the
//                               preview's record length), because the open
//                               request must describe the file's keys.
//
// Both return 1 with the records in raw_data and their byte count in
// data_length, or 0 with preview_failed set; neither shows a message.
// Records in raw_data: fixed formats back to back, record_length bytes
// each; variable formats each as a 4-byte little-endian length followed by
// its bytes. Only whole records are stored: a fixed read stops when fewer
// than record_length bytes of room remain, a variable read when fewer than
// record_length + 4 remain. The end of the file (status 10h) ends the read
// with success, also on the first record (0 bytes).
//
// The run-time is klxfrm.so from the folder in Product_Directory of the
// machine key SOFTWARE\Talvera\Quellan, which is only read; without that
// value, from the folder of the loading module (never the system's search
// path or the current directory). It is loaded for one call and freed
// before the reader returns.
//
// The conversation, request by request (item = value, in the order sent):
//   session start  0=16 19=2 34=5 35=1
//   open           0=1 3=org 16=2 6=name 22=[00 09 08 00] 10=record length
//                  (22=[00 09 48 00] for variable records; org 2 sequential,
//                  4 relative). Every sequential file is opened alike, so
//                  a line-sequential file shows as the run-time reads it
//                  as record sequential: its bytes, line ends included,
//                  cut into records of the record length.
//   indexed open   0=1 3=6 6=name 22=flags 10=max 9=min 18=keys 19=code set
//                  20=collating 42=block size A 46=data compression
//                  47=key compression; the reply's item 3 must be 6
//   read           0=10 3=org 5=handle 25=[80] 30=record length, the record
//                  area being the next free byte of raw_data (after the
//                  length word for variable records); the reply's item 30
//                  is the length read: exactly the record length for fixed
//                  records, at most it for variable ones
//   close          0=3 3=org 5=handle
//   session end    0=17, then TermFileManager; its reply is not read.
// Each reply but the session end's is scanned and its status item 1 read
// first; a status other than 00 fails the step (10h ends a read). The open
// reply's handle (item 5) may have at most 12 bytes.
#pragma once

#include <cstdint>
#include <string>

// The members of the record preview the readers read and write.
struct CobolPreviewTarget {
  std::string input_name;         // the input file's path
  uint8_t input_format_code = 0;  // E5, E6, EB, EC (load_cobol_preview); E8, E9 (indexed)
  uint32_t record_length = 0;     // the preview's record length (the maximum for variable records)
  uint8_t* raw_data = nullptr;    // where the records go
  uint32_t raw_size = 0;          // bytes of room at raw_data
  uint32_t data_length = 0;       // out: bytes stored
  bool preview_failed = false;    // out: set on failure
};

int load_cobol_preview(CobolPreviewTarget& target);
int load_cobol_indexed_preview(CobolPreviewTarget& target);
