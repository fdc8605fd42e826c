// OK of the parameter window: the definition check step by step (message,
// focus, what the work area holds after), and the record-length scroll and
// check of the presenter.
#include <gtest/gtest.h>

#include <cerrno>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/param/definition_check.h"
#include "gui/param/param_presenter.h"
#include "gui/recon/reconstruction.h"
#include "gui/select/selection_block.h"
#include "gui/sum/summation.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_param_check {
namespace {

// Checks what OK in the parameter window accepts, what it refuses and what it leaves in the work
// area, then the presenter around it: scrolling, dialogs, menus and drops. CheckWorld holds a
// definition that passes as it stands; a test changes one part, calls check(), and reads the
// messages, the focus and area.current. A refusal shows its message, focuses a control and leaves
// run_spec_text empty. The presenter tests use PresenterWorld below, where the calls go through
// ParamPresenter and fakes stand in for its host and services.
struct CheckWorld {
  testenv::TempDir dir;
  FakeView param;
  GuiWorkArea area;
  ScriptedMessages messages;
  std::map<std::string, int> errors;  // open errors by name
  std::string in1, in2;

  CheckWorld() {
    in1 = dir.file("in1.txt");
    in2 = dir.file("in2.txt");
    // Both inputs must really exist, because a name without an entry in errors is tried with the
    // real input_open_error.
    testenv::write_file(in1, "b\na\n");
    testenv::write_file(in2, "d\nc\n");
    param.set_text(kIdInputFiles, in1);
    param.set_text(kIdOutputFile, dir.file("out.txt"));
    param.set_text(kIdKeys, "0.1asc");
    // Entry 0 is the text format in both lists, a pair the check accepts.
    param.select(kIdInputFormat, {0});
    param.select(kIdOutputFormat, {0});
    param.set_text(kIdRecordLength, "80");
  }

