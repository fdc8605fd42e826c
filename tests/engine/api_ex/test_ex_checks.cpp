// The checks of an extended request's set-up, row by row: each row changes
// a valid request (a sort of fixed 10-byte records from one native file
// into another) in one way, runs kzr5ex_init, and expects it to fail with
// the row's result code in DRVOREC and the row's message on standard error;
// kzr5term then ends the failed request. Indexes in messages 7 to 10 count
// from 0, and each list is checked from its first entry, so a list with
// two faults names the first. The rows follow the order of the set-up:
// DRVOPRIM_EX, the keys, the option record, the input and output tables,
// the file checks, then the cross-checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/setup_harness.h"
#include "engine/api_ex/ex_direct.h"

namespace test_ex_checks {
namespace {

namespace fs = std::filesystem;
using ex_test::Direct;
using ex_test::index_key;
using ex_test::key_entry;
using ex_test::recon_constant;
using ex_test::recon_field;
using ex_test::recon_to_end;
using ex_test::select_constant;
using ex_test::sum_field;
using setup_test::Environment;
using setup_test::message;

// Both names come from the row's own Environment. They go to prepare and to text alike, so a row
// can put a path into the request and expect the same path in the message.
struct Paths {
  std::string in;   // 40 bytes: four 10-byte records
  std::string out;  // does not exist yet
};

// A valid request whose rows change one thing.
struct Base {
  // r owns the attribute records. The two pointers only refer to the first group and first output
  // that the test loop adds to it. Rows that both change the first group and add a second one
  // write through in before they call r.input, so they do not rely on the pointer after the call.
  Direct r;
  DVINFILE_ATTR* in = nullptr;    // the input group's attributes
  DVOUTFILE_ATTR* out = nullptr;  // the output's attributes
};

// One refusal. prepare runs on the finished valid request just before init, so it may overwrite
// fields, add tables, or write further files into the Environment. A row has to pass the checks
// that come before the one it is about, or another code and message will be reported.
struct Row {
  const char* name;
  std::function<void(Base&, Environment&, const Paths&)> prepare;
  int rc;
  // A function rather than a string, because the paths exist only once the loop has made the row's
  // Environment.
  std::function<std::string(const Paths&)> text;
};

// The message is formatted when the loop calls the returned function, not while the table is
// built. By then the row's Environment is in place.
std::function<std::string(const Paths&)> msg(int n) {
  return [n](const Paths&) { return message(n); };
}
// The closure keeps the pointer and not the characters, so the argument must outlive the table.
// The rows pass string literals. A message that names a path uses a lambda over Paths instead,
// which calls c_str() only while the string is alive.
std::function<std::string(const Paths&)> msg(int n, const char* a) {
  return [n, a](const Paths&) { return message(n, a); };
}
std::function<std::string(const Paths&)> msg(int n, const char* a, const char* b) {
  return [n, a, b](const Paths&) { return message(n, a, b); };
}
// The separate name keeps an index from being taken for text: msg(7, 0) would compile with the
// literal 0 as a null character pointer.
std::function<std::string(const Paths&)> msg_index(int n, int index) {
  return [n, index](const Paths&) { return message(n, index); };
}

// Static storage, because key entries and conditions hold only a pointer to the table and are
// still in use after the row's prepare has returned.
const uint8_t kTable[256] = {};
// Three characters with a line feed in the middle, then the terminating null. The row passes
// length 3, so the null is not part of the constant.
const char kLf[] = "a\nb";

// The prepare lambdas capture nothing and work only on the Base and Environment they are given, so
// no row can influence another. The grouping still matters to a reader: where a request could
// break two rules, the expected code shows which check comes first.
std::vector<Row> rows() {
  using B = Base;
  using E = Environment;
  using P = Paths;
  return {
      // ---- DRVOPRIM_EX, in the order of its checks ----
      {"function", [](B& b, E&, const P&) { b.r.prim.function = 'x'; }, 56, msg(14, "function")},
      {"recform", [](B& b, E&, const P&) { b.r.prim.recform = 'z'; }, 56, msg(14, "recform")},
      {"fieldmode", [](B& b, E&, const P&) { b.r.prim.fieldmode = 5; }, 56, msg(14, "fieldmode")},
      {"no record form and no field mode", [](B& b, E&, const P&) { b.r.prim.recform = 0; }, 56, msg(122)},
      {"merge passing blocks",
       [](B& b, E&, const P&) {
         // It is the pair that is refused. Later rows get past this check with 'm', and the API
         // tests open a request with block puts (0x04) successfully.
         b.r.prim.function = 'm';
         b.r.prim.recoprat = 0x04;
       },
       56, msg(14, "recoprat")},
      {"recoprat record and block puts", [](B& b, E&, const P&) { b.r.prim.recoprat = 0x05; }, 56,
       msg(14, "recoprat")},
      {"recoprat unknown bit", [](B& b, E&, const P&) { b.r.prim.recoprat = 0x10; }, 56, msg(14, "recoprat")},
      {"input_string on a sort", [](B& b, E&, const P&) { b.r.prim.input_string = 2; }, 56,
       msg(14, "input_string")},
      {"optionfunc 0x01", [](B& b, E&, const P&) { b.r.prim.optionfunc = 0x01; }, 56, msg(14, "optionfunc")},
      {"cdmode 200", [](B& b, E&, const P&) { b.r.prim.cdmode = 200; }, 56, msg(14, "cdmode")},
      {"keyoption arithmetic and text-number", [](B& b, E&, const P&) { b.r.prim.keyoption = 0x90; }, 56,
       msg(108)},
      {"keyoption 0x20", [](B& b, E&, const P&) { b.r.prim.keyoption = 0x20; }, 56, msg(14, "keyoption")},
      {"keyoption2 with arithmetic",
       [](B& b, E&, const P&) {
         // The same conflict as in the 0x90 row above, reached another way. There 0x90 is 0x10 |
         // 0x80 inside keyoption; here 0x10 meets a bit of keyoption2. Both give message 108
         // instead of the general message 14.
         b.r.prim.keyoption = 0x10;
         b.r.prim.keyoption2 = 2;
       },
       56, msg(108)},
      {"keyoption2 under EBCDIC",
       [](B& b, E&, const P&) {
         // 236 passes the check of cdmode itself, unlike 200 above, so the message names
         // keyoption2. The value 2 carries the bit whose absence the next row tests, which leaves
         // the code set as the only reason for the refusal.
         b.r.prim.cdmode = 236;
         b.r.prim.keyoption2 = 2;
       },
       56, msg(14, "keyoption2")},
      {"keyoption2 without 0x02", [](B& b, E&, const P&) { b.r.prim.keyoption2 = 1; }, 56, msg(14, "keyoption2")},
      {"altmode 3", [](B& b, E&, const P&) { b.r.prim.altmode = 3; }, 56, msg(14, "altmode")},
      {"debuginfo 2", [](B& b, E&, const P&) { b.r.prim.debuginfo = 2; }, 56, msg(14, "debuginfo")},

      // ---- Keys: index from 0, the first fault wins ----
      {"key of length 0 after a good one",
       [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 161), key_entry(2, 0, 161)}); }, 59, msg_index(7, 1)},
      {"the first of two bad keys",
       [](B& b, E&, const P&) { b.r.keys({key_entry(0, 0, 161), key_entry(2, 2, 161, 0x30)}); }, 59,
       msg_index(7, 0)},
      {"options 0x40 alone", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 161, 0x10, 0x40)}); }, 59,
       msg_index(7, 0)},
      {"collating key with options",
       [](B& b, E&, const P&) {
         // The table is supplied so that the option 0x01 is the only thing wrong with the key.
         // key_entry takes no table, so it is set on the finished entry.
         KeyEntry k = key_entry(0, 2, 202, 0x10, 0x01);
         k.extra.collating_table = kTable;
         b.r.keys({k});
       },
       59, msg_index(7, 0)},
      {"arithmetic option on sji", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 179, 0x10, 0x10)}); }, 59,
       msg_index(7, 0)},
      {"options2 1", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 161, 0x10, 0, 1)}); }, 59,
       msg_index(7, 0)},
      {"options2 on a binary key", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 194, 0x10, 0, 2)}); }, 59,
       msg_index(7, 0)},
      {"als of one byte", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 1, 163)}); }, 59, msg_index(7, 0)},
      {"bit mask 256", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 1, 161), key_entry(3, 256, 193)}); }, 59,
       msg_index(7, 1)},
      {"yyz of one byte", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 1, 210)}); }, 59, msg_index(7, 0)},
      {"zoned key on text records",
       [](B& b, E&, const P&) {
         // The two fields change together: recform 0 with no field mode would already stop at
         // message 122, before the keys are looked at.
         b.r.prim.recform = 0;
         b.r.prim.fieldmode = 244;
         b.r.keys({key_entry(0, 2, 162)});
       },
       59, msg_index(7, 0)},
      {"order 0x30", [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 161, 0x30)}); }, 59, msg_index(7, 0)},
      {"kanji key without its definition",
       [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 179, 0x10, 0x20)}); }, 59, msg_index(7, 0)},
      {"collating table on an asc key",
       [](B& b, E&, const P&) {
         // The reverse of the collating row above: here the key type is 161, which takes no table,
         // and the table itself is the fault.
         KeyEntry k = key_entry(0, 2, 161);
         k.extra.collating_table = kTable;
         b.r.keys({k});
       },
       59, msg_index(7, 0)},

      // ---- The option record ----
      {"optfunc 0xB3", [](B& b, E&, const P&) { b.r.opt.optfunc = 0xB3; }, 69, msg(95, "optfunc")},
      {"outrecpos 0xA3", [](B& b, E&, const P&) { b.r.opt.outrecpos = 0xA3; }, 69,
       msg(153, "DRVOOPT", "outrecpos")},
      {"first without suppress or summation", [](B& b, E&, const P&) { b.r.opt.outrecpos = 0xA1; }, 69, msg(126)},
      {"summation field of length 0, second",
       [](B& b, E&, const P&) { b.r.opt.summation = b.r.summation({sum_field(0, 2, 194), sum_field(2, 0, 194)}); },
       60, msg_index(8, 1)},

      // ---- Input table ----
      {"input group on an unknown file system", [](B& b, E&, const P&) { b.in->fs_code = 99; }, 55, msg(140)},
      {"input file_oprat 0x02", [](B& b, E&, const P&) { b.in->file_oprat = 0x02; }, 55,
       msg(153, "DVINFILE_ATTR", "file_oprat")},
      {"input selection, second entry bad",
       [](B& b, E&, const P&) {
         // Built as a valid condition and then given one bad operator. The first entry is sound,
         // so the index in the message must be 1; a check that stopped counting or started at 1
         // would show up here.
         ExSelectionCondition bad = select_constant(0, 1, 161, "a", 1);
         bad.op = 200;
         b.in->selection = b.r.selection({select_constant(0, 1, 161, "a", 1, 209), bad});
       },
       63, msg_index(10, 1)},
      {"standard input with variable records",
       [](B& b, E&, const P&) {
         // An empty file list stands for standard input. 'v' is a valid record form, so the
         // request gets as far as the input table. The code is nevertheless 56, the one used for
         // DRVOPRIM_EX, and not the 55 of the other input table rows.
         b.r.prim.recform = 'v';
         b.r.input({}, 10);
       },
       56, msg(148)},

      // ---- Output table ----
      {"one output file with a record limit", [](B& b, E&, const P&) { b.out->max_records = 2; }, 68, msg(154)},
      {"index with a size limit",
       [](B& b, E&, const P&) {
         // 100 bytes hold ten records, so the limit is not too small for a record. What is
         // reported is its combination with an index.
         b.out->max_size = 100;
         b.out->index = b.r.index(0, {index_key(0, 2, 161)});
       },
       68, msg(124)},
      {"index flag 0x10", [](B& b, E&, const P&) { b.out->index = b.r.index(0x10, {index_key(0, 2, 161)}); }, 243,
       msg(153, "DVFILE_IDX", "idx_flag")},
      {"index duplicates and unique",
       [](B& b, E&, const P&) { b.out->index = b.r.index(0x06, {index_key(0, 2, 161)}); }, 243, msg(103)},
      {"index key of type zdl", [](B& b, E&, const P&) { b.out->index = b.r.index(0, {index_key(0, 2, 162)}); },
       243, msg(147)},
      {"index key fbi of 3 bytes",
       [](B& b, E&, const P&) { b.out->index = b.r.index(0, {index_key(0, 3, 194)}); }, 243, msg(106)},
      {"index key order 0",
       [](B& b, E&, const P&) { b.out->index = b.r.index(0, {index_key(0, 2, 161, 0)}); }, 243, msg(107)},
      {"index key without a creation method",
       [](B& b, E&, const P&) { b.out->index = b.r.index(0, {index_key(0, 2, 161, 0x10, 0)}); }, 243, msg(105)},
      {"index key primary and alternate",
       [](B& b, E&, const P&) { b.out->index = b.r.index(0, {index_key(0, 2, 161, 0x10, 0x30)}); }, 243,
       msg(102)},
      {"output on an unknown file system", [](B& b, E&, const P&) { b.out->fs_code = 99; }, 68, msg(130)},
      {"output file_oprat 0x01", [](B& b, E&, const P&) { b.out->file_oprat = 0x01; }, 68,
       msg(153, "DVOUTFILE_ATTR", "file_oprat")},
      {"output optfunc 0xB1", [](B& b, E&, const P&) { b.out->optfunc = 0xB1; }, 68,
       msg(153, "DVOUTFILE_ATTR", "optfunc")},
      {"output suppress with summation",
       [](B& b, E&, const P&) {
         // Suppression on an output is refused even by itself, with code 62 in the last row of the
         // table. Code 68 here shows that the conflict with summation is found earlier, while the
         // output table is checked.
         b.out->optfunc = 0xB2;
         b.out->summation = b.r.summation({sum_field(0, 2, 194)});
       },
       68, msg(125)},
      {"output last without suppress", [](B& b, E&, const P&) { b.out->outrecpos = 0xA2; }, 68, msg(126)},
      {"output line delimiter 4", [](B& b, E&, const P&) { b.out->linedlmt = 4; }, 68, msg(119)},
      {"output reconstruction, first item bad",
       [](B& b, E&, const P&) { b.out->reconstruction = b.r.reconstruction({recon_field(0, 0), recon_field(0, 0)}); },
       64, msg_index(9, 0)},
      {"standard output with a limit",
       [](B& b, E&, const P&) {
         // This adds a second output with no file name, which means standard output. The limit of
         // 10 is exactly one record, so it is not the case of a limit below the record length.
         b.r.output({}).max_size = 10;
       },
       68, msg(134)},

      // ---- Cross-checks ----
      {"input group without any record length",
       [](B& b, E&, const P&) {
         // Both places that can give the length are cleared, the request's and the group's.
         b.r.prim.reclen = 0;
         b.in->record_length = 0;
       },
       111, msg(31)},
      {"two input groups of 80 and 100 bytes",
       [](B& b, E& e, const P&) {
         // The second file holds one whole 100-byte record, so its size fits its own group. The
         // fault is only that the groups disagree, 80 against 100.
         testenv::write_file(e.file("in100.dat"), std::string(100, 'x'));
         b.in->record_length = 80;
         b.r.input({e.file("in100.dat")}, 100);
       },
       111, msg(96)},
      {"text records under EBCDIC",
       [](B& b, E&, const P&) {
         // Message 14 names cdmode as in the cdmode 200 row, but the code is 57 and not 56. The
         // value is valid by itself and fails only together with text records, so the code is what
         // tells the two checks apart.
         b.r.prim.recform = 0;
         b.r.prim.fieldmode = 244;
         b.r.prim.cdmode = 236;
       },
       57, msg(14, "cdmode")},
      {"merge with overwrite",
       [](B& b, E&, const P&) {
         // input_string 1 matches the single input file, which leaves the overwrite flag as the
         // fault. The same flag is accepted on a sort, as FilesNamedTwice shows.
         b.r.prim.function = 'm';
         b.r.prim.input_string = 1;
         b.in->file_oprat = 0x01;
       },
       56, msg(135)},
      {"copy with summation",
       [](B& b, E&, const P&) {
         // The key is there so that the row does not fail for summation without keys. It covers
         // bytes 0 and 1 and the field bytes 4 and 5, so they neither overlap nor leave the
         // 10-byte record.
         b.r.prim.function = 'c';
         b.r.keys({key_entry(0, 2, 161)});
         b.r.opt.summation = b.r.summation({sum_field(4, 2, 194)});
       },
       56, msg(110)},
      {"copy in reverse order",
       [](B& b, E&, const P&) {
         // 0x40 is a valid bit, unlike the 0x01 refused above with message 14. Only the copy makes
         // it a conflict, with the same message as summation.
         b.r.prim.function = 'c';
         b.r.prim.optionfunc = 0x40;
       },
       56, msg(110)},
      {"merge of three files with input_string 5",
       [](B& b, E& e, const P&) {
         // The files are counted over all groups: in.dat plus these two makes 3, against an
         // input_string of 5. Each file holds two whole 10-byte records.
         for (const char* n : {"m2.dat", "m3.dat"}) testenv::write_file(e.file(n), std::string(20, 'm'));
         b.r.prim.function = 'm';
         b.r.prim.input_string = 5;
         b.r.input({e.file("m2.dat"), e.file("m3.dat")}, 10);
       },
       56, msg(111)},
      {"input that is also the output",
       [](B& b, E&, const P& p) { b.out = &b.r.output({p.in}); },
       55, [](const P& p) { return message(139, p.in.c_str()); }},
      {"the same name twice in one output",
       [](B& b, E& e, const P&) { b.r.output({e.file("o1.dat"), e.file("o2.dat"), e.file("o1.dat")}); }, 68,
       [](const P& p) { return message(129, (fs::path(p.in).parent_path() / "o1.dat").c_str()); }},
      {"key options without keys on fixed records", [](B& b, E&, const P&) { b.r.prim.keyoption = 0x01; }, 56,
       msg(151)},
      {"key beyond the record, second key",
       [](B& b, E&, const P&) { b.r.keys({key_entry(0, 2, 161), key_entry(8, 4, 161)}); }, 59, msg_index(7, 1)},
      {"summation without keys",
       [](B& b, E&, const P&) { b.r.opt.summation = b.r.summation({sum_field(0, 2, 194)}); }, 61, msg(16)},
      {"summation field overlapping a key",
       [](B& b, E&, const P&) {
         // The key covers bytes 0 to 3 and the field bytes 3 and 4, so they share just byte 3.
         // This catches a comparison that is off by one.
         b.r.keys({key_entry(0, 4, 161)});
         b.r.opt.summation = b.r.summation({sum_field(3, 2, 194)});
       },
       61, msg(16)},
      {"summation field beyond the record",
       [](B& b, E&, const P&) {
         // The first field, bytes 4 and 5, is valid. The second starts at 8 and is 4 long, so it
         // would end at 12 in a 10-byte record, and the message carries index 1.
         b.r.keys({key_entry(0, 4, 161)});
         b.r.opt.summation = b.r.summation({sum_field(4, 2, 194), sum_field(8, 4, 194)});
       },
       60, msg_index(8, 1)},
      {"size limit below one record",
       [](B& b, E& e, const P&) {
         // Two files are listed because a limit on a single file is refused for that reason alone,
         // with message 154. The limit of 5 cannot hold even one 10-byte record.
         DVOUTFILE_ATTR& a = b.r.output({e.file("d1.dat"), e.file("d2.dat")});
         a.max_size = 5;
       },
       68, msg(133)},
      {"input selection operand beyond the group's records",
       [](B& b, E&, const P&) {
         // The second operand starts at 9 and is 2 long, so it ends at 11, one byte past the
         // group's 10-byte records. The first condition has to pass for the index to be 1.
         ExSelectionCondition first = select_constant(0, 1, 161, "a", 1);
         first.action_true = 233;
         first.action_false = 233;
         b.in->selection = b.r.selection({first, select_constant(9, 2, 161, "ab", 2)});
       },
       63, msg_index(10, 1)},
      {"input selection collating operand with attributes",
       [](B& b, E&, const P&) {
         // The operand has its table, so attributes is the only field at fault. The next row does
         // the same with char_form; the two are kept apart because either one alone must be enough
         // for a refusal.
         ExSelectionCondition c = select_constant(0, 2, 202, "ab", 2);
         c.collating_table = kTable;
         c.attributes = 0x01;
         b.in->selection = b.r.selection({c});
       },
       63, msg_index(10, 0)},
      {"input selection collating operand in character form",
       [](B& b, E&, const P&) {
         ExSelectionCondition c = select_constant(0, 2, 202, "ab", 2);
         c.collating_table = kTable;
         c.char_form = 2;
         b.in->selection = b.r.selection({c});
       },
       63, msg_index(10, 0)},
      {"output text constant holding the output's line feed",
       [](B& b, E&, const P&) {
         // The constant is compared with the delimiter of this output, so linedlmt is set
         // explicitly instead of being left at its default.
         b.r.prim.recform = 0;
         b.r.prim.fieldmode = 244;
         b.out->linedlmt = 1;
         b.out->selection = b.r.selection({select_constant(0, 3, 161, kLf, 3)});
       },
       63, msg_index(10, 0)},
      {"output reconstruction field beyond the record",
       [](B& b, E&, const P&) { b.out->reconstruction = b.r.reconstruction({recon_field(0, 2), recon_field(6, 5)}); },
       64, msg_index(9, 1)},

      // ---- What the engine would not apply: refused, not ignored ----
      {"input groups with different selections",
       [](B& b, E& e, const P&) {
         // The second group has no selection at all, and that counts as different from the first.
         // Groups that share one selection block are accepted, as the API tests show.
         testenv::write_file(e.file("in2.dat"), std::string(20, 'y'));
         b.in->selection = b.r.selection({select_constant(0, 1, 161, "r", 1)});
         b.r.input({e.file("in2.dat")}, 10);
       },
       62, msg(17)},
      {"an output's own suppression", [](B& b, E&, const P&) { b.out->optfunc = 0xB2; }, 62, msg(17)},
  };
}

