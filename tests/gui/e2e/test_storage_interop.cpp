// One storage file, two readers. Definitions are made the way the
// parameter window holds them (typed file-name lists, key text, formats,
// record length, the options of the main window) and saved by the front
// end's own saver; then
//   - the real `dravo -P` runs the file;
//   - the real `dravowin` runs it in batch mode (named on its command
//     line, offscreen), reading it with its own reader;
//   - the same command runs the same definition from option letters, as
//     the front end hands it to the engine (a field separator whenever one
//     is set, fixed fields or floating);
//   the three outputs must be the same bytes (where a col key weighs a
//   byte no collating item names, dravo -P gives it 0 and the front end
//   its own value: dravo -P then agrees with a command line that weighs
//   those bytes 0);
//   - the front end opens the file again and saves it anew: the bytes must
//     be the same, so the front end reads back what it meant.
// Sort, merge and copy; text and binary records; keys with every option
// letter and a collating table; several inputs with blanks and commas in
// their names; absolute and relative paths; separators in quotes and in
// hexadecimal of both cases; memory size and work folder. And the other
// way round: a value at the edge of what either reader takes is refused by
// both, each with its own numbered message, and run by neither.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/status_panes.h"
#include "gui/profile/options.h"
#include "gui/shell_env.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_storage_interop {
namespace {

using e2e::RunResult;
using e2e::Workspace;

// A definition as the front end holds it while the parameter window is
// open.
struct FrontEndDefinition {
  int process_kind = kProcSort;
  std::string input_files;     // the input combo, as typed
  std::string output_file;     // the output combo, as typed
  std::string keys;            // the key combo
  int input_format = 0;        // rows of the format lists
  int output_format = 0;
  std::string record_length;
  EnvironmentBlock environment;
  RecordDefinition record{kFieldFormFixed, "", 0};
  KeyOptionBlock key_options;
};

// The parameter window's format lists hold the table's names.
void fill_format_lists(FakeView& param) {
  std::vector<std::string> in, out;
  for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
  for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
  param.set_list(kIdInputFormat, in);
  param.set_list(kIdOutputFormat, out);
}

// Save, as the main window's Save does: the definition, then the options.
void save_definition(const FrontEndDefinition& d, const std::string& path) {
  auto area = std::make_unique<GuiWorkArea>();
  FakeView param, menu;
  ScriptedMessages messages;
  fill_format_lists(param);
  param.set_text(kIdInputFiles, d.input_files);
  param.set_text(kIdOutputFile, d.output_file);
  param.set_text(kIdKeys, d.keys);
  param.select(kIdInputFormat, {d.input_format});
  param.select(kIdOutputFormat, {d.output_format});
  param.set_text(kIdRecordLength, d.record_length);
  menu.set_checked(kCmdSaveStatus, true);
  area->environment_block = d.environment;
  area->record_definition = d.record;
  area->key_option_block = d.key_options;
  ProfileWriter w(path);
  ASSERT_EQ(save_storage_file(StorageSave{w, d.process_kind, &param, menu, *area, messages}), 1);
  save_options(w, *area);
  ASSERT_TRUE(w.commit());
  EXPECT_TRUE(messages.shown.empty());
}

// Open, as the main window's Open does (options, then the definition into a
// fresh parameter window), and save into another file.
void open_and_save_again(int kind, const std::string& path, const std::string& again) {
  auto area = std::make_unique<GuiWorkArea>();
  FakeView param, menu;
  StatusPanes panes;
  ScriptedMessages messages;
  fill_format_lists(param);
  ASSERT_TRUE(load_options(path, *area, menu, panes, true, messages));
  load_storage_file(StorageLoad{path, kind, param, *area, panes, true, messages, default_block_loaders()});
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
  ProfileWriter w(again);
  ASSERT_EQ(save_storage_file(StorageSave{w, kind, &param, menu, *area, messages}), 1);
  save_options(w, *area);
  ASSERT_TRUE(w.commit());
}

// dravowin in batch mode on a storage file, in the workspace folder,
// offscreen, with a private home, data folder and user store; a program
// that does not end by itself within a minute (a message box waiting for
// an answer) is stopped and fails the run.
RunResult run_dravowin(const Workspace& ws, const std::string& file, int seconds = 60) {
  using e2e::quote;
  // Under the leak checker: fontconfig's process-long cache is no leak of
  // the program's.
  ws.write("lsan.supp", "leak:libfontconfig\n");
  std::string line = "mkdir -p home && QT_QPA_PLATFORM=offscreen LC_ALL=C HOME=" + quote(ws.path("home")) +
                     " XDG_DATA_HOME=" + quote(ws.path("home/data")) + " XDG_RUNTIME_DIR=" +
                     quote(ws.path("home")) + " DRAVONIX_HKCU=" + quote(ws.path("home/user.ini")) +
                     " LSAN_OPTIONS=suppressions=" + quote(ws.path("lsan.supp")) + " timeout " +
                     std::to_string(seconds) + " " +
                     quote(std::string(DVX_E2E_BIN_DIR) + "/dravowin") + " " + quote(file);
  return ws.shell(line);
}

// One definition through both readers; output is the file the definition
// writes (relative to the workspace). Both agree with option_letters, the
// command line of the same run; where the readers differ (a col key:
// dravo -P weighs from a table of zeros, the front end from the identity)
// stored_letters is the command line dravo -P agrees with instead.
void expect_same_run(const Workspace& ws, const FrontEndDefinition& d, const std::string& output,
                     const std::vector<std::string>& option_letters,
                     const std::vector<std::string>& stored_letters = {}) {
  save_definition(d, ws.path("stored.ini"));
  open_and_save_again(d.process_kind, ws.path("stored.ini"), ws.path("again.ini"));
  EXPECT_EQ(ws.read("again.ini"), ws.read("stored.ini"));

  RunResult stored = ws.run("dravo", {"-P", "stored.ini"});
  ASSERT_EQ(stored.exit_code, 0) << stored.out << stored.err << ws.read("stored.ini");
  EXPECT_EQ(stored.out + stored.err, "");
  const std::string from_file = ws.read(output);
  ASSERT_FALSE(from_file.empty());
  std::remove(ws.path(output).c_str());

  RunResult windowed = run_dravowin(ws, "stored.ini");
  ASSERT_EQ(windowed.exit_code, 0) << windowed.out << windowed.err;
  const std::string from_window = ws.read(output);
  if (stored_letters.empty()) {
    EXPECT_EQ(from_window, from_file) << ws.read("stored.ini");
  }
  std::remove(ws.path(output).c_str());

  RunResult direct = ws.run("dravo", option_letters);
  ASSERT_EQ(direct.exit_code, 0) << direct.out << direct.err;
  EXPECT_EQ(ws.read(output), from_window) << ws.read("stored.ini");
  if (stored_letters.empty()) return;
  std::remove(ws.path(output).c_str());
  direct = ws.run("dravo", stored_letters);
  ASSERT_EQ(direct.exit_code, 0) << direct.out << direct.err;
  EXPECT_EQ(ws.read(output), from_file) << ws.read("stored.ini");
  EXPECT_NE(from_window, from_file);
}

// Deterministic pseudo-random numbers for the data.
struct Numbers {
  unsigned state;
  unsigned next() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFFFF;
  }
};