  bool check(int kind = kProcSort) {
    DefinitionCheck c{param, kind, area, messages, false, {}};
    // A scripted error takes the place of the real open for that name, so a test can produce
    // conditions such as a drive without a medium. An entry of 0 means the open succeeds, even
    // when no such file exists.
    c.open_error = [this](const std::string& name) {
      auto it = errors.find(name);
      return it == errors.end() ? input_open_error(name) : it->second;
    };
    return check_definition(c);
  }
};

TEST(DefinitionCheck, AcceptsADefinitionAndFillsTheRunText) {
  CheckWorld w;
  w.param.set_text(kIdInputFiles, w.in1 + ", " + w.in2);
  w.param.set_text(kIdKeys, "0.1ascr");
  // Blanks on both sides of the length are accepted here and the result is 120. The presenter's
  // check_record_length is stricter and refuses a trailing blank.
  w.param.set_text(kIdRecordLength, "  120 ");
  // The environment block counts memory in units of 1024 bytes, so 2048 becomes a memsize of
  // 2097152.
  w.area.environment_block = EnvironmentBlock{2048, ""};
  // ASSERT ends the test on a refusal, since the next line dereferences run_spec_text, which is
  // filled only by an accepted definition.
  ASSERT_TRUE(w.check(kProcMerge)) << (w.messages.shown.empty() ? "" : w.messages.last().text);
  const RunSpecText& rs = *w.area.current.run_spec_text;
  EXPECT_EQ(rs.input_names, (std::vector<std::string>{w.in1, w.in2}));
  EXPECT_EQ(rs.output_name, w.dir.file("out.txt"));
  EXPECT_EQ(rs.record_length, 120u);
  EXPECT_EQ(rs.input_format_code, kFmtText);
  EXPECT_TRUE(rs.has_keys);
  ASSERT_EQ(rs.keys.size(), 1u);
  EXPECT_EQ(rs.keys[0].order, 0x20);
  EXPECT_EQ(w.area.drvo_prim.memsize, 2048u * 1024u);
  EXPECT_EQ(w.area.drvo_prim.recform, 'v');
  EXPECT_EQ(w.area.drvo_prim.fieldmode, 244);
  EXPECT_EQ(w.area.drvo_prim.reclen, 120u);
  EXPECT_EQ(w.area.drvo_file.output_fs_code, 16);
  EXPECT_TRUE(w.messages.shown.empty());
}

TEST(DefinitionCheck, EachStepRefusesWithItsMessageAndFocus) {
  // 520 characters is the first refused length; a name of 519 passes in AcceptedEdgesOfTheSteps.
  const std::string long_name(520, 'n');
  struct Case {
    const char* what;
    std::function<void(CheckWorld&)> set;
    int kind;
    int message;
    int focus;
    // Whether the text of the control is selected as well as focused. It tells apart two refusals
    // with the same message: an empty output field is just focused, while one holding blanks has
    // its text selected.
    bool selected;
  } cases[] = {
      {"no input", [](CheckWorld& w) { w.param.set_text(kIdInputFiles, ""); }, kProcSort, kMsgNoInputName,
       kIdInputFiles, false},
      {"no output", [](CheckWorld& w) { w.param.set_text(kIdOutputFile, ""); }, kProcSort, kMsgNoOutputName,
       kIdOutputFile, false},
      {"only separators", [](CheckWorld& w) { w.param.set_text(kIdInputFiles, " ,, "); }, kProcSort,
       kMsgNoInputName, kIdInputFiles, false},
      {"bad key", [](CheckWorld& w) { w.param.set_text(kIdKeys, "5asc"); }, kProcSort, kMsgSpecPairError, kIdKeys,
       false},
      {"520 characters", [long_name](CheckWorld& w) { w.param.set_text(kIdInputFiles, long_name); }, kProcSort,
       1211, kIdInputFiles, true},
      {"empty quoted name", [](CheckWorld& w) { w.param.set_text(kIdInputFiles, "\"\""); }, kProcSort,
       kMsgFileSpecError, kIdInputFiles, true},
      {"missing input", [](CheckWorld& w) { w.param.set_text(kIdInputFiles, w.dir.file("none")); }, kProcSort,
       1205, kIdInputFiles, true},
      {"not a folder", [](CheckWorld& w) { w.param.set_text(kIdInputFiles, w.in1 + "/x"); }, kProcSort, 1205,
       kIdInputFiles, true},
      {"no medium", [](CheckWorld& w) { w.errors[w.in1] = ENOMEDIUM; }, kProcSort, 1278, kIdInputFiles, true},
      {"two outputs", [](CheckWorld& w) { w.param.set_text(kIdOutputFile, "a b"); }, kProcSort, kMsgMultipleOutputs,
       kIdOutputFile, true},
      {"blank output", [](CheckWorld& w) { w.param.set_text(kIdOutputFile, "  "); }, kProcSort, kMsgNoOutputName,
       kIdOutputFile, true},
      {"key format", [](CheckWorld& w) { w.param.set_text(kIdKeys, "0.4ASC"); }, kProcSort, kMsgSpecError, kIdKeys,
       false},
      {"no input format", [](CheckWorld& w) { w.param.select(kIdInputFormat, {}); }, kProcSort, kMsgNoInputFormat,
       kIdInputFormat, false},
      {"no output format", [](CheckWorld& w) { w.param.select(kIdOutputFormat, {}); }, kProcSort,
       kMsgNoOutputFormat, kIdOutputFormat, false},
      {"text to binary", [](CheckWorld& w) { w.param.select(kIdOutputFormat, {1}); }, kProcSort, kMsgTextFilesOnly,
       kIdInputFormat, false},
      {"variable to binary",
       [](CheckWorld& w) {
         // Input entry 3 is the variable COBOL sequential format. Paired with output entry 1 it is
         // refused, while the same input with output entry 2 is accepted further down.
         w.param.select(kIdInputFormat, {3});
         w.param.select(kIdOutputFormat, {1});
       },
       kProcSort, kMsgFormatCombination, kIdInputFormat, false},
      {"no record length", [](CheckWorld& w) { w.param.set_text(kIdRecordLength, ""); }, kProcSort,
       kMsgNoRecordLength, kIdRecordLength, false},
      {"12a", [](CheckWorld& w) { w.param.set_text(kIdRecordLength, "12a"); }, kProcSort, kMsgSpecError,
       kIdRecordLength, true},
      {"zero", [](CheckWorld& w) { w.param.set_text(kIdRecordLength, "0"); }, kProcSort, kMsgRecordLengthRange,
       kIdRecordLength, true},
      {"32001", [](CheckWorld& w) { w.param.set_text(kIdRecordLength, "32001"); }, kProcSort,
       kMsgRecordLengthRange, kIdRecordLength, true},
      {"merge into its input", [](CheckWorld& w) { w.param.set_text(kIdOutputFile, w.in1); }, kProcMerge,
       kMsgOutputIsInput, kIdOutputFile, false},
      {"copy through a link",
       [](CheckWorld& w) {
         // The link has another path but leads to the same file, so comparing the names as text
         // would miss that the copy writes over its own input.
         std::filesystem::create_symlink(w.in1, w.dir.file("link"));
         w.param.set_text(kIdOutputFile, w.dir.file("link"));
       },
       kProcCopy, kMsgOutputIsInput, kIdOutputFile, false},
      {"sum with suppress",
       [](CheckWorld& w) {
         w.area.current.sum_block = EngineBlock{};
         // The block has to exist before the next line writes through it. The value 2 is what the
         // key option dialog stores for Suppress, which cannot be combined with a summation.
         w.area.key_option_block = KeyOptionBlock{};
         w.area.key_option_block->equal_key = 2;
       },
       kProcSort, kMsgSumWithEqualKey, kIdParamOk, false},
  };
  for (const Case& c : cases) {
    CheckWorld w;
    c.set(w);
    EXPECT_FALSE(w.check(c.kind)) << c.what;
    // One message exactly: the check stops at the first step that fails. ASSERT also keeps last()
    // below from reading an empty list.
    ASSERT_EQ(w.messages.shown.size(), 1u) << c.what;
    // A message that names a file carries its own message first.
    const auto& shown = w.messages.last();
    // For example, a missing input arrives as kMsgWithFile with 1205 as its first parameter, so
    // the table can list 1205 directly.
    const int own = shown.id == kMsgWithFile ? shown.params.at(0).id : shown.id;
    EXPECT_EQ(own, c.message) << c.what;
    EXPECT_EQ(w.param.last_focus(), c.focus) << c.what;
    EXPECT_EQ(!w.param.select_all_calls.empty(), c.selected) << c.what;
    EXPECT_FALSE(w.area.current.run_spec_text.has_value()) << c.what;
  }
}

// An input the open refuses is named under the message, the one at fault
// among several: the message alone does not say which name to mend.
TEST(DefinitionCheck, AnInputThatCannotBeOpenedIsNamed) {
  struct Case {
    const char* what;
    // Makes the change and returns the name that the message has to end with.
    std::function<std::string(CheckWorld&)> set;  // the name at fault
    const char* text;
  } cases[] = {
      {"missing second input",
       [](CheckWorld& w) {
         // The missing name stands between two good ones, so a check that simply named the first
         // or the last input would fail here.
         w.param.set_text(kIdInputFiles, w.in1 + " " + w.dir.file("none.txt") + " " + w.in2);
         return w.dir.file("none.txt");
       },
       "The specified input file path name is invalid."},
      {"a file taken for a folder",
       [](CheckWorld& w) {
         // in1 is a regular file, so a path below it cannot be opened, and the whole path as typed
         // is reported.
         w.param.set_text(kIdInputFiles, w.in1 + "/x");
         return w.in1 + "/x";
       },
       "The specified input file path name is invalid."},
      {"no medium",
       [](CheckWorld& w) {
         w.param.set_text(kIdInputFiles, w.in1 + " " + w.in2);
         // in2 exists on disk; the scripted error overrides that. The first input has no entry and
         // opens normally, which leaves the second at fault.
         w.errors[w.in2] = ENXIO;
         return w.in2;
       },
       "The drive specified as the input file cannot be made ready."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckWorld w;
    const std::string name = c.set(w);
    EXPECT_FALSE(w.check());
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgWithFile});
    EXPECT_EQ(w.messages.last().text, std::string(c.text) + "\n" + name);
    EXPECT_EQ(w.param.last_focus(), kIdInputFiles);
  }
}