TEST(ExChecks, EveryRefusalReportsItsMessageAndResultCode) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // Declared before Base, so the request is destroyed first and its folder and settings are
    // still there while that happens.
    Environment env;
    Paths paths{env.file("in.dat"), env.file("out.dat")};
    testenv::write_file(paths.in, std::string(40, 'r'));
    Base base;
    base.in = &base.r.input({paths.in}, 10);
    base.out = &base.r.output({paths.out});
    // Runs after the valid request is complete, so in and out are already set and a row's changes
    // have the last word.
    row.prepare(base, env, paths);

    EXPECT_EQ(base.r.init(), -1) << base.r.printed();
    EXPECT_EQ(base.r.rec.result_code, row.rc);
    // ASSERT and not EXPECT, since the context and term calls below need the handle. A failed init
    // therefore still has to leave a handle behind. A failure here ends the whole test, including
    // the rows that follow.
    ASSERT_NE(base.r.rec.request_handle, nullptr);
    EXPECT_EQ(base.r.context()->state, 0);
    const std::string expected = row.text(paths);
    // A search and not a comparison, so other text printed around the message does not matter.
    EXPECT_NE(base.r.printed().find(expected), std::string::npos) << "expected: " << expected << "\n"
                                                                   << base.r.printed();
    EXPECT_EQ(base.r.term(), 0);
  }
}