// Text lines of fixed columns whose keys differ in case, leading blanks,
// punctuation, control characters and signed numbers, so that each key
// option changes the order.
std::string text_lines(int n, unsigned seed, const std::string& end) {
  static const char* const kWords[] = {"Ab", "ab", "AB", " b", "a-b", "a\x01" "b", "Ba", "b a", "BB", "aB"};
  Numbers r{seed};
  std::string out;
  for (int i = 0; i < n; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%-2s %-6s %-8s %5d %-6s%04d", kWords[r.next() % 10], kWords[r.next() % 10],
                  kWords[r.next() % 10], static_cast<int>(r.next() % 2001) - 1000, kWords[r.next() % 10],
                  static_cast<int>(r.next() % 10000));
    out += line + end;
  }
  return out;
}

TEST(StorageInterop, SortOfTextWithFixedFieldsKeyLettersAndACollatingTable) {
  Workspace ws;
  ws.write("in one.txt", text_lines(300, 1, "\r\n"));
  ws.write("b,c.txt", text_lines(300, 2, "\r\n"));
  ws.write("third.txt", text_lines(300, 3, "\r\n"));
  ASSERT_EQ(ws.shell("mkdir work").exit_code, 0);

  FrontEndDefinition d;
  d.input_files = "\"in one.txt\",\"b,c.txt\"\t" + ws.path("third.txt");
  d.output_file = "\"out put.txt\"";
  // Collating items before the first key and after the last (hexadecimal
  // digits of both cases); every option letter of text keys, never n with
  // w in one key.
  d.keys = "-x4142,4241 0.2col 3.6ascbd 10.8ascij 19.5ascnr 25.6ascw -x2D7e";
  d.record_length = "40";
  d.environment = EnvironmentBlock{1024, ws.path("work")};
  d.record = RecordDefinition{kFieldFormFixed, "','", 0};
  // dravo -P weighs every byte the items do not name 0, the front end and
  // -x as themselves: the other bytes of columns 0 and 1 (a b blank 01)
  // given weight 0 on the command line make the order of dravo -P.
  std::vector<std::string> letters = {"-s", "-T", "fix", "-t", ",", "-L", "cl", "-z", "40", "-y", "1024", "-x",
                                      "4142,4241", "-x", "2D7e", "-0.2col", "-3.6ascbd", "-10.8ascij",
                                      "-19.5ascnr", "-25.6ascw", "-o", "out put.txt", "in one.txt", "b,c.txt",
                                      ws.path("third.txt")};
  std::vector<std::string> zero_weights = letters;
  zero_weights.insert(zero_weights.begin() + 15, {"-x", "6100,6200,2000,0100"});
  expect_same_run(ws, d, "out put.txt", letters, zero_weights);
}