// A key item that ends beyond the record length is refused at OK, naming
// the item and the length, with the key combo focused; one that ends at
// the record length runs. A bit key takes the byte at its position only.
// With floating fields a position is a field number, not a byte offset.
TEST(DefinitionCheck, AKeyBeyondTheRecordLengthIsRefusedNamingTheItem) {
  struct Case {
    // Positions count from 0, so an item ends at position plus length. 55.5 ends at 60 and fits a
    // record of 60, 55.6 ends at 61 and does not. 59.1 is the last byte and 60.1 lies behind it.
    // In 59.255bit the 255 is not a length, so just byte 59 counts.
    const char* keys;
    const char* length;
    // Sort and Merge check the keys; Copy lets the same 70.5asc pass that Sort refuses.
    int kind;
    // The item is named without its minus sign: -10.100zdl is reported as 10.100zdl, since 10 plus
    // 100 exceeds 80.
    const char* refused;  // the item named, or nullptr when OK runs
  } cases[] = {
      {"70.5asc", "60", kProcSort, "70.5asc"},
      {"0.2asc 55.6ascr", "60", kProcSort, "55.6ascr"},
      {"55.5asc", "60", kProcSort, nullptr},
      {"60.1asc", "60", kProcMerge, "60.1asc"},
      {"59.1asc", "60", kProcMerge, nullptr},
      {"59.255bit", "60", kProcSort, nullptr},
      {"60.1bit", "60", kProcSort, "60.1bit"},
      {"0.4asc,-10.100zdl", "80", kProcSort, "10.100zdl"},
      {"70.5asc", "60", kProcCopy, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " in " + c.length);
    CheckWorld w;
    w.param.set_text(kIdKeys, c.keys);
    w.param.set_text(kIdRecordLength, c.length);
    // Rows that should pass end here. The message text is read only if one was shown, because
    // last() needs an entry.
    if (!c.refused) {
      EXPECT_TRUE(w.check(c.kind)) << (w.messages.shown.empty() ? "" : w.messages.last().text);
      continue;
    }
    EXPECT_FALSE(w.check(c.kind));
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgKeyBeyondRecord});
    EXPECT_EQ(w.messages.last().text, std::string("The key specification ") + c.refused +
                                          " exceeds the record length " + c.length + ".");
    EXPECT_EQ(w.param.last_focus(), kIdKeys);
    EXPECT_FALSE(w.area.current.run_spec_text.has_value());
  }
  // Floating fields: field 70 of a record of 60 bytes may exist.
  CheckWorld w;
  // The same key and length as the first refused row, so the record definition set below is all
  // that makes the difference.
  w.param.set_text(kIdKeys, "70.5asc");
  w.param.set_text(kIdRecordLength, "60");
  w.area.record_definition = RecordDefinition{};
  w.area.record_definition->field_form = kFieldFormFloating;
  EXPECT_TRUE(w.check()) << (w.messages.shown.empty() ? "" : w.messages.last().text);
}

