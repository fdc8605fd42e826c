// The check of OK in the parameter window: the definition field by field,
// in a fixed order; the first failure shows one warning, puts the focus on
// the field to mend (its text selected where the step says so) and stops.
// On success the work area holds the definition's run text and the engine
// records' fields that OK sets (memory size, record form, field mode,
// record length, file-operation byte, output file-system code).
//
//   check_definition(c) -> true when the run may start. Steps:
//     0  a main-window dialog or the file dialog is open: stop silently;
//     1  collating tables to identity, the previous run text dropped,
//        memory size from the environment block;
//     2-4  input text, output text, at least one input name (460, 461);
//     5  the key text's shape (count_key_items), for every process;
//     7  each input name: at most 519 characters (1211), not empty (515
//        "Input"), and an open for reading that fails for a missing file
//        or a bad path (ENOENT, ENOTDIR, ENAMETOOLONG, EINVAL: 1205) or a
//        missing medium (ENOMEDIUM, ENXIO: 1278), each with the name in
//        a second line (9402); any other failure is left to the engine;
//     9-10 one output name at most (470), not empty (461);
//     11 Sort and Merge: the key list (parse_key_items);
//     12-13 the formats (463, 464) and their pairing (465, 466);
//     14 the record length (467, 423, 468);
//     14c Sort and Merge with fields at byte positions: a key item that
//        ends beyond the record length is refused before the run (9403
//        naming the item and the length; the key combo is focused);
//     14d Sort and Merge with fields at byte positions: a summation
//        field beyond the record length likewise (9408, OK focused, as
//        the field is defined in its own dialog);
//     14e every process, fields at byte positions: a reconstruction field
//        that ends beyond the record length likewise (9410, OK focused);
//     14f every process, fields at byte positions: a selection condition
//        whose field, or compared field, ends beyond the record length
//        likewise (9411, OK focused);
//     15 the output against each input by same_file: Sort asks 1018 (Yes
//        lets the output be an input), Merge and Copy refuse with 536;
//     16 summation with FIFO or Suppress (472).
//   key_beyond_record(keys, record_length) -> the first key item of the
//     text whose bytes do not lie within the record length ("" for none
//     or a text that does not scan); a bit key takes the byte at its
//     position.
//   sum_beyond_record(definition, record_length) -> the first summation
//     item whose field does not lie within the record length ("" for
//     none, or a block its dialog has not built).
//   recon_beyond_record(definition, record_length) -> the first
//     reconstruction field that does not lie within the record length
//     ("" for none, or a block its dialog has not built).
//   selection_beyond_record(definition, record_length) -> the first
//     selection condition with a field that does not lie within the
//     record length (a bit field is the byte at its position).
//   same_file(a, b) -> device and inode when both exist, else the resolved
//     parent folder plus the name (links followed, case-sensitive):
//     path_same_file of platform/paths.h.
//   input_open_error(path) -> 0 when the file opens for reading, else errno;
//     the open never waits (a FIFO opens at once).
#pragma once

#include <functional>
#include <string>

#include "gui/services/messages.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

struct DefinitionCheck {
  View& param;                  // the parameter window's controls
  int process_kind;             // 1 Sort, 2 Merge, 3 Copy
  GuiWorkArea& area;
  Messages& messages;
  bool dialog_open = false;     // a main-window dialog or the file dialog is open
  // errno of opening an input for reading (0 when it opens); the real file
  // system when empty.
  std::function<int(const std::string&)> open_error;
};

bool check_definition(const DefinitionCheck& c);

std::string key_beyond_record(const std::string& keys, uint32_t record_length);
std::string sum_beyond_record(const Definition& d, uint32_t record_length);
std::string recon_beyond_record(const Definition& d, uint32_t record_length);
std::string selection_beyond_record(const Definition& d, uint32_t record_length);
bool same_file(const std::string& a, const std::string& b);
int input_open_error(const std::string& path);

constexpr size_t kMaxInputNameLength = 519;
constexpr uint32_t kMaxRecordLength = 32000;
constexpr uint8_t kFileOpOutputMayBeInput = DRVO_FILE_OUTPUT_MAY_BE_INPUT;