TEST(StorageInterop, SortOfFloatingFieldsWithAHexadecimalSeparatorOfEitherCase) {
  for (const char* separator : {"x2C", "X2c", "x2c"}) {
    SCOPED_TRACE(separator);
    Workspace ws;
    Numbers r{5};
    std::string lines;
    for (int i = 0; i < 200; ++i) {
      lines += std::string(i % 3 ? "pear" : "Fig") + "," + std::to_string(static_cast<int>(r.next() % 401) - 200) +
               "," + std::to_string(r.next() % 97) + "\n";
    }
    ws.write("fruit list", lines);
    FrontEndDefinition d;
    d.input_files = "\"fruit list\"";
    d.output_file = ws.path("sorted");
    d.keys = "1.4ascn 0.4ascj 2.2asc";
    d.record_length = "30";
    d.record = RecordDefinition{kFieldFormFloating, separator, 2};
    d.environment = EnvironmentBlock{2048, ""};
    expect_same_run(ws, d, "sorted",
                    {"-s", "-T", "flt", "-t", ",", "-L", "lf", "-z", "30", "-y", "2048", "-1.4ascn", "-0.4ascj",
                     "-2.2asc", "-o", ws.path("sorted"), "fruit list"});
  }
}

TEST(StorageInterop, SortOfWholeTextRecordsByTheKeyOptionsOfTheRecordAndReverseOrder) {
  Workspace ws;
  ws.write("lines.txt", text_lines(400, 9, "\r\n"));
  FrontEndDefinition d;
  d.input_files = "lines.txt";
  d.output_file = "out.txt";
  d.record_length = "40";
  d.key_options.order = 1;
  d.key_options.ignore_first_blank = 1;
  d.key_options.lower_as_upper = 1;
  d.key_options.dictionary_order = 1;
  d.key_options.ignore_ctrl_code = 1;
  d.key_options.avail_wide_char = 1;
  expect_same_run(ws, d, "out.txt",
                  {"-s", "-r", "-T", "fix,bdijw", "-L", "cl", "-z", "40", "-o", "out.txt", "lines.txt"});
}