// A summation field that ends beyond the record length is refused at OK
// too, naming the item (the engine would refuse the whole summation
// without saying which field); Copy has no summation, and floating fields
// are numbered, not placed.
TEST(DefinitionCheck, ASumFieldBeyondTheRecordLengthIsRefusedNamingTheItem) {
  struct Case {
    // The last item of a row is the one under test; an item in front of it fits, which shows that
    // the check goes on past the first. 18 plus 3 is 21 and exceeds 20, while 17 plus 3 is exactly
    // 20 and runs.
    std::vector<std::string> items;
    const char* length;
    int kind;
    bool floating;
    const char* refused;  // nullptr: OK runs
  } cases[] = {
      {{"4.3asc", "18.3asc"}, "20", kProcSort, false, "18.3asc"},
      {{"4.3asc", "17.3asc"}, "20", kProcSort, false, nullptr},
      {{"30.3asc"}, "20", kProcMerge, false, "30.3asc"},
      {{"30.3asc"}, "20", kProcSort, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.back() + " in " + c.length);
    CheckWorld w;
    w.param.set_text(kIdRecordLength, c.length);
    EngineBlock block;
    // Stops the test if the items themselves are not accepted, so a later refusal can be put down
    // to the record length.
    ASSERT_EQ(build_summation_block(c.items, &block), 0);
    w.area.current.sum_block = block;
    // The block and its text are set together, as two forms of the same items. The refusal has to
    // spell the item as it stands in this text.
    w.area.current.sum_text = SpecText{c.items, 0};
    if (c.floating) {
      w.area.record_definition = RecordDefinition{};
      w.area.record_definition->field_form = kFieldFormFloating;
    }
    if (!c.refused) {
      EXPECT_TRUE(w.check(c.kind)) << (w.messages.shown.empty() ? "" : w.messages.last().text);
      continue;
    }
    EXPECT_FALSE(w.check(c.kind));
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgSumBeyondRecord});
    EXPECT_EQ(w.messages.last().text, std::string("The sum specification ") + c.refused +
                                          " exceeds the record length " + c.length + ".");
    // Focus goes to the OK button, whereas a key that is too long sends it to the key combo.
    EXPECT_EQ(w.param.last_focus(), kIdParamOk);
  }
}

// A reconstruction field beyond the record length likewise, in every
// process; a value has no place in the record.
TEST(DefinitionCheck, AReconstructionFieldBeyondTheRecordLengthIsRefusedNamingTheItem) {
  struct Case {
    // 18.3 ends at 21 and is refused, 17.3 ends at 20 and runs. The quoted value is 26 characters
    // long in a record of 20 and still passes, because it is not read from the record. 20.1 starts
    // just behind the last byte, 19.
    std::vector<std::string> items;
    int kind;
    const char* refused;  // nullptr: OK runs
  } cases[] = {
      {{"0.4", "18.3"}, kProcCopy, "18.3"},
      {{"0.4", "17.3"}, kProcSort, nullptr},
      {{"'abcdefghijklmnopqrstuvwxyz'.26asc"}, kProcCopy, nullptr},
      {{"20.1"}, kProcMerge, "20.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.back());
    CheckWorld w;
    // Every row uses length 20, so the expected message below has the number written in.
    w.param.set_text(kIdRecordLength, "20");
    EngineBlock block;
    ASSERT_EQ(build_recon_block(c.items, &block), 0);
    w.area.current.recon_block = block;
    w.area.current.recon_text = SpecText{c.items, 0};
    if (!c.refused) {
      EXPECT_TRUE(w.check(c.kind)) << (w.messages.shown.empty() ? "" : w.messages.last().text);
      continue;
    }
    EXPECT_FALSE(w.check(c.kind));
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgReconBeyondRecord});
    EXPECT_EQ(w.messages.last().text,
              std::string("The reconstruction specification ") + c.refused + " exceeds the record length 20.");
    EXPECT_EQ(w.param.last_focus(), kIdParamOk);
  }
}

