// The checks of a classic request's set-up, row by row: each row changes a
// valid request (a sort of fixed 10-byte records from one native file into
// another) in one way, runs kzr5init, and expects the request to fail with
// the given result code in DRVOREC and the given message on standard error;
// kzr5term then ends the failed request with 0. The rows follow the order
// in which the set-up checks: DRVOPRIM and the caller blocks (kzr5achk),
// the message file (kzr5msgini), the files (kzr5fchk), the cross-checks and
// the key table (kzr5xchk). Rows with two faults show that the check that
// comes first reports, and that the caller's lists are checked from their
// last entry to their first. The message file's own probe, at the end of
// the file checks, has a table of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/classic/file_check.h"
#include "setup_harness.h"

namespace test_setup_checks {
namespace {

namespace fs = std::filesystem;
using setup_test::Environment;
using setup_test::key_entry;
using setup_test::message;
using setup_test::recon;
using setup_test::Request;
using setup_test::select_constant;
using setup_test::sum_field;

// The runner fills both names in a fresh test folder and writes the input before a row's prepare
// runs. The output is only a name, so a row that needs an existing output points the request at
// p.in instead.
struct Paths {
  std::string in;   // 40 bytes: four 10-byte records
  std::string out;  // does not exist yet
};

// One change to the valid request and the refusal it must cause. The runner builds a new request
// for each row, so rows do not depend on one another and their order serves the reader only.
struct Row {
  const char* name;
  std::function<void(Request&, Environment&, const Paths&)> prepare;
  int rc;
  // A function rather than a string, because several messages quote a path that is known only once
  // the row's own Environment exists.
  std::function<std::string(const Paths&)> text;
  // The level word handed to init. Rows about a value that is refused at a lower level give that
  // level as their last initializer; the others leave it out and run at this one.
  uint32_t word = DRVO_WORD_1160;
};

// Short form for messages that take no inserts; messages 7 to 10 and 14, among others, need theirs
// and go through message directly.
std::string m(int n) { return message(n); }

// Three bytes with a line feed in the middle, used as field separator and as a constant of length
// 3. It has static storage, so the pointers put into a request still hold when init reads them,
// after prepare has returned.
const char kLf[] = "a\nb";

// Builds the table. The lambdas capture nothing and run only when the runner passes them the row's
// request, environment and paths, so building the table touches no file and no setting.
std::vector<Row> rows() {
  using R = Request;
  using E = Environment;
  using P = Paths;
  // In messages 8, 9 and 10 the second argument is the zero-based place of the refused entry in
  // the caller's summation, reconstruction or selection list.
  return {
      // ---- DRVOPRIM, field by field ----
      {"function", [](R& r, E&, const P&) { r.prim.function = 'x'; }, 56,
       [](const P&) { return message(14, "function"); }},
      {"recform", [](R& r, E&, const P&) { r.prim.recform = 'z'; }, 56,
       [](const P&) { return message(14, "recform"); }},
      {"fileoprat 0x11 at every level", [](R& r, E&, const P&) { r.prim.fileoprat = 0x11; }, 56,
       [](const P&) { return message(14, "fileoprat"); }},
      {"fileoprat 0x01 alone from level 1 on", [](R& r, E&, const P&) { r.prim.fileoprat = 0x01; }, 56,
       [](const P&) { return message(14, "fileoprat"); }},
      {"fileoprat 0x40 below level 1", [](R& r, E&, const P&) { r.prim.fileoprat = 0x40; }, 56,
       [](const P&) { return message(14, "fileoprat"); }, DRVO_WORD_0110},
      {"recoprat 0x05", [](R& r, E&, const P&) { r.prim.recoprat = 0x05; }, 56,
       [](const P&) { return message(14, "recoprat"); }},
      {"recoprat 0x10", [](R& r, E&, const P&) { r.prim.recoprat = 0x10; }, 56,
       [](const P&) { return message(14, "recoprat"); }},
      {"optionfunc 0x20", [](R& r, E&, const P&) { r.prim.optionfunc = 0x20; }, 56,
       [](const P&) { return message(14, "optionfunc"); }},
      {"optionfunc 0x08 below level 1", [](R& r, E&, const P&) { r.prim.optionfunc = 0x08; }, 56,
       [](const P&) { return message(14, "optionfunc"); }, DRVO_WORD_0110},
      {"keyoption 0x20", [](R& r, E&, const P&) { r.prim.keyoption = 0x20; }, 56,
       [](const P&) { return message(14, "keyoption"); }},
      {"keyoption2 1", [](R& r, E&, const P&) { r.prim.keyoption2 = 1; }, 56,
       [](const P&) { return message(14, "keyoption2"); }},
      {"cdmode 235", [](R& r, E&, const P&) { r.prim.cdmode = 235; }, 56,
       [](const P&) { return message(14, "cdmode"); }},
      {"cdmode 240 at level 6", [](R& r, E&, const P&) { r.prim.cdmode = 240; }, 56,
       [](const P&) { return message(14, "cdmode"); }, DRVO_WORD_1150},
      {"cdmode 236 at level 3", [](R& r, E&, const P&) { r.prim.cdmode = 236; }, 56,
       [](const P&) { return message(14, "cdmode"); }, DRVO_WORD_1120},
      {"altmode 3", [](R& r, E&, const P&) { r.prim.altmode = 3; }, 56,
       [](const P&) { return message(14, "altmode"); }},
      {"linedlmt 4", [](R& r, E&, const P&) { r.prim.linedlmt = 4; }, 56,
       [](const P&) { return message(14, "linedlmt"); }},
      {"record separator inside the field separator",
       [](R& r, E&, const P&) {
         // Neither value is refused for itself: the fault lies in the pair, which is why message
         // 113 is expected and not message 14 with a field name.
         r.prim.linedlmt = 1;
         r.prim.fldsep = kLf;
       },
       56, [](const P&) { return m(113); }},
      {"fieldmode 245", [](R& r, E&, const P&) { r.prim.fieldmode = 245; }, 56,
       [](const P&) { return message(14, "fieldmode"); }},
      {"text records under EBCDIC",
       [](R& r, E&, const P&) {
         // At this level cdmode 236 passes the field check, as the EBCDIC row near the end shows
         // by failing on keyoption2 instead. It is the combination with fieldmode 244 that is
         // refused, and the message names cdmode, not fieldmode.
         r.prim.cdmode = 236;
         r.prim.fieldmode = 244;
       },
       56, [](const P&) { return message(14, "cdmode"); }},
      // ---- two faults: the check that comes first names its own ----
      {"function and recform both wrong",
       [](R& r, E&, const P&) {
         // Both values are refused alone, in the rows above, with the same result code 56, so only
         // the field name in the message tells which check spoke first.
         r.prim.function = 'x';
         r.prim.recform = 'z';
       },
       56, [](const P&) { return message(14, "function"); }},
      {"optionfunc and cdmode both wrong",
       [](R& r, E&, const P&) {
         // Result code 56 belongs to both faults here too. With the next row this fixes the order
         // optionfunc, cdmode, linedlmt.
         r.prim.optionfunc = 0x20;
         r.prim.cdmode = 235;
       },
       56, [](const P&) { return message(14, "optionfunc"); }},
      {"cdmode and linedlmt both wrong",
       [](R& r, E&, const P&) {
         r.prim.cdmode = 235;
         r.prim.linedlmt = 4;
       },
       56, [](const P&) { return message(14, "cdmode"); }},
      {"input file system and summation both wrong",
       [](R& r, E&, const P&) {
         // Here the result code also tells the two apart: input code 7 alone gives 65, summation
         // without a block gives 60. Expecting 65 puts the input file system ahead of the
         // summation block.
         r.input_codes({7});
         r.prim.optionfunc = 0x04;
       },
       65, [](const P&) { return m(140); }},
      {"summation before reconstruction",
       [](R& r, E&, const P&) { r.prim.optionfunc = 0x04 | 0x10; }, 60,
       [](const P&) { return message(8, 0); }},
      {"reconstruction before selection",
       [](R& r, E&, const P&) { r.prim.optionfunc = 0x10 | 0x08; }, 64,
       [](const P&) { return message(9, 0); }},
      {"selection before the output file system",
       [](R& r, E&, const P&) {
         // Output code 7 alone would give 65 with message 130, so 63 shows that the selection
         // block is looked at before the output file system.
         r.prim.optionfunc = 0x08;
         r.file.output_fs_code = 7;
       },
       63, [](const P&) { return message(10, 0); }},
      {"parameters before the files: a missing input with a bad key",
       [](R& r, E&, const P& p) {
         // The key type 171 alone fails with 59 in the key table. Expecting 215 for the missing
         // file shows that the files are examined before the key table is built.
         r.inputs({p.in + ".missing"});
         r.keys({key_entry(0, 2, 171)});
       },
       215, [](const P& p) { return message(27, (p.in + ".missing").c_str()); }},
      // ---- file groups ----
      {"native input of variable records", [](R& r, E&, const P&) { r.prim.recform = 'v'; }, 56,
       [](const P&) { return m(148); }},
      {"unknown input file system", [](R& r, E&, const P&) { r.input_codes({7}); }, 65,
       [](const P&) { return m(140); }},
      {"input path name missing", [](R& r, E&, const P& p) { r.inputs({p.in, ""}); }, 55,
       [](const P&) { return m(143); }},
      {"Micro Focus indexed output", [](R& r, E&, const P&) { r.file.output_fs_code = 22; }, 62,
       [](const P&) { return m(17); }},
      {"unknown output file system", [](R& r, E&, const P&) { r.file.output_fs_code = 7; }, 65,
       [](const P&) { return m(130); }},
      {"index flag duplicate and unique", [](R& r, E&, const P&) { r.index(0x06, {IndexKeyItem{0, 4, 161, 0x10, 0x50, 0}}); },
       56, [](const P&) { return m(103); }},
      {"index flag unknown bit", [](R& r, E&, const P&) { r.index(0x10, {IndexKeyItem{0, 4, 161, 0x10, 0x50, 0}}); },
       56, [](const P&) { return message(14, "idx_flag"); }},
      {"Btrieve output without its description", [](R& r, E&, const P&) { r.file.output_fs_code = 20; }, 243,
       [](const P&) { return message(15, "output_list"); }},
      {"Btrieve output with its description but no output name",
       [](R& r, E&, const P&) {
         // The row before fails with 243 because the description is missing. With the description
         // given, the check gets as far as the names: the list is empty and output_name is null,
         // so there is nowhere to write to.
         r.file.output_fs_code = 20;
         r.btrieve_output_list({"owner"}, r.keep("create"), {});
         r.file.output_name = nullptr;
       },
       68, [](const P&) { return m(144); }},
      {"output list entry without a path", [](R& r, E&, const P& p) { r.output_list({p.out, ""}); }, 68,
       [](const P&) { return m(144); }},
      {"Btrieve input with two outputs listed",
       [](R& r, E&, const P& p) {
         // The refusal is the one for an unknown output file system (65, message 130), although
         // each listed path could stand as an output by itself.
         r.input_codes({20});
         r.btrieve_output_list({"owner"}, nullptr, {p.out, p.out + "2"});
       },
       65, [](const P&) { return m(130); }},
      {"Btrieve input with an output list but no output name",
       [](R& r, E&, const P&) {
         // The same missing name as in the Btrieve output row, reached from the input side:
         // output_fs_code is left as it was, and the outcome must still be 68 with message 144.
         r.input_codes({20});
         r.btrieve_output_list({"owner"}, nullptr, {});
         r.file.output_name = nullptr;
       },
       68, [](const P&) { return m(144); }},
      // ---- caller blocks ----
      {"selection without a block", [](R& r, E&, const P&) { r.prim.optionfunc = 0x08; }, 63,
       [](const P&) { return message(10, 0); }},
      {"summation block with no fields",
       [](R& r, E&, const P&) {
         // An empty list is refused just like a missing block. The message then carries 0 although
         // there is no entry 0.
         r.prim.optionfunc = 0x04;
         r.summation({});
       },
       60, [](const P&) { return message(8, 0); }},
      {"reconstruction without a block", [](R& r, E&, const P&) { r.prim.optionfunc = 0x10; }, 64,
       [](const P&) { return message(9, 0); }},
      {"summation type als on fixed records",
       [](R& r, E&, const P&) {
         // The first field, of type 172, is acceptable, so the message must carry 1, the place of
         // the second.
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 2, 172), sum_field(4, 2, 163)});
       },
       60, [](const P&) { return message(8, 1); }},
      {"UTF-16 summation below level 8",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 2, 213)});
       },
       60, [](const P&) { return message(8, 0); }, DRVO_WORD_1150},
      {"binary summation of 9 bytes",
       [](R& r, E&, const P&) {
         // Bytes 0 to 8 lie inside the 10-byte record, so the refusal comes from the length
         // allowed for the type and not from the check against the record length.
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 9, 172)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"zoned summation of 19 bytes",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 19, 162)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"summation field of length 0",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 0, 197)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"zoned summation on text records",
       [](R& r, E&, const P&) {
         // In these rows recform 0 with fieldmode 244 turns the request into one of text records,
         // and with fieldmode 243 into one of split records, where a position is a field number
         // and not a byte offset.
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 2, 162)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"summation checked from the last field: both wrong, the last named",
       [](R& r, E&, const P&) {
         // Both fields have length 0. A walk from the front would report 0; the expected 1 shows
         // that the list is checked from its end.
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(0, 0, 172), sum_field(4, 0, 172)});
       },
       60, [](const P&) { return message(8, 1); }},
      {"selection whose last entry goes on",
       [](R& r, E&, const P&) {
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         // A copy of a valid entry whose false branch goes on to the next one. As the last entry
         // has no successor, the list could run off its end, so it is refused and the message
         // carries 1.
         auto last = c;
         last.action_false = 233;
         r.prim.optionfunc = 0x08;
         r.selection({c, last});
       },
       63, [](const P&) { return message(10, 1); }},
      {"selection jump to its own entry",
       [](R& r, E&, const P&) {
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         // Targets are zero-based entry numbers, so target 0 in entry 0 jumps to itself and the
         // selection could loop without end. The second entry is valid and is checked first, which
         // leaves entry 0 to be named.
         auto first = c;
         first.action_true = 232;
         first.target_true = 0;
         r.prim.optionfunc = 0x08;
         r.selection({first, c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection with one bad action",
       [](R& r, E&, const P&) {
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         // The true action keeps the helper's valid value; one bad action of the two is enough for
         // the refusal.
         c.action_false = 240;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection operator 208",
       [](R& r, E&, const P&) {
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         c.op = 208;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection type 171", [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 2, 171, r.keep("ab"), 2)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection of a zoned field against a binary field",
       [](R& r, E&, const P&) {
         // Starts as a constant comparison without a constant and is turned into a comparison of
         // two fields by the operand2 members. Bytes 0 to 1 and 4 to 5 both lie inside the record,
         // so the pairing of types 162 and 172 is what is refused.
         auto c = select_constant(0, 2, 162, nullptr, 0);
         c.operand2_kind = 172;
         c.operand2.position = 4;
         c.operand2_length = 2;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection attribute bits on fixed records",
       [](R& r, E&, const P&) {
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         c.attributes = 0x01;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"text selection compared arithmetically character by character",
       [](R& r, E&, const P&) {
         // The records are made text records first, because attribute bits on fixed records can be
         // refused for that alone, as in the row above. What is left to refuse is the combination
         // of attributes 0x10 with char_form 2.
         auto c = select_constant(0, 2, 161, r.keep("12"), 2);
         c.attributes = 0x10;
         c.char_form = 2;
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"ebc selection outside EBCDIC",
       [](R& r, E&, const P&) {
         // cdmode keeps the value of the valid request, and the row relies on that not being 236,
         // the EBCDIC value used elsewhere in the table.
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 2, 177, r.keep("ab"), 2)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection constant of 300 bytes",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x08;
         // The temporary string ends with this statement, while init reads the constant later, so
         // its bytes have to go through keep. The compared field is 2 bytes long and lies inside
         // the record; the constant's length is the fault.
         r.selection({select_constant(0, 2, 161, r.keep(std::string(300, 'x')), 300)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection constant without its bytes",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x08;
         // A length of 2 with a null pointer: the constant announces bytes that are not there, and
         // the check must refuse it before anything reads through the pointer.
         r.selection({select_constant(0, 2, 161, nullptr, 2)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"signed text selection field of one byte",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 1, 163, r.keep("-1"), 2)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"collating selection without its table",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 2, 202, r.keep("ab"), 2)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"collating selection below level 9",
       [](R& r, E&, const P&) {
         // Static, because the entry stores a pointer that init follows after this lambda has
         // returned. With a table present, the fault of the row above is gone and the lower level
         // word is the reason for the refusal.
         static uint8_t table[256] = {};
         auto c = select_constant(0, 2, 202, r.keep("ab"), 2);
         c.collating_table = table;
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }, DRVO_WORD_1151},
      {"selection checked from the last entry: both wrong, the last named",
       [](R& r, E&, const P&) {
         // The same bad operator in both entries; the expected 1 shows the walk from the last
         // entry to the first for selections as well.
         auto c = select_constant(0, 2, 161, r.keep("ab"), 2);
         c.op = 208;
         r.prim.optionfunc = 0x08;
         r.selection({c, c});
       },
       63, [](const P&) { return message(10, 1); }},
      {"selection bit mask of 256",
       [](R& r, E&, const P&) {
         // For type 193 the length argument carries the bit mask. A mask for one byte ends at 255,
         // so 256, or 0x100, is the first value that no longer fits.
         auto c = select_constant(0, 256, 193, r.keep("a"), 1);
         r.prim.optionfunc = 0x08;
         r.selection({c});
       },
       63, [](const P&) { return message(10, 0); }},
      {"text constant holding the line feed",
       [](R& r, E&, const P&) {
         // The same two values that clash in the field separator row, linedlmt 1 and the constant
         // with a line feed in it, here meet in a selection constant.
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
         r.prim.linedlmt = 1;
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 3, 161, kLf, 3)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"split text constant with a blank inside",
       [](R& r, E&, const P&) {
         // In split records the positions 0 and 1 are field numbers. The constant at fault is the
         // second, with its blank between two letters; the first has its blanks in front.
         r.prim.recform = 0;
         r.prim.fieldmode = 243;
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 4, 161, r.keep("  ab"), 4), select_constant(1, 3, 161, r.keep("a b"), 3)});
       },
       63, [](const P&) { return message(10, 1); }},
      {"to-end item without a record length",
       [](R& r, E&, const P&) {
         // An item of kind 244 has length 0 and runs to the end of the record, so its size can be
         // worked out only from reclen. With native files the missing length gives 222, as it does
         // without reconstruction further down.
         r.prim.reclen = 0;
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 2), recon(244, 4, 0)});
       },
       222, [](const P&) { return m(31); }},
      {"to-end item beyond the record",
       [](R& r, E&, const P&) {
         // The record has the positions 0 to 9, so an item that starts at 10 has not one byte left
         // to take. Item 0 is valid and the message carries 1.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 2), recon(244, 10, 0)});
       },
       64, [](const P&) { return message(9, 1); }},
      {"to-end item without a record length, records put by the caller",
       [](R& r, E&, const P&) {
         // The same list as two rows above, but without input files. Message 31 stays the same
         // while the result code changes from 222 to 56, because the length is now missing from
         // the caller's parameters and not from a file's description.
         r.file.input_list = nullptr;
         r.prim.reclen = 0;
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 2), recon(244, 4, 0)});
       },
       56, [](const P&) { return m(31); }},
      {"reconstruction kind 242", [](R& r, E&, const P&) {
         // The rows use 240 for a field, 241 for a constant and 244 for the rest of the record;
         // 242 lies among them but is not accepted.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(242, 0, 2)});
       },
       64, [](const P&) { return message(9, 0); }},
      {"reconstruction constant without its bytes",
       [](R& r, E&, const P&) {
         // Without its fourth argument recon supplies no constant bytes, so the 241 item announces
         // 2 bytes that it does not have.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 2), recon(241, 0, 2)});
       },
       64, [](const P&) { return message(9, 1); }},
      {"reconstruction field of length 0",
       [](R& r, E&, const P&) {
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 0)});
       },
       64, [](const P&) { return message(9, 0); }},
      {"to-end item with a length",
       [](R& r, E&, const P&) {
         // The counterpart of the row above: kind 240 must have a length, while kind 244 must have
         // none, because its length follows from the record.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(244, 4, 2)});
       },
       64, [](const P&) { return message(9, 0); }},
      {"text reconstruction constant holding the line feed",
       [](R& r, E&, const P&) {
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
         r.prim.linedlmt = 1;
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 2), recon(241, 0, 3, kLf)});
       },
       64, [](const P&) { return message(9, 1); }},
      {"reconstruction checked from the last item: both wrong, the last named",
       [](R& r, E&, const P&) {
         // Two items of the refused kind 242; the message must carry 1, so the reconstruction list
         // is checked from its end as well.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(242, 0, 2), recon(242, 2, 2)});
       },
       64, [](const P&) { return message(9, 1); }},
      // ---- file status (more in FileMessagesNameTheFile) ----
      {"input below an ordinary file", [](R& r, E&, const P& p) { r.inputs({p.in + "/x"}); }, 234,
       [](const P& p) { return message(79, (p.in + "/x").c_str()); }},
      // ---- cross-checks ----
      {"records put by the caller without a record form",
       [](R& r, E&, const P&) {
         // A null input_list means that the caller puts the records. There is then no file to take
         // a form from, and recform 0, which text rows use with files, is refused.
         r.file.input_list = nullptr;
         r.prim.recform = 0;
       },
       56, [](const P&) { return m(121); }},
      {"records put by the caller without a record length",
       [](R& r, E&, const P&) {
         // Compare the native input row below: the same message 31, but 222 there and 56 here,
         // depending on whether the records come from a file or from the caller.
         r.file.input_list = nullptr;
         r.prim.reclen = 0;
       },
       56, [](const P&) { return m(31); }},
      {"native input without a record length", [](R& r, E&, const P&) { r.prim.reclen = 0; }, 222,
       [](const P&) { return m(31); }},
      {"native file size not a multiple of the record length", [](R& r, E&, const P&) { r.prim.reclen = 30; }, 207,
       [](const P& p) { return message(30, p.in.c_str()); }},
      {"existing output that is an input", [](R& r, E&, const P& p) { r.output(p.in); }, 205,
       [](const P& p) { return message(28, p.in.c_str()); }},
      {"merge into one of its inputs even with overwrite",
       [](R& r, E&, const P& p) {
         // Merge with overwrite is refused for itself, with 56 and message 142, in a row below.
         // Expecting 205 and message 28 here shows that the comparison of outputs with inputs
         // comes first. input_string is 1 to match the single input, so that the count is no
         // further fault.
         r.prim.function = 'm';
         r.prim.input_string = 1;
         r.prim.fileoprat = 0x13;
         r.output(p.in);
       },
       205, [](const P& p) { return message(28, p.in.c_str()); }},
      {"two outputs that are one file", [](R& r, E&, const P& p) { r.output_list({p.out, p.out}); }, 68,
       [](const P& p) { return message(129, p.out.c_str()); }},
      {"output that is the user attribute file", [](R&, E& e, const P& p) { e.set("DRAVO_USERATTR", p.out.c_str()); },
       68, [](const P& p) { return message(28, p.out.c_str()); }},
      {"split key beyond the rebuilt fields",
       [](R& r, E&, const P&) {
         // Reconstruction builds a record of one field, number 0, and the key asks for field 2.
         // The key has to fit the rebuilt record, not the input. This check's message carries 1
         // for a sole key, while the key table rows below carry 0.
         r.prim.recform = 0;
         r.prim.fieldmode = 243;
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 0, 4)});
         r.keys({key_entry(2, 4, 161)});
       },
       59, [](const P&) { return message(7, 1); }},
      {"merge of blocks put by the caller",
       [](R& r, E&, const P&) {
         // recoprat 0x04 passes the field check, unlike 0x05 in the first group, so the request
         // gets as far as the cross-check. It fails there with message 123, which also stands for
         // a copy whose records go through the caller.
         r.prim.function = 'm';
         r.prim.input_string = 2;
         r.prim.recoprat = 0x04;
         r.file.input_list = nullptr;
       },
       56, [](const P&) { return m(123); }},
      {"merge without an input count",
       [](R& r, E&, const P&) {
         // For a merge, input_string holds the number of inputs, so 0 cannot be right whatever
         // files are listed.
         r.prim.function = 'm';
         r.prim.input_string = 0;
       },
       56, [](const P&) { return m(111); }},
      {"merge whose input count differs from its files",
       [](R& r, E&, const P&) {
         // The valid request lists one input file, so a count of 2 disagrees with it and gives the
         // same message 111 as a count of 0.
         r.prim.function = 'm';
         r.prim.input_string = 2;
       },
       56, [](const P&) { return m(111); }},
      {"merge with overwrite",
       [](R& r, E&, const P&) {
         // The count of 1 agrees with the single input, so the refusal is due to fileoprat 0x13. A
         // copy with the same value is refused with message 135 instead.
         r.prim.function = 'm';
         r.prim.input_string = 1;
         r.prim.fileoprat = 0x13;
       },
       56, [](const P&) { return m(142); }},
      {"merge from standard input",
       [](R& r, E&, const P&) {
         // fileoprat 0x40 is refused as a field below level 1, but passes at the default level, so
         // the request reaches the merge check. The null input_list takes away the file that would
         // otherwise be the input.
         r.prim.function = 'm';
         r.prim.input_string = 1;
         r.prim.fileoprat = 0x40;
         r.file.input_list = nullptr;
       },
       56, [](const P&) { return m(142); }},
      {"copy of records the caller passes",
       [](R& r, E&, const P&) {
         // Without an output name the copied records would go back to the caller and not to a
         // file, which a copy does not offer; the message is the one for a merge of the caller's
         // blocks.
         r.prim.function = 'c';
         r.file.output_name = nullptr;
       },
       56, [](const P&) { return m(123); }},
      {"copy in reverse order",
       [](R& r, E&, const P&) {
         // This is bit 0x40 of optionfunc, not the 0x40 of fileoprat in the row above. A copy does
         // not sort, so it has no order to reverse.
         r.prim.function = 'c';
         r.prim.optionfunc = 0x40;
       },
       56, [](const P&) { return m(110); }},
      {"copy with summation",
       [](R& r, E&, const P&) {
         // The key takes bytes 0 to 1 and the summed field bytes 4 to 5, a summation that is valid
         // in itself. The refusal can therefore come only from its use with function 'c'.
         r.prim.function = 'c';
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 2, 161)});
         r.summation({sum_field(4, 2, 172)});
       },
       56, [](const P&) { return m(110); }},
      {"copy with suppression",
       [](R& r, E&, const P&) {
         // Suppression alone with a valid key; together with the two rows above it shows that
         // 0x40, 0x04 and 0x02 lead to the same message 110 for a copy.
         r.prim.function = 'c';
         r.prim.optionfunc = 0x02;
         r.keys({key_entry(0, 2, 161)});
       },
       56, [](const P&) { return m(110); }},
      {"copy with overwrite",
       [](R& r, E&, const P&) {
         r.prim.function = 'c';
         r.prim.fileoprat = 0x13;
       },
       56, [](const P&) { return m(135); }},
      {"summation with suppression",
       [](R& r, E&, const P&) {
         // The summation block, its field and the key are valid, so what fails is the pair of
         // bits. Both would decide what becomes of records with equal keys, and the result code is
         // 57, not the 60 of a bad summation block.
         r.prim.optionfunc = 0x04 | 0x02;
         r.keys({key_entry(0, 2, 161)});
         r.summation({sum_field(4, 2, 172)});
       },
       57, [](const P&) { return m(125); }},
      {"input order with suppression",
       [](R& r, E&, const P&) {
         // Again two bits that exclude each other, with 57 as above but a message of their own,
         // 101.
         r.prim.optionfunc = 0x01 | 0x02;
         r.keys({key_entry(0, 2, 161)});
       },
       57, [](const P&) { return m(101); }},
      {"reconstruction field beyond the record",
       [](R& r, E&, const P&) {
         // The field would need bytes 5 to 14 of a record that ends at byte 9. The caller block
         // checks accept the item; the record length is applied later, yet the result code and
         // message are those of the block.
         r.prim.optionfunc = 0x10;
         r.reconstruction({recon(240, 5, 10)});
       },
       64, [](const P&) { return message(9, 0); }},
      {"summation field beyond the record",
       [](R& r, E&, const P&) {
         // Position 8 plus length 4 gives 12, more than the 10 bytes of the record. The key on
         // bytes 0 to 1 is valid and lies apart, so no overlap is reported instead.
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 2, 161)});
         r.summation({sum_field(8, 4, 172)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"summation fields that overlap",
       [](R& r, E&, const P&) {
         // The fields take bytes 1 to 4 and 3 to 6 and share bytes 3 and 4; adding into one would
         // change the other. The key is only byte 0, so the clash is between the two fields.
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 1, 161)});
         r.summation({sum_field(1, 4, 172), sum_field(3, 4, 172)});
       },
       61, [](const P&) { return m(16); }},
      {"summation field inside a key",
       [](R& r, E&, const P&) {
         // The key takes bytes 0 to 3 and the field bytes 2 to 3. A sum written there would change
         // the key of the record that is kept, so this counts as an overlap like the row above.
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 4, 161)});
         r.summation({sum_field(2, 2, 172)});
       },
       61, [](const P&) { return m(16); }},
      {"split summation field that is a key field",
       [](R& r, E&, const P&) {
         // In split records an overlap is a matter of field numbers: key and summed field are both
         // field 1, and their different lengths, 2 and 4, make no difference.
         r.prim.recform = 0;
         r.prim.fieldmode = 243;
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(1, 2, 161)});
         r.summation({sum_field(1, 4, 161)});
       },
       61, [](const P&) { return m(16); }},
      {"split summation fields of one number",
       [](R& r, E&, const P&) {
         // The key is field 0 and clear of both sums, so the clash is the field number 2 given
         // twice.
         r.prim.recform = 0;
         r.prim.fieldmode = 243;
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 2, 161)});
         r.summation({sum_field(2, 4, 161), sum_field(2, 4, 161)});
       },
       61, [](const P&) { return m(16); }},
      {"selection field beyond the record",
       [](R& r, E&, const P&) {
         // 8 plus 4 gives 12 for a 10-byte record. The constant is valid and as long as the field,
         // so only the position is at fault.
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(8, 4, 161, r.keep("abcd"), 4)});
       },
       63, [](const P&) { return message(10, 0); }},
      {"selection operand-2 field beyond the record",
       [](R& r, E&, const P&) {
         // The first operand, bytes 0 to 3, fits the record; the second, 4 bytes from position 8,
         // does not. The check has to cover both operands, and the message carries 1 because a
         // valid entry comes before this one.
         auto c = select_constant(0, 4, 161, nullptr, 4);
         c.operand2_kind = 161;
         c.operand2.position = 8;
         r.prim.optionfunc = 0x08;
         r.selection({select_constant(0, 2, 161, r.keep("ab"), 2), c});
       },
       63, [](const P&) { return message(10, 1); }},
      // ---- key table ----
      {"summation without keys",
       [](R& r, E&, const P&) {
         // Nothing is wrong with the summed field itself. Without a key list the request is
         // refused with the same 61 and message 16 as a field that lies inside a key.
         r.prim.optionfunc = 0x04;
         r.summation({sum_field(4, 2, 172)});
       },
       61, [](const P&) { return m(16); }},
      {"summation format on fixed records",
       [](R& r, E&, const P&) {
         // The two extra arguments give the sum a format, which is what is refused on fixed
         // records. Key and field are valid and lie apart, as in the copy with summation row.
         r.prim.optionfunc = 0x04;
         r.keys({key_entry(0, 2, 161)});
         r.summation({sum_field(4, 2, 172, 161, 0)});
       },
       60, [](const P&) { return message(8, 0); }},
      {"key type 171", [](R& r, E&, const P&) { r.keys({key_entry(0, 2, 171)}); }, 59,
       [](const P&) { return message(7, 0); }},
      {"key of length 0", [](R& r, E&, const P&) { r.keys({key_entry(0, 2, 161), key_entry(2, 0, 161)}); }, 59,
       [](const P&) { return message(7, 1); }},
      {"key order 0x30", [](R& r, E&, const P&) { r.keys({key_entry(0, 2, 161, 0x30)}); }, 59,
       [](const P&) { return message(7, 0); }},
      {"key beyond the record", [](R& r, E&, const P&) { r.keys({key_entry(8, 4, 161)}); }, 59,
       [](const P&) { return message(7, 0); }},
      {"kanji key without a kanji key form",
       [](R& r, E&, const P&) {
         // Static, because the key entry holds a pointer that init follows after prepare has
         // returned. The description is present but empty, so the refusal is about its contents
         // and not about a null pointer.
         static DVKANJI kanji{};
         // The entry needs its extra member set after key_entry has made it, so a lambda called on
         // the spot builds it inside the list.
         r.keys({[] {
           KeyEntry k = key_entry(0, 4, 179, 0x10, 0x20);
           k.extra.kanji = &kanji;
           return k;
         }()});
       },
       59, [](const P&) { return message(7, 0); }},
      {"whole UTF-16 record of odd length",
       [](R& r, E&, const P&) {
         // UTF-16 works in units of two bytes, so 5 bytes cannot be a whole number of them. The
         // file's 40 bytes are still a multiple of 5, which keeps the file size check from failing
         // first.
         r.prim.cdmode = 240;
         r.prim.reclen = 5;
       },
       56, [](const P&) { return m(88); }},
      {"key option on fixed records", [](R& r, E&, const P&) { r.prim.keyoption = 0x01; }, 56,
       [](const P&) { return m(151); }},
      {"wide whole-record key under EBCDIC",
       [](R& r, E&, const P&) {
         // The field rows expect this same message for keyoption2 1. Here the value is 2 and the
         // refusal comes from its use with cdmode 236.
         r.prim.cdmode = 236;
         r.prim.keyoption2 = 2;
       },
       56, [](const P&) { return message(14, "keyoption2"); }},
      {"arithmetic and text-then-number whole-line key",
       [](R& r, E&, const P&) {
         // The records have to be text records, because a key option on fixed records already
         // fails with message 151. 0x50 sets the two bits 0x40 and 0x10, which ask for two ways of
         // reading one key.
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
         r.prim.keyoption = 0x50;
       },
       56, [](const P&) { return m(108); }},
  };
}