// Refusals that need a request without input or output tables.
TEST(ExChecks, RecordPassingRefusals) {
  {
    SCOPED_TRACE("records put by the caller need a record length");
    Environment env;
    // No input group is added, since the caller would put the records. With reclen 0 nothing else
    // in the request gives their length.
    Direct r;
    r.prim.reclen = 0;
    r.prim.recoprat = 0x01;
    r.output({env.file("out.dat")});
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 56);
    EXPECT_NE(r.printed().find(message(88)), std::string::npos) << r.printed();
  }
  {
    SCOPED_TRACE("operations on the records the caller gets are refused, not skipped");
    Environment env;
    testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in.dat")}, 10);
    r.prim.recoprat = 0x02;
    GetSideOperations get{};
    // The condition is valid, so the refusal concerns where it is used. Code 62 and message 17 are
    // the same pair as in the table's last two rows.
    get.selection = r.selection({select_constant(0, 1, 161, "r", 1)});
    r.rec.get_side_operations = &get;
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 62);
    EXPECT_NE(r.printed().find(message(17)), std::string::npos) << r.printed();
  }
  {
    SCOPED_TRACE("empty input and output tables");
    Environment env;
    Direct r;
    DVINFILE_TBL empty{};
    // finish is called before the table is set by hand, so this call cannot replace the empty one.
    r.finish();
    r.file.input_table = &empty;
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 55);
    EXPECT_NE(r.printed().find(message(153, "DVINFILE_TBL", "entry_no")), std::string::npos) << r.printed();
  }
}