// A selection condition whose field, or the field it is compared with,
// lies beyond the record length likewise; a bit field is the byte at its
// position.
TEST(DefinitionCheck, ASelectionFieldBeyondTheRecordLengthIsRefusedNamingTheCondition) {
  struct Case {
    // Either side of a comparison can be at fault: in 0.4zdl.eq.16.5zdl the left field fits, but
    // the right one ends at 21. With 16.4 it ends at 20 and runs. 19.255bit takes byte 19 alone,
    // the last one, while 20.1bit is behind it.
    std::vector<std::string> items;
    int kind;
    const char* refused;  // nullptr: OK runs
  } cases[] = {
      {{"0.2asc.eq.'AB'", "18.3asc.eq.'abc'"}, kProcCopy, "18.3asc.eq.'abc'"},
      {{"0.2asc.eq.'AB'", "17.3asc.eq.'abc'"}, kProcSort, nullptr},
      {{"0.4zdl.eq.16.5zdl"}, kProcMerge, "0.4zdl.eq.16.5zdl"},
      {{"0.4zdl.eq.16.4zdl"}, kProcMerge, nullptr},
      {{"19.255bit.eq.d5"}, kProcSort, nullptr},
      {{"20.1bit.eq.d5"}, kProcSort, "20.1bit.eq.d5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.back());
    CheckWorld w;
    w.param.set_text(kIdRecordLength, "20");
    std::string joined;
    // Gives a comma-separated list without a leading comma. The parentheses matter: without them
    // the conditional would take in the item too, and the first condition would be lost while
    // joined is still empty.
    for (const std::string& item : c.items) joined += (joined.empty() ? "" : ",") + item;
    EngineBlock block;
    ASSERT_EQ(build_selection_block(joined, kJoinAnd, &block), 0);
    w.area.current.selection_block = block;
    // The text keeps the conditions apart although the block was built from one joined string, and
    // the refusal names a single condition, not the whole list.
    w.area.current.selection_text = SpecText{c.items, 0};
    if (!c.refused) {
      EXPECT_TRUE(w.check(c.kind)) << (w.messages.shown.empty() ? "" : w.messages.last().text);
      continue;
    }
    EXPECT_FALSE(w.check(c.kind));
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgSelectionBeyondRecord});
    EXPECT_EQ(w.messages.last().text,
              std::string("The selection specification ") + c.refused + " exceeds the record length 20.");
    EXPECT_EQ(w.param.last_focus(), kIdParamOk);
  }
}

// Counterparts to the refusals above, each just on the accepted side. In "  ,out" the blanks and
// the comma are skipped and one output name remains. IN1.txt differs from in1.txt in case alone
// and counts as a different file, so the merge is not taken to overwrite its input.
TEST(DefinitionCheck, AcceptedEdgesOfTheSteps) {
  struct Case {
    const char* what;
    std::function<void(CheckWorld&)> set;
    int kind;
  } cases[] = {
      {"519 characters (left to the engine)",
       [](CheckWorld& w) {
         std::string name(519, 'n');
         w.param.set_text(kIdInputFiles, name);
         // No file of this name exists, so a successful open has to be scripted; otherwise the row
         // would fail on the open and say nothing about the length.
         w.errors[name] = 0;
       },
       kProcSort},
      {"unreadable input is left to the engine", [](CheckWorld& w) { w.errors[w.in1] = EACCES; }, kProcSort},
      {"variable COBOL to COBOL sequential",
       [](CheckWorld& w) {
         w.param.select(kIdInputFormat, {3});
         w.param.select(kIdOutputFormat, {2});
       },
       kProcSort},
      {"copy ignores no keys", [](CheckWorld& w) { w.param.set_text(kIdKeys, ""); }, kProcCopy},
      {"output preceded by blanks", [](CheckWorld& w) { w.param.set_text(kIdOutputFile, "  ,out"); }, kProcSort},
      {"case variant is another file",
       [](CheckWorld& w) { w.param.set_text(kIdOutputFile, w.dir.file("IN1.txt")); }, kProcMerge},
  };
  for (const Case& c : cases) {
    CheckWorld w;
    c.set(w);
    EXPECT_TRUE(w.check(c.kind)) << c.what << ": " << (w.messages.shown.empty() ? "" : w.messages.last().text);
  }
}

TEST(DefinitionCheck, SortAsksBeforeWritingOverItsInput) {
  for (MsgButton answer : {MsgButton::kYes, MsgButton::kNo}) {
    CheckWorld w;
    w.param.set_text(kIdOutputFile, w.in1);
    // The answer is queued before the check runs, since the question is asked inside it. Merge and
    // Copy refuse the same situation outright, without a question.
    w.messages.answers.push_back(answer);
    EXPECT_EQ(w.check(kProcSort), answer == MsgButton::kYes);
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.last().id, kMsgSameInputOutput);
    EXPECT_EQ(w.messages.last().params.at(0).text, w.in1);
    if (answer == MsgButton::kYes) {
      // A yes is recorded in the run's primary block along with the accepted definition; a no
      // counts as a refusal and sends the focus to the output name.
      EXPECT_EQ(w.area.drvo_prim.fileoprat, kFileOpOutputMayBeInput);
    } else {
      EXPECT_EQ(w.param.last_focus(), kIdOutputFile);
    }
  }
}