TEST(SetupChecks, EveryRefusalReportsItsMessageAndResultCode) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // A new environment and a new request for each row keep files and settings such as
    // DRAVO_USERATTR from being shared by design. The request is declared later and so is
    // destroyed before the environment whose files it names.
    Environment env;
    Paths paths{env.file("in.dat"), env.file("out.dat")};
    // The contents do not matter, the size does: 40 is a multiple of 10 and of 5 but not of 30,
    // and rows rely on all three.
    testenv::write_file(paths.in, std::string(40, 'r'));
    Request request;
    request.inputs({paths.in});
    request.output(paths.out);
    // Comes after the valid values are in place, so that a row can replace or clear them, and
    // before init, which reads them.
    row.prepare(request, env, paths);

    // init answers -1 for every kind of refusal; the reason is found in the result code and the
    // message, which are checked next.
    EXPECT_EQ(request.init(row.word), -1);
    EXPECT_EQ(request.rec.result_code, row.rc);
    // A refused request still has its handle, which term needs to release it. This is an ASSERT
    // because the next lines read the context behind the handle; if it fails, the remaining rows
    // are not run.
    ASSERT_NE(request.rec.request_handle, nullptr);
    // The code is kept in two places, the caller's record and the request's own header, and both
    // must agree.
    EXPECT_EQ(request.context()->header.result_code, row.rc);
    EXPECT_EQ(request.context()->state, 0);
    const std::string expected = row.text(paths);
    // Looks for the message anywhere in the output, so that other text printed around it does not
    // matter. The full output is shown when the message is missing.
    EXPECT_NE(request.printed().find(expected), std::string::npos) << request.printed();
    EXPECT_EQ(request.term(), 0);
  }
}