TEST(ExChecks, MissingPrimaryRecordIsRefusedByTheEngine) {
  Environment env;
  // Starts with a null handle, and the last check expects it still null: nothing was set up, so no
  // term call is needed.
  DRVOREC rec{};
  DRVOFUNC func{};
  // The stub never passes a null DRVOPRIM_EX; the engine answers -1 alone.
  EXPECT_EQ(kzr5ex_init(DRVO_WORD_2020, &func, nullptr, &rec, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(rec.request_handle, nullptr);
}

// Files named twice: what the names are compared with, and the overwrite
// flag that lets an input be an output.
TEST(ExChecks, FilesNamedTwice) {
  {
    SCOPED_TRACE("an input group with the overwrite flag may be the output");
    Environment env;
    // Read as 4-byte records this is dddb, bbbb, ccca, aaaa. With no keys the whole record decides
    // the order, giving aaaa, bbbb, ccca, dddb in the same file.
    testenv::write_file(env.file("in.dat"), "dddbbbbbcccaaaaa");
    Direct r;
    r.prim.reclen = 4;
    r.input({env.file("in.dat")}, 4).file_oprat = 0x01;
    r.output({env.file("in.dat")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.term(), 0);
    EXPECT_EQ(testenv::read_file(env.file("in.dat")), "aaaabbbbcccadddb");
  }
  {
    SCOPED_TRACE("output and message file");
    Environment env;
    testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in.dat")}, 10);
    // The clash is with the second file of the list, so comparing only the first file of each
    // output would miss it.
    r.output({env.file("a.dat"), env.file("msg.txt")});
    r.message_file(env.file("msg.txt"));
    EXPECT_EQ(r.init(), -1);
    // The message set-up compares the message file with every output first.
    EXPECT_EQ(r.rec.result_code, 205);
    EXPECT_NE(r.printed().find(message(28, env.file("msg.txt").c_str())), std::string::npos) << r.printed();
  }
  {
    SCOPED_TRACE("a later output equal to an earlier one");
    Environment env;
    testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in.dat")}, 10);
    r.output({env.file("a.dat"), env.file("b.dat")});
    // Another spelling of b.dat from the first output. Neither file exists yet, so the match has
    // to come from the path in its plain form, and that form is also what the message must show.
    r.output({env.file("c.dat"), env.dir().path() + "/./b.dat"});
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 68);
    EXPECT_NE(r.printed().find(message(129, env.file("b.dat").c_str())), std::string::npos) << r.printed();
  }
}

// The message file against the request's files: named as the message file
// when it does not exist yet, as the other file when it does.
TEST(ExChecks, MessageFileNamedAsTheFileThatExists) {
  Environment env;
  testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
  Direct r;
  r.input({env.file("in.dat")}, 10);
  r.output({env.file("out.dat")});
  // in.dat exists, and the message file reaches it through a different spelling. The two names
  // differ as text, so the expected message proves which of them is printed.
  r.message_file(env.dir().path() + "/./in.dat");
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 205);
  EXPECT_NE(r.printed().find(message(28, env.file("in.dat").c_str())), std::string::npos) << r.printed();
}

TEST(ExChecks, OutputNamingAFolderIsRefused) {
  Environment env;
  testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
  // The path exists but is a folder, so the fault lies in what the name refers to and not in the
  // request's fields.
  fs::create_directory(env.file("outdir"));
  Direct r;
  r.input({env.file("in.dat")}, 10);
  r.output({env.file("outdir")});
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 202);
  EXPECT_NE(r.printed().find("Attribute acquisition error of file(" + env.file("outdir") + ")"), std::string::npos)
      << r.printed();
}