TEST(DefinitionCheck, SameFileByInodeOrResolvedFolder) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("a"), "x");
  // The folder must exist for "sub/../a" to resolve, and it is the target of the link made next.
  std::filesystem::create_directories(dir.file("sub"));
  std::filesystem::create_symlink(dir.file("sub"), dir.file("link"));
  EXPECT_TRUE(same_file(dir.file("a"), dir.file("sub/../a")));
  // With no file to compare, the folders are resolved and the last name is compared: link leads to
  // sub, and both paths end in "new". The last line shows that this comparison respects case.
  EXPECT_TRUE(same_file(dir.file("sub/new"), dir.file("link/new")));  // neither exists
  EXPECT_FALSE(same_file(dir.file("a"), dir.file("A")));
  EXPECT_FALSE(same_file(dir.file("sub/new"), dir.file("sub/New")));
}

// The main menu is a FakeView too, so tests can read which popups and commands the presenter has
// greyed. Runs and closes are counted instead of carried out.
struct FakeHost : ParamHost {
  FakeView menu;
  int runs = 0;
  bool run_ok = true;
  int closes = 0;
  View& main_menu() override { return menu; }
  bool create_run_dialog() override {
    ++runs;
    return run_ok;
  }
  void close_window() override { ++closes; }
  void focus_main() override {}
};

struct PresenterWorld {
  FakeView view;
  FakeHost host;
  GuiWorkArea area;
  ShellState shell;
  StatusPanes panes;
  ScriptedMessages messages;
  FakeFileDialogs files;
  FakeHelp help;
  FakeClock clock;
  // Declared last because it is built from the members above. Members are destroyed in reverse
  // order, so the fakes also outlive the presenter.
  ParamPresenter presenter{view, host, kProcSort, area, shell, panes, ParamServices{messages, files, help, clock}};
};

// A step is 10 when the previous scroll in the same direction was very recent, else 1. A gap of 10
// ms is fast and 20 ms is slow. 1995 to 2005 is also 10 ms but crosses into the next second, which
// makes it slow. Results stay between 1 and 32000: a fast step up from 31995 would give 32005 and
// stops at 32000, and a fast step down from 5 stops at 1.
TEST(ParamPresenter, RecordLengthScrollStepsByTenOnlyWhenFast) {
  struct Step {
    bool up;
    uint64_t at_ms;
    // The field is written anew before each step, so a row can change the text between two
    // scrolls, as the empty field does.
    const char* before;
    const char* after;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"first up is one", {{true, 1000, "5", "6"}}},
      {"fast up is ten", {{true, 1000, "5", "6"}, {true, 1010, "6", "16"}}},
      {"20 ms is slow", {{true, 1000, "5", "6"}, {true, 1020, "6", "7"}}},
      {"next second is slow", {{true, 1995, "5", "6"}, {true, 2005, "6", "7"}}},
      {"five below the top", {{true, 1000, "31994", "31995"}, {true, 1001, "31995", "32000"}}},
      {"at the top", {{true, 1000, "40000", "32000"}}},
      {"empty reads 0", {{true, 1000, "", "1"}, {false, 5000, "", "1"}}},
      {"down from 1 stays", {{false, 1000, "1", "1"}}},
      {"down above the top", {{false, 1000, "32001", "32000"}}},
      {"fast down to 1", {{false, 1000, "6", "5"}, {false, 1005, "5", "1"}}},
      {"fast down by ten", {{false, 1000, "40", "39"}, {false, 1005, "39", "29"}}},
      {"directions kept apart", {{true, 1000, "5", "6"}, {false, 1005, "6", "5"}}},
      {"non-numeric reads 0", {{true, 1000, "1x", "1"}}},
  };
  for (const Case& c : cases) {
    // A new presenter for each case, so no scroll time is carried over and the first step is a
    // slow one.
    PresenterWorld w;
    for (const Step& s : c.steps) {
      w.view.set_text(kIdRecordLength, s.before);
      // The time has to be set before on_scroll, which reads the clock to judge the gap.
      w.clock.now = s.at_ms;
      w.presenter.on_scroll(s.up);
      EXPECT_EQ(w.view.text(kIdRecordLength), s.after) << c.what;
    }
  }
}