// Refusals whose message names a file the case makes up as it goes.
TEST(SetupChecks, FileMessagesNameTheFile) {
  // Here prepare both changes the request and returns the expected message, since the file names
  // are made from the environment inside it and appear in both.
  struct Case {
    const char* name;
    std::function<std::string(Request&, Environment&)> prepare;  // returns the expected message
    int rc;
  };
  const Case cases[] = {
      {"message file equal to the second input",
       [](Request& r, Environment& e) {
         // 20 bytes are two whole records, so the second input is valid. The message file is
         // spelled with an extra "/./", which shows that the files are compared and not the
         // strings, while the message quotes the plain name.
         testenv::write_file(e.file("in2.dat"), std::string(20, 'x'));
         r.inputs({e.file("in.dat"), e.file("in2.dat")});
         r.message_file(e.dir().path() + "/./in2.dat");
         return message(28, e.file("in2.dat").c_str());
       },
       205},
      {"message file equal to the output",
       [](Request& r, Environment& e) {
         // Neither name exists yet when init runs, so two files that are still to be made must be
         // recognised as one as well.
         r.message_file(e.file("out.dat"));
         return message(28, e.file("out.dat").c_str());
       },
       205},
      {"message file equal to a listed output",
       [](Request& r, Environment& e) {
         // The single output name of the valid request is cleared, so that the two listed paths
         // are the outputs. The message file matches the second, which shows that the comparison
         // goes beyond the first entry.
         r.file.output_name = nullptr;
         r.output_list({e.file("out1.dat"), e.file("out2.dat")});
         r.message_file(e.file("out2.dat"));
         return message(28, e.file("out2.dat").c_str());
       },
       205},
      {"message file equal to the user attribute file",
       [](Request& r, Environment& e) {
         e.set("DRAVO_USERATTR", e.file("attr.tbl").c_str());
         r.message_file(e.file("attr.tbl"));
         return message(28, e.file("attr.tbl").c_str());
       },
       205},
      // The comparison with the data files cannot resolve the name: the
      // request fails there rather than going on with a result code recorded.
      {"message file below an ordinary file",
       [](Request& r, Environment& e) {
         r.message_file(e.file("in.dat/messages.txt"));
         return message(79, e.file("in.dat/messages.txt").c_str());
       },
       234},
      {"message file that cannot be opened",
       [](Request& r, Environment& e) {
         // Through init the failure shows when the message file is opened, with 208 and message
         // 32. The probe test at the end calls kzr5fchk directly with the same kind of name and
         // gets 234 and message 79.
         r.message_file(e.file("nowhere/messages.txt"));
         return message(32, e.file("nowhere/messages.txt").c_str(), "3");
       },
       208},
      {"missing input",
       [](Request& r, Environment& e) {
         r.inputs({e.file("missing.dat")});
         return message(27, e.file("missing.dat").c_str());
       },
       215},
      {"too long a name",
       [](Request& r, Environment& e) {
         // A single name of 300 characters is reported as too long, with 233, and not as missing.
         // Compare the test below, where the names are short and only the whole path is long.
         r.inputs({e.file(std::string(300, 'n'))});
         return message(78, e.file(std::string(300, 'n')).c_str());
       },
       233},
      {"input that is a folder",
       [](Request& r, Environment& e) {
         r.inputs({e.dir().path()});
         return message(173, e.dir().path().c_str(), "5");
       },
       202},
      {"output folder without the division flag",
       [](Request& r, Environment& e) {
         // output_option stays as the valid request has it. The next case sets it to 1, and the
         // check then goes on to a name inside the folder.
         r.output(e.dir().path());
         return message(29, e.dir().path().c_str());
       },
       204},
      {"the default name inside an output folder is a folder too",
       [](Request& r, Environment& e) {
         // With output_option 1 a folder stands for the file dravoout inside it. Making that a
         // folder too leaves no file to write, and the message must quote the name put together,
         // not the one the caller gave.
         fs::create_directories(e.file("outdir/dravoout"));
         r.output(e.file("outdir/"));
         r.file.output_option = 1;
         return message(29, e.file("outdir/dravoout").c_str());
       },
       204},
      {"output in a missing folder",
       [](Request& r, Environment& e) {
         r.output(e.file("nowhere/out.dat"));
         return message(79, e.file("nowhere/out.dat").c_str());
       },
       234},
      {"the second of three outputs cannot be examined",
       [](Request& r, Environment& e) {
         // The first and third output do not exist either, but their folder does, which is no
         // fault. Only the middle one cannot be examined, and its name must be in the message.
         r.file.output_name = nullptr;
         r.output_list({e.file("out1.dat"), e.file("nowhere/out2.dat"), e.file("out3.dat")});
         return message(79, e.file("nowhere/out2.dat").c_str());
       },
       234},
      {"too long an output name",
       [](Request& r, Environment& e) {
         r.output(e.file(std::string(300, 'o')));
         return message(78, e.file(std::string(300, 'o')).c_str());
       },
       233},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
    Request request;
    request.inputs({env.file("in.dat")});
    request.output(env.file("out.dat"));
    // Must run before init: it changes the request, sets up the files and settings and yields the
    // message to look for.
    const std::string expected = c.prepare(request, env);
    EXPECT_EQ(request.init(), -1);
    EXPECT_EQ(request.rec.result_code, c.rc);
    EXPECT_NE(request.printed().find(expected), std::string::npos) << request.printed();
    EXPECT_EQ(request.term(), 0);
  }
}