// Fixed binary records of 16 bytes: an 8-character key, a 32-bit binary
// number, 4 bytes of filler.
std::string binary_records(int n, unsigned seed) {
  Numbers r{seed};
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string rec(16, '\0');
    for (int k = 0; k < 8; ++k) rec[static_cast<size_t>(k)] = static_cast<char>('a' + r.next() % 3);
    for (int k = 8; k < 12; ++k) rec[static_cast<size_t>(k)] = static_cast<char>(r.next() & 0xFF);
    rec.replace(12, 3, std::to_string(1000 + i % 1000).substr(1));
    rec[15] = '.';
    out += rec;
  }
  return out;
}

TEST(StorageInterop, MergeOfBinaryRecordsWithEqualKeysInInputOrder) {
  Workspace ws;
  ws.write("raw1", binary_records(250, 11));
  ws.write("raw2", binary_records(250, 12));
  // The inputs of a merge are in the order of its keys already.
  for (const char* in : {"1", "2"}) {
    const std::string sorted = std::string(in) == "1" ? "part,1.bin" : "part 2.bin";
    ASSERT_EQ(ws.run("dravo", {"-s", "-Z", "f", "-z", "16", "-0.3asc", "-8.4fbir", "-o", sorted,
                               std::string("raw") + in})
                  .exit_code,
              0);
  }
  FrontEndDefinition d;
  d.process_kind = kProcMerge;
  d.input_files = "\"part,1.bin\", \"part 2.bin\"";
  d.output_file = "merged.bin";
  d.keys = "0.3asc, 8.4fbir";
  d.input_format = 1;
  d.output_format = 1;
  d.record_length = "16";
  d.key_options.equal_key = 1;
  expect_same_run(ws, d, "merged.bin",
                  {"-m", "-Z", "f", "-z", "16", "-f", "-0.3asc", "-8.4fbir", "-o", "merged.bin", "part,1.bin",
                   "part 2.bin"});
}

// Fixed binary records of 12 bytes: a 32-bit binary number, a packed
// decimal of 3 bytes (5 digits and the sign), 4 digits and a line feed.
std::string packed_records(int n, unsigned seed) {
  Numbers r{seed};
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string rec(12, ' ');
    // Few distinct keys: many records share one.
    for (int k = 0; k < 4; ++k) rec[static_cast<size_t>(k)] = static_cast<char>(r.next() % 2);
    const unsigned v = r.next() % 20 * 4999;
    const unsigned sign = r.next() % 2 ? 0xC : 0xD;
    rec[4] = static_cast<char>(((v / 10000) % 10) << 4 | (v / 1000) % 10);
    rec[5] = static_cast<char>(((v / 100) % 10) << 4 | (v / 10) % 10);
    rec[6] = static_cast<char>((v % 10) << 4 | sign);
    rec.replace(7, 4, std::to_string(10000 + i % 10000).substr(1));
    rec[11] = '\n';
    out += rec;
  }
  return out;
}

TEST(StorageInterop, SortOfBinaryRecordsByPackedAndBinaryKeysSuppressingEqualKeys) {
  Workspace ws;
  ws.write("data.bin", packed_records(500, 21));
  FrontEndDefinition d;
  d.input_files = ws.path("data.bin");
  d.output_file = "unique.bin";
  d.keys = "4.3pdlr 0.4fbi";
  d.input_format = 1;
  d.output_format = 1;
  d.record_length = "12";
  d.key_options.equal_key = 2;
  d.key_options.order = 1;
  d.environment = EnvironmentBlock{512, ws.path("")};
  expect_same_run(ws, d, "unique.bin",
                  {"-s", "-Z", "f", "-z", "12", "-u", "-r", "-y", "512", "-4.3pdlr", "-0.4fbi", "-o",
                   "unique.bin", ws.path("data.bin")});
}