// An empty or blank field is accepted and gives 0, which lets a dialog open before a length is
// typed, whereas OK refuses an empty one. Leading blanks are skipped, but "120 " with a trailing
// blank is a specification error here.
TEST(ParamPresenter, RecordLengthBeforeADialog) {
  struct Case {
    const char* text;
    bool ok;
    int length;
    int message;
  } cases[] = {
      {"", true, 0, 0},       {"   ", true, 0, 0},    {"120", true, 120, 0},
      {"120 ", false, 0, kMsgSpecError}, {"0", false, 0, kMsgRecordLengthRange},
      {"32001", false, 0, kMsgRecordLengthRange}, {"  32000", true, 32000, 0},
  };
  for (const Case& c : cases) {
    PresenterWorld w;
    w.view.set_text(kIdRecordLength, c.text);
    // Starts at -1 so that a result of 0 shows that the call wrote it.
    int length = -1;
    EXPECT_EQ(w.presenter.check_record_length(&length), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(length, c.length) << c.text;
    }
    if (c.message) {
      ASSERT_EQ(w.messages.shown.size(), 1u) << c.text;
      EXPECT_EQ(w.messages.last().id, c.message) << c.text;
    }
  }
}

TEST(ParamPresenter, DialogHooksRunWithTheirBookkeeping) {
  PresenterWorld w;
  // Without a hook: message 500 naming the dialog, File popup enabled again.
  w.presenter.on_command(kCmdRecordSelection);
  ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgNotCalled});
  EXPECT_EQ(w.messages.last().params.at(0).id, kStrRecord);
  EXPECT_TRUE(w.host.menu.is_enabled(kPopupFile));

  int calls = 0;
  ParamDialogs dialogs;
  // The hook captures calls by reference and runs inside on_command, so its checks see the state
  // while the dialog is open: the shell is busy, and the record length and input format have
  // already been read from the window.
  dialogs[kCmdRecordSelection] = [&](ParamDialogContext& c) {
    ++calls;
    EXPECT_TRUE(c.shell.dialog_busy);
    EXPECT_EQ(c.record_length, 80);
    EXPECT_EQ(c.area.run_input_format_code, kFmtBinaryFix);
    EXPECT_EQ(c.input_name, "my in");
    EXPECT_EQ(c.input_format_code, kFmtBinaryFix);
    EXPECT_FALSE(c.input_is_text);
    c.area.current.selection_block = EngineBlock{};
    return 1;
  };
  PresenterWorld v;
  ParamPresenter p(v.view, v.host, kProcSort, v.area, v.shell, v.panes, ParamServices{v.messages, v.files, v.help, v.clock},
                   dialogs);
  v.host.menu.set_checked(kCmdStatusBar, true);
  v.view.set_text(kIdRecordLength, "80");
  v.view.set_text(kIdInputFormat, "Binary(Fix)");
  v.view.select(kIdInputFormat, {1});
  // The leading comma is skipped, the quotes are taken off and the second name is ignored, so the
  // hook receives "my in".
  v.view.set_text(kIdInputFiles, ", \"my in\" other");
  p.on_command(kCmdRecordSelection);
  EXPECT_EQ(calls, 1);
  // The busy flag is set just for the duration of the hook; left on, it would still mark a dialog
  // as open after it returned.
  EXPECT_FALSE(v.shell.dialog_busy);
  EXPECT_EQ(v.panes.param_pane(0).text, kPaneRecordSelect);
  EXPECT_EQ(v.view.last_focus(), kIdParamOk);

  // A bad input format text or a bad record length stops before the dialog.
  v.view.set_text(kIdInputFormat, "Nonsense");
  // List entry 1 is still selected, yet the command is refused: the text of the format field
  // decides, not the selection.
  p.on_command(kCmdRecordSelection);
  // The format is put right again so that the trailing blank in the length is the sole fault in
  // the second attempt.
  v.view.set_text(kIdInputFormat, "Binary(Fix)");
  v.view.set_text(kIdRecordLength, "120 ");
  p.on_command(kCmdRecordSelection);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(v.messages.ids(), (std::vector<int>{kMsgSpecError, kMsgSpecError}));
  EXPECT_TRUE(v.host.menu.is_enabled(kPopupFile));
}

TEST(ParamPresenter, CopyHidesKeysAndSummation) {
  PresenterWorld w;
  ParamPresenter p(w.view, w.host, kProcCopy, w.area, w.shell, w.panes,
                   ParamServices{w.messages, w.files, w.help, w.clock});
  p.on_create();
  p.on_setup();
  // The int{} casts give the braced list a single element type, which the range loop needs when
  // the ids come from different enumerations.
  for (int id : {int{kIdKeyLabel}, int{kIdKeys}, int{kIdViewKeys}, int{kCmdRecordSummation}}) EXPECT_FALSE(w.view.at(id).shown) << id;
  EXPECT_EQ(w.view.list_items(kIdInputFormat).size(), kInputFormatCount);
  // Setup selects the first output format by itself, so the list does not start without a choice.
  EXPECT_EQ(w.view.selected(kIdOutputFormat), std::vector<int>{0});
  EXPECT_FALSE(w.host.menu.is_enabled(kPopupProcess));
  p.on_close();
  EXPECT_TRUE(w.host.menu.is_enabled(kPopupProcess));
}