// A name that cannot be resolved is reported and fails the request: it
// never succeeds with a result code recorded. Here an input's full path is
// longer than the 520 bytes a full path may have, and the output exists, so
// the two are compared.
TEST(SetupChecks, UnresolvableNameFailsTheRequest) {
  Environment env;
  std::string folder = env.dir().path();
  // Each round adds 61 characters, a slash and a name of 60, so no single name is too long and
  // only the total grows. From a start of 20 characters nine rounds give 569, well over the limit
  // before the file name is added.
  while (folder.size() < 560) {
    folder += "/" + std::string(60, 'd');
    // Makes one level at a time; the parent is there from the round before.
    fs::create_directory(folder);
  }
  const std::string in = folder + "/in.dat";
  // The input exists and has a valid size, so the failure is due to the length of its path,
  // although code and message are those of a missing input.
  testenv::write_file(in, std::string(40, 'r'));
  testenv::write_file(env.file("out.dat"), "");
  Request request;
  request.inputs({in});
  request.output(env.file("out.dat"));
  EXPECT_EQ(request.init(), -1);
  EXPECT_EQ(request.rec.result_code, 215);
  EXPECT_NE(request.printed().find(message(27, in.c_str())), std::string::npos) << request.printed();
  EXPECT_EQ(request.term(), 0);
}