TEST(StorageInterop, CopyOfTextFilesListedWithCommasAndTabs) {
  Workspace ws;
  ws.write("a.txt", text_lines(20, 31, "\r\n"));
  ws.write("b.txt", text_lines(30, 32, "\r\n"));
  ws.write("c d.txt", text_lines(40, 33, "\r\n"));
  FrontEndDefinition d;
  d.process_kind = kProcCopy;
  d.input_files = "a.txt,b.txt\t\"" + ws.path("c d.txt") + "\"";
  d.output_file = "\"" + ws.path("copy out.txt") + "\"";
  d.keys = "0.4asc";   // not saved for a copy
  d.record_length = "100";
  expect_same_run(ws, d, "copy out.txt",
                  {"-c", "-T", "fix", "-z", "100", "-o", ws.path("copy out.txt"), "a.txt", "b.txt",
                   ws.path("c d.txt")});
  EXPECT_EQ(ws.read("copy out.txt"), ws.read("a.txt") + ws.read("b.txt") + ws.read("c d.txt"));
}

// Values at the edges: a memory size no 32-bit count holds, which the front
// end used to cut to its largest size, and a key text with a NUL byte
// inside, which the command used to cut at the NUL. Both readers refuse
// both: dravo -P with the invalid-value notice and message 4 naming -P,
// the front end (its Run, as a file named on the command line starts it)
// with message 537; the real dravowin leaves the output unwritten (it
// waits in the message box until it is stopped).
TEST(StorageInterop, ValuesAtTheEdgesAreRefusedByBothReaders) {
  struct Row {
    const char* name;
    std::string from;    // the line as the front end saved it
    std::string to;      // the line at the edge
    std::string notice;  // dravo's notice
  } rows[] = {
      {"a memory size beyond 32 bits", "MemorySize=1024", "MemorySize=18446744073709551615",
       "In the key MemorySize in the file, value (18446744073709551615) is incident.\n"},
      {"a NUL byte inside the key text", "Keys=0.10asc", std::string("Keys=0.10\0asc", 13),
       "In the key Keys in the file, value (0.10) is incident.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace ws;
    ws.write("in.txt", text_lines(50, 7, "\r\n"));
    FrontEndDefinition d;
    d.input_files = "in.txt";
    d.output_file = "out.txt";
    d.keys = "0.10asc";
    d.record_length = "40";
    d.environment = EnvironmentBlock{1024, ""};
    save_definition(d, ws.path("stored.ini"));
    // As saved, the definition runs.
    ASSERT_EQ(ws.run("dravo", {"-P", "stored.ini"}).exit_code, 0);
    std::remove(ws.path("out.txt").c_str());

    std::string text = ws.read("stored.ini");
    const size_t at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_TRUE(text[at + row.from.size()] == '\r' || text[at + row.from.size()] == '\n') << text;
    text.replace(at, row.from.size(), row.to);
    ws.write("stored.ini", text);

    const RunResult command = ws.run("dravo", {"-P", "stored.ini"});
    EXPECT_EQ(command.exit_code, 1);
    EXPECT_EQ(command.out, row.notice);
    EXPECT_EQ(command.err, "Invalid option (-P) is specified.\r\n");
    EXPECT_FALSE(ws.exists("out.txt"));

    {
      ShellEnv front;
      ASSERT_TRUE(front.start(ws.path("stored.ini")));
      front.view.visible = true;
      front.run_posted();
      EXPECT_EQ(front.messages.ids(), std::vector<int>{kMsgFileContents});
      EXPECT_EQ(front.messages.last().text, "There is an error in the history file or storage file contents.");
      EXPECT_EQ(front.view.last_param(), nullptr);
      EXPECT_FALSE(front.shell->state().batch_mode);
    }

    const RunResult windowed = run_dravowin(ws, "stored.ini", 8);
    EXPECT_NE(windowed.exit_code, 0);
    EXPECT_FALSE(ws.exists("out.txt"));
  }
}

}  // namespace
}  // namespace test_storage_interop