// While the window exists no second one can be opened: the Process popup
// and its three commands are greyed (their accelerators and tool-bar
// buttons with them) until it closes.
TEST(ParamPresenter, ProcessCommandsAreGreyedWhileTheWindowExists) {
  PresenterWorld w;
  // on_create alone greys the commands, before on_setup has run; on_close has to enable the same
  // four again.
  w.presenter.on_create();
  for (int id : {int{kPopupProcess}, int{kCmdSort}, int{kCmdMerge}, int{kCmdCopy}}) {
    EXPECT_FALSE(w.host.menu.is_enabled(id)) << id;
  }
  w.presenter.on_close();
  for (int id : {int{kPopupProcess}, int{kCmdSort}, int{kCmdMerge}, int{kCmdCopy}}) {
    EXPECT_TRUE(w.host.menu.is_enabled(id)) << id;
  }
}

// The View... dialogs offer the filters of string 34 and ask only that the
// folder exists: an output name not yet made is taken.
TEST(ParamPresenter, ViewDialogsOfferTheFiltersAndTakeNewNames) {
  for (int button : {int{kIdViewInput}, int{kIdViewOutput}}) {
    PresenterWorld w;
    // The scripted path lies in a folder the test does not create; the presenter puts the chosen
    // name into the field as it is returned.
    w.files.answers.push_back("/new/out.txt");
    w.presenter.on_command(button);
    ASSERT_EQ(w.files.requests.size(), 1u) << button;
    const FileDialogRequest& r = w.files.requests[0];
    EXPECT_EQ(r.title, button == kIdViewInput ? "Input File" : "Output File");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].label, "All files (*.*)");
    EXPECT_EQ(r.filters[0].patterns, "*");
    EXPECT_EQ(r.filters[1].label, "WORD (*.DOC;*.TXT)");
    // The index counts from 0, so "All files" is preselected.
    EXPECT_EQ(r.filter_index, 0);
    EXPECT_TRUE(r.path_must_exist);
    EXPECT_FALSE(r.file_must_exist);
    EXPECT_EQ(w.view.text(button == kIdViewInput ? kIdInputFiles : kIdOutputFile), "/new/out.txt");
  }
}

// In Japanese the format lists show their entries translated; the checks
// find the table entry by what the list shows.
TEST(ParamPresenter, TranslatedFormatListsKeepTheirEntries) {
  // The language has to be set before the presenter fills its lists, since the translated names
  // are stored in them as text.
  testenv::ScopedEnv lang("LC_ALL", "ja_JP.UTF-8");
  int calls = 0;
  ParamDialogs dialogs;
  dialogs[kCmdRecordSelection] = [&](ParamDialogContext& c) {
    ++calls;
    EXPECT_EQ(c.area.run_input_format_code, kFmtCobolSeqVar);
    return 1;
  };
  PresenterWorld w;
  ParamPresenter p(w.view, w.host, kProcSort, w.area, w.shell, w.panes,
                   ParamServices{w.messages, w.files, w.help, w.clock}, dialogs);
  p.on_create();
  p.on_setup();
  const std::vector<std::string> in = w.view.list_items(kIdInputFormat);
  ASSERT_EQ(in.size(), kInputFormatCount);
  EXPECT_EQ(in[0], "テキスト");
  EXPECT_EQ(in[3], "COBOL順編成(可変長)");
  EXPECT_EQ(w.view.list_items(kIdOutputFormat).at(kOutputIndexedEntry), "COBOL索引編成");
  // Entry 3 shows its Japanese name, and the hook still has to see kFmtCobolSeqVar. Looking that
  // text up among the untranslated table names would find nothing and end in a message instead.
  w.view.select(kIdInputFormat, {3});
  p.on_command(kCmdRecordSelection);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(w.messages.shown.empty());
}

TEST(ParamPresenter, DropsAppendInputsAndReplaceTheOutput) {
  PresenterWorld w;
  // Names are joined with blanks, so one that contains a blank is put in quotes; without them "/my
  // b" would later be read as two inputs.
  w.presenter.on_drop(kIdInputFiles, {"/a", "/my b", "/c"});
  EXPECT_EQ(w.view.text(kIdInputFiles), "/a \"/my b\" /c");
  w.view.set_text(kIdOutputFile, "old");
  // The output takes a single name: the first dropped one replaces "old", and "/z" is ignored.
  w.presenter.on_drop(kIdOutputFile, {"/x y", "/z"});
  EXPECT_EQ(w.view.text(kIdOutputFile), "\"/x y\"");
  // A drop on neither of the two file fields changes nothing.
  w.presenter.on_drop(0, {"/q"});
  EXPECT_EQ(w.view.text(kIdInputFiles), "/a \"/my b\" /c");
}

}  // namespace
}  // namespace test_param_check