// The file check's last step tries the message file itself: it must be
// possible to create or open it for reading and writing. Only a request that
// passes neither inputs nor outputs through files is left to reach it.
TEST(SetupChecks, MessageFileProbe) {
  // result and rc are kept apart because kzr5fchk answers just 0 or -1, while the reason is
  // recorded in the context's header.
  struct Case {
    const char* name;
    std::function<std::string(Environment&)> path;
    int result;                                      // kzr5fchk's answer
    int rc;                                          // result code recorded
    std::function<std::string(const std::string&)> text;  // expected message ("" none)
  };
  const Case cases[] = {
      {"a file that can be made", [](Environment& e) { return e.file("messages.txt"); }, 0, 0,
       [](const std::string&) { return std::string(); }},
      {"a file in a missing folder", [](Environment& e) { return e.file("nowhere/messages.txt"); }, -1, 234,
       [](const std::string& p) { return message(79, p.c_str()); }},
      {"too long a name", [](Environment& e) { return e.file(std::string(300, 'm')); }, -1, 233,
       [](const std::string& p) { return message(78, p.c_str()); }},
      {"a folder", [](Environment& e) { return e.dir().path(); }, -1, 238,
       [](const std::string&) { return message(83, "CreateFile - messagefile", 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    // Kept in a variable because msg_init receives a pointer into it and the checks below compare
    // with it again.
    const std::string path = c.path(env);
    int status = 0;
    // The context is set up by hand, so that kzr5fchk can be called without the rest of kzr5init.
    // It lies at the start of the pool's memory, and the pointer to it is also the one that frees
    // the pool.
    void* memory = pool_create(nullptr, 0, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory, nullptr);
    auto* ctx = static_cast<SortContext*>(memory);
    // Gives the context its message file name and must come before kzr5fchk, which checks that
    // name. It has to answer 0 for the bad names too, so that the failures in the table are those
    // of kzr5fchk.
    ASSERT_EQ(msg_init(ctx, path.c_str(), 0, 1, 0), 0);
    ctx->input_by_caller = 1;
    ctx->output_by_caller = 1;
    // Starts after the set-up and is read right after the call, so the text looked at below is
    // what kzr5fchk wrote to standard error.
    testenv::CaptureFd capture(2);
    const int r = kzr5fchk(ctx);
    const std::string printed = capture.text();
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ctx->header.result_code, c.rc);
    const std::string expected = c.text(path);
    // An empty text marks the one case that succeeds. There the context is examined instead: the
    // probe must leave the name as it was given and the message_file_new flag at 0.
    if (expected.empty()) {
      EXPECT_EQ(ctx->message_file_new, 0);
      EXPECT_STREQ(ctx->message_file_name, path.c_str());
    } else {
      EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    }
    // Closed before the pool is freed, because the context that msg_close works on lies in the
    // pool's memory.
    msg_close(ctx);
    pool_free(memory, POOL_DESTROY);
  }
}

}  // namespace
}  // namespace test_setup_checks