// Index descriptions and text records against the output's file system: a
// product folder holding the native plug-in and a stand-in COBOL indexed
// plug-in (type code 18).
TEST(ExChecks, IndexAndTextAgainstTheOutputFileSystem) {
  struct Case {
    const char* name;
    std::function<void(Direct&, DVOUTFILE_ATTR&)> prepare;
    int rc;
    int msgno;
  };
  const Case cases[] = {
      {"COBOL index key of type fbi",
       [](Direct& r, DVOUTFILE_ATTR& a) { a.index = r.index(0, {index_key(0, 2, 161), index_key(2, 2, 194)}); },
       243, 147},
      {"COBOL index key descending",
       [](Direct& r, DVOUTFILE_ATTR& a) { a.index = r.index(0, {index_key(0, 2, 161, 0x20)}); }, 243, 107},
      {"COBOL indexed with duplicate keys",
       [](Direct& r, DVOUTFILE_ATTR& a) { a.index = r.index(0x02, {index_key(0, 2, 161)}); }, 243, 102},
      {"text records on a COBOL output",
       [](Direct& r, DVOUTFILE_ATTR&) {
         r.prim.recform = 0;
         r.prim.fieldmode = 244;
       },
       68, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Serves only to hold the plug-in folder. It is declared before env and so outlives it, which
    // keeps the links in place for as long as env uses them.
    Environment probe;
    const std::string folder = probe.file("plugins");
    fs::create_directory(folder);
    // Both plug-ins are linked because the request needs both: the input is a native file, and
    // only the output gets type code 18.
    fs::create_symlink(std::string(DVX_TEST_LIB_DIR) + "/dvxntfs.so", folder + "/dvxntfs.so");
    fs::create_symlink(std::string(DVX_TEST_PLUGIN_DIR) + "/dvxcblidx.so", folder + "/dvxcblidx.so");
    Environment env(folder);
    testenv::write_file(env.file("in.dat"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in.dat")}, 10);
    DVOUTFILE_ATTR& attr = r.output({env.file("out.idx")});
    // Set before prepare, so every case starts from an output that is otherwise valid on the COBOL
    // file system.
    attr.fs_code = 18;
    c.prepare(r, attr);
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, c.rc);
    EXPECT_NE(r.printed().find(message(c.msgno)), std::string::npos) << r.printed();
  }
  {
    SCOPED_TRACE("an index key longer than 255 bytes on any file system");
    Environment env;
    // Two records of 300 bytes. The 256-byte key lies well inside a record, so the refusal comes
    // from the 255-byte limit and not from a key beyond the record.
    testenv::write_file(env.file("in.dat"), std::string(600, 'r'));
    Direct r;
    r.prim.reclen = 300;
    r.input({env.file("in.dat")}, 300);
    r.output({env.file("out.dat")}).index = r.index(0, {index_key(0, 256, 161)});
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 243);
    EXPECT_NE(r.printed().find(message(106)), std::string::npos) << r.printed();
  }
}

}  // namespace
}  // namespace test_ex_checks
