// Loading a definition from a storage file into the parameter window and
// the work area, and saving it back: formats, file-name rule, the record
// operations and index keys, Copy's missing keys, the write order, and a
// save-open-save round trip that keeps every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/shown_names.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_storage_file {
namespace {

// Joins a real work area and real status panes with fake views of the parameter window and the
// main menu. State stays between calls, so a test can load twice, or save and load again, and see
// what the earlier step left behind.
struct StorageEnv {
  testenv::TempDir dir;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView param;
  FakeView menu;
  StatusPanes panes;
  ScriptedMessages messages;

  StorageEnv() {
    // The parameter window's lists hold the format names, as it makes them.
    std::vector<std::string> in, out;
    // Loading selects a format by its row in these lists, so they must be filled first. The row
    // numbers in the tests are indexes into kInputFormats and kOutputFormats.
    for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
    for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
    param.set_list(kIdInputFormat, in);
    param.set_list(kIdOutputFormat, out);
    // These two checks give SaveAtEnd=Yes and Resume=Yes in the saves below. Iconic is left
    // unchecked and gives Iconic=No.
    menu.set_checked(kCmdSaveStatus, true);
    menu.set_checked(kCmdNonInitialize, true);
  }

  void load(int kind, const std::string& contents) {
    testenv::write_file(dir.file("s.ini"), contents);
    load_file(kind, dir.file("s.ini"));
  }
  // Reads the file as it stands, which lets a test load what save() has just written. load() would
  // overwrite s.ini with new contents first.
  void load_file(int kind, const std::string& path) {
    load_storage_file(
        StorageLoad{path, kind, param, *area, panes, true, messages, default_block_loaders()});
  }
  // Saves through a writer and returns its puts in order, each as "section/key=value". With
  // with_param false the save gets a null parameter window.
  std::vector<std::string> save(int kind, bool with_param = true, const std::string& name = "out.ini") {
    ProfileWriter w(dir.file(name));
    int r = save_storage_file(StorageSave{w, kind, with_param ? &param : nullptr, menu, *area, messages});
    std::vector<std::string> trace = w.trace();
    // save_storage_file only puts values into the writer; the caller has to commit them to the
    // file.
    EXPECT_TRUE(w.commit());
    // The mark makes the return value part of the comparison: a list expected without "<0>" also
    // requires a nonzero result.
    if (r == 0) trace.insert(trace.begin(), "<0>");
    return trace;
  }
};

// A slash in front of a leading quote belongs to the file form and is dropped on loading: /"a b" c
// becomes "a b" c. The slash of /data/out.txt is part of the path and stays.
TEST(StorageFile, LoadsTheParameterWindowTexts) {
  StorageEnv env;
  env.load(1,
           "[Sort]\nInputFiles=/\"a b\" c\nOutputFile=/data/out.txt\nKeys=1.8asc\n"
           "InputFileFormat=QuellanFix\nOutputFileFormat=QuellanIdx\nRecordLength=80\n");
  EXPECT_EQ(env.param.text(kIdInputFiles), "\"a b\" c");
  EXPECT_EQ(env.param.text(kIdOutputFile), "/data/out.txt");
  EXPECT_EQ(env.param.text(kIdKeys), "1.8asc");
  EXPECT_EQ(env.param.selected(kIdInputFormat), std::vector<int>{2});
  EXPECT_EQ(env.param.text(kIdInputFormat), "COBOL Sequential(Fix)");
  EXPECT_EQ(env.param.selected(kIdOutputFormat), std::vector<int>{3});
  // Output row 3 is the indexed format, the only one in these tests that enables the index button.
  EXPECT_TRUE(env.param.is_enabled(kPopupParamIndex));
  EXPECT_EQ(env.param.text(kIdRecordLength), "80");
  EXPECT_TRUE(env.messages.shown.empty());
}

// Several names in a file may lead to one row: QuellanSeqVar and QuellanVar are both input row 3,
// and QuellanSeq, QuellanVar and QuellanFix are all output row 2. Letter case counts, so "text" is
// refused, and so is the shown name "COBOL Indexed", because a file must hold the stored name.
TEST(StorageFile, FormatNames) {
  struct Case {
    const char* in;
    const char* out;
    int in_row;   // -1: message 423 for the input
    int out_row;  // -1: message 423 for the output
  };
  const Case cases[] = {
      {"Text", "Text", 0, 0},
      {"Binary", "Binary", 1, 1},
      {"QuellanSeqVar", "QuellanSeq", 3, 2},
      {"QuellanVar", "QuellanVar", 3, 2},
      {"QuellanRelVar", "QuellanRel", 7, 4},
      {"text", "QuellanIdx", -1, 3},
      {"", "QuellanFix", -1, 2},
      {"QuellanIdxFix", "COBOL Indexed", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " / " + c.out);
    StorageEnv env;
    env.load(2, std::string("[Merge]\nInputFileFormat=") + c.in + "\nOutputFileFormat=" + c.out + "\n");
    // Input and output are judged separately, with one message for each refused format. In the row
    // "text" / "QuellanIdx" the input is refused, yet the output is still selected and its index
    // button enabled.
    std::vector<int> expected_ids;
    if (c.in_row < 0) {
      EXPECT_TRUE(env.param.selected(kIdInputFormat).empty());
      expected_ids.push_back(kMsgSpecError);
    } else {
      EXPECT_EQ(env.param.selected(kIdInputFormat), std::vector<int>{c.in_row});
    }
    if (c.out_row < 0) {
      EXPECT_TRUE(env.param.selected(kIdOutputFormat).empty());
      expected_ids.push_back(kMsgSpecError);
    } else {
      EXPECT_EQ(env.param.selected(kIdOutputFormat), std::vector<int>{c.out_row});
    }
    EXPECT_EQ(env.param.is_enabled(kPopupParamIndex), c.out_row == 3);
    EXPECT_EQ(env.messages.ids(), expected_ids);
    if (c.in_row < 0) {
      EXPECT_EQ(env.messages.shown.front().text, "There is an error in the Input File Format specification.");
      // The first focus call must go to the list that the message is about.
      EXPECT_EQ(env.param.focus_calls.front(), kIdInputFormat);
    }
  }
}

// Items are separated by blanks, but blanks inside single quotes belong to the item. Thus '
// x'.3asc stays one item with both its blanks and the part after the closing quote.
TEST(StorageFile, RecordOperationsSplitIntoItems) {
  StorageEnv env;
  env.load(1,
           "[Sort]\nSelect=1.2asc.eq.'a b' 5.1asc.eq.x41\nSelectCond=OR\nReconstruct=1.4 '  x'.3asc 9.2\n"
           "Sum=10.4pdl 20.4fbi\nQuellanIdx=(0,4) D(4,2/8,2)\nQuellanCompress=No\n");
  const Definition& d = env.area->current;
  ASSERT_TRUE(d.selection_text && d.selection_block);
  EXPECT_EQ(d.selection_text->items, (std::vector<std::string>{"1.2asc.eq.'a b'", "5.1asc.eq.x41"}));
  EXPECT_EQ(*d.select_cond_text, "OR");
  ASSERT_TRUE(d.recon_text);
  EXPECT_EQ(d.recon_text->items, (std::vector<std::string>{"1.4", "'  x'.3asc", "9.2"}));
  ASSERT_TRUE(d.sum_text);
  EXPECT_EQ(d.sum_text->items, (std::vector<std::string>{"10.4pdl", "20.4fbi"}));
  // The block has to hold as many entries as the text has items, here 10.4pdl and 20.4fbi.
  EXPECT_EQ(d.sum_block->count, 2u);
  ASSERT_TRUE(d.index_text && d.index_block);
  EXPECT_EQ(d.index_text->items, (std::vector<std::string>{"(0,4)", "D(4,2/8,2)"}));
  // QuellanCompress=No removes the key flag. QuellanRecordCompress is absent and counts as Yes, so
  // only the record flag remains.
  EXPECT_EQ(d.index_compress_flags, kIndexCompressRecords);
  EXPECT_EQ(env.panes.painted_text(kParamStatusBar, 0), "Record Select");
  EXPECT_EQ(env.panes.painted_text(kParamStatusBar, 1), "Record Reconst");
  EXPECT_EQ(env.panes.painted_text(kParamStatusBar, 2), "Record Sum");

  // A quoted run that never closes runs to the end.
  EXPECT_EQ(split_quoted("a 'b c"), (std::vector<std::string>{"a", "'b c"}));
  // Splitting at blanks keeps empty items, here the one before the leading blank, whereas a run of
  // blanks is not treated as one separator.
  EXPECT_EQ(split_blanks(" x"), (std::vector<std::string>{"", "x"}));
}

TEST(StorageFile, EmptyOperationsClearWhatWasThere) {
  StorageEnv env;
  env.load(1, "[Sort]\nSelect=1.1asc.eq.x41\nSum=1.2pdl\nQuellanIdx=(0,4)\nSelectCond=AND\n");
  // The second load goes into the same work area. Missing keys must remove the text, the block and
  // the pane text of the first definition, or parts of it would be saved with the new one.
  env.load(1, "[Sort]\n");
  const Definition& d = env.area->current;
  EXPECT_FALSE(d.selection_text || d.selection_block || d.sum_text || d.sum_block || d.index_text ||
               d.index_block || d.select_cond_text);
  // A missing compress key otherwise counts as Yes, but without an index specification the flags
  // are 0.
  EXPECT_EQ(d.index_compress_flags, 0);
  EXPECT_EQ(env.panes.painted_text(kParamStatusBar, 0), "");
}

TEST(StorageFile, RefusedIndexEndsTheLoad) {
  StorageEnv env;
  testenv::write_file(env.dir.file("s.ini"), "[Sort]\nQuellanIdx=(0,4)\n");
  BlockLoaders loaders = default_block_loaders();
  // Only the index loader is replaced, so every other step runs as usual. load_file passes the
  // default loaders, which is why the load is called directly here.
  loaders.index = [](GuiWorkArea&, Messages&) { return false; };
  load_storage_file(StorageLoad{env.dir.file("s.ini"), 1, env.param, *env.area, env.panes, true, env.messages,
                                loaders});
  // A refusal must leave neither the text nor the block; the two are kept or dropped together.
  EXPECT_FALSE(env.area->current.index_text);
  EXPECT_FALSE(env.area->current.index_block);
}

TEST(StorageFile, RefusedSummationsLoadWithoutOne) {
  // More items than a block may hold: 445; an item that is not
  // position.length type (an empty one, no point, no known type): 537.
  std::string many;
  // Joins 5462 items with single blanks, so it is the number of items that is refused and not an
  // empty item between them.
  for (int i = 0; i < 5462; ++i) many += (i ? " " : "") + std::string("1.2pdl");
  struct Row {
    std::string sum;
    int message;
  };
  // In "1.2pdl  3.4zdl" the two blanks enclose an empty item, and that alone makes the summation
  // invalid.
  for (const Row& r : std::vector<Row>{{many, kMsgMemoryNotAllocated},
                                       {"1.2xyz", kMsgFileContents},
                                       {"1.2pdl  3.4zdl", kMsgFileContents},
                                       {"12pdl", kMsgFileContents},
                                       {"1.2", kMsgFileContents}}) {
    // The first row's text is 38233 characters long, so the trace shows only its beginning.
    SCOPED_TRACE(r.sum.substr(0, 20));
    StorageEnv env;
    // Both formats are valid here, so that the summation's message is the only one the test can
    // see.
    testenv::write_file(env.dir.file("s.ini"), "[Sort]\nSum=" + r.sum + "\nInputFileFormat=Text\nOutputFileFormat=Text\n");
    env.load_file(1, env.dir.file("s.ini"));
    EXPECT_EQ(env.messages.ids(), std::vector<int>{r.message});
    EXPECT_FALSE(env.area->current.sum_text || env.area->current.sum_block);
    EXPECT_EQ(env.panes.painted_text(kParamStatusBar, 2), "");
  }
}

TEST(StorageFile, CopyNeverReadsNorWritesKeysOrSum) {
  StorageEnv env;
  // A marker that must survive the load: Copy may not even clear the key field.
  env.param.set_text(kIdKeys, "untouched");
  env.load(3, "[Copy]\nKeys=1.8asc\nSum=1.2pdl\nSelect=1.1asc.eq.x41\nSelectCond=OR\nReconstruct=1.4\n"
              "InputFileFormat=Text\nOutputFileFormat=Text\n");
  EXPECT_EQ(env.param.text(kIdKeys), "untouched");
  EXPECT_FALSE(env.area->current.sum_text);
  EXPECT_TRUE(env.area->current.selection_text);
  EXPECT_TRUE(env.area->current.recon_text);
  // The slash ties the search to the start of a key name, since a put reads "section/key=value".
  for (const std::string& put : env.save(3)) {
    EXPECT_EQ(put.find("/Keys="), std::string::npos) << put;
    EXPECT_EQ(put.find("/Sum="), std::string::npos) << put;
  }
}

// The state keys come first, then Proc, then the section of the process. Keys without a value are
// put empty instead of being left out, so an older value in the file does not stay behind.
TEST(StorageFile, SaveOrderAndValues) {
  StorageEnv env;
  env.param.set_text(kIdInputFiles, "\"a b\" c");
  env.param.set_text(kIdOutputFile, "/data/out");
  env.param.set_text(kIdKeys, "1.8asc");
  env.param.select(kIdInputFormat, {0});
  env.param.select(kIdOutputFormat, {1});
  env.param.set_text(kIdRecordLength, "80");
  // The empty middle item is kept on saving: joining the three items with one blank each leaves
  // two blanks between 10.4pdl and 20.4fbi.
  env.area->current.sum_text = SpecText{{"10.4pdl", "", "20.4fbi"}, 17};
  env.area->current.sum_block = EngineBlock{3, {}, {}};
  // This selection has no block either, which is why Select= is expected to be empty below.
  env.area->current.selection_text = SpecText{{"1.1asc=x41"}, 10};
  // A text without its block is not saved.
  env.area->current.recon_text = SpecText{{"1.4"}, 3};
  EXPECT_EQ(env.save(1), (std::vector<std::string>{
                             "Dravomat/SaveAtEnd=Yes", "Dravomat/Iconic=No", "Dravomat/Resume=Yes",
                             "Dravomat/Proc=Sort", "Sort/InputFiles=/\"a b\" c", "Sort/OutputFile=/data/out",
                             "Sort/Keys=1.8asc", "Sort/InputFileFormat=Text", "Sort/OutputFileFormat=Binary",
                             "Sort/RecordLength=80", "Sort/QuellanIdx=", "Sort/QuellanCompress=Yes",
                             "Sort/QuellanRecordCompress=Yes", "Sort/Select=", "Sort/SelectCond=",
                             "Sort/Reconstruct=", "Sort/Sum=10.4pdl  20.4fbi"}));
}

TEST(StorageFile, NameListsAreSavedAsNamesJoinedByOneBlank) {
  // Blanks, commas and tabs all separate names in the parameter window;
  // the file gets one blank between names and quotes around a name that
  // holds any of the three, which the command's reader (blanks only)
  // splits the same way.
  struct Case {
    const char* typed;
    const char* saved;
  };
  // A name keeps its quotes only if it needs them: "plain" loses them, an unclosed one gets its
  // closing quote, and "" stays as an empty name. In "a"b the second quote ends the name, giving
  // two names, while the quote inside ab"c is an ordinary character. A list starting with a quote
  // gets a slash in front, and every name that itself starts with /" gets one more slash.
  const Case cases[] = {
      {"a.txt, \"b c.txt\"", "a.txt \"b c.txt\""},
      {"a.txt, b c.txt", "a.txt b c.txt"},
      {"\"b c.txt\",a.txt", "/\"b c.txt\" a.txt"},
      {"x \"p\tq\" \"r,s\"", "x \"p\tq\" \"r,s\""},
      {"a,,b\t\tc  ,d", "a b c d"},
      {"\"a\"b", "a b"},
      {"\"plain\"", "plain"},
      {"\"never closed, at all", "/\"never closed, at all\""},
      {"/data/in.txt   /data/x", "/data/in.txt /data/x"},
      {"ab\"c d", "ab\"c d"},
      {"/\"odd x /\"y", "//\"odd x //\"y"},
      {"\"\" b", "/\"\" b"},
      {" , ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StorageEnv env;
    env.param.set_text(kIdInputFiles, c.typed);
    env.param.set_text(kIdOutputFile, c.typed);
    std::vector<std::string> t = env.save(2);
    // Both fields get the same text because the output name follows the same rule as the input
    // list.
    EXPECT_NE(std::find(t.begin(), t.end(), std::string("Merge/InputFiles=") + c.saved), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), std::string("Merge/OutputFile=") + c.saved), t.end());
    // Opened and saved again, the list stays as it is.
    env.load_file(2, env.dir.file("out.ini"));
    env.save(2, true, "again.ini");
    // Loading has to undo exactly what saving added. If the extra slash were not removed, each
    // round would add another one and the files would differ.
    EXPECT_EQ(testenv::read_file(env.dir.file("again.ini")), testenv::read_file(env.dir.file("out.ini")));
  }
}

TEST(StorageFile, IndexedOutputWritesItsKeysAfterTheDefaults) {
  StorageEnv env;
  // Selecting row 3 is what makes the save write the index keys from the work area.
  env.param.select(kIdOutputFormat, {3});
  env.area->current.index_text = SpecText{{"(0,4)", "D(4,2)"}, 13};
  env.area->current.index_block = EngineBlock{2, {}, {}};
  env.area->current.index_compress_flags = kIndexCompressKeys;
  std::vector<std::string> t = env.save(2);
  // The first ten puts are the three state keys, Proc, and the six parameter window keys from
  // InputFiles to RecordLength. The next six are the index keys, first with their defaults and
  // then with the real values.
  std::vector<std::string> index(t.begin() + 10, t.begin() + 16);
  EXPECT_EQ(index, (std::vector<std::string>{"Merge/QuellanIdx=", "Merge/QuellanCompress=Yes",
                                             "Merge/QuellanRecordCompress=Yes", "Merge/QuellanIdx=(0,4) D(4,2)",
                                             "Merge/QuellanCompress=Yes", "Merge/QuellanRecordCompress=No"}));
  std::string file = testenv::read_file(env.dir.file("out.ini"));
  // The file ends up with the later values, so the order of the puts matters: with the defaults
  // last, the index would be lost.
  EXPECT_NE(file.find("QuellanIdx=(0,4) D(4,2)\nQuellanCompress=Yes\nQuellanRecordCompress=No\n"),
            std::string::npos)
      << file;
}

// In Japanese the lists show the formats translated: the file still gets
// the English names of the entries shown, and an output list showing COBOL
// Indexed in Japanese still writes its index keys. A file loads back into
// the same entries.
TEST(StorageFile, TranslatedListsSaveAndLoadTheEnglishNames) {
  // Has to be in force before the names are translated below, and stays so through the save and
  // the load.
  testenv::ScopedEnv lang("LC_ALL", "ja_JP.UTF-8");
  StorageEnv env;
  std::vector<std::string> in, out;
  for (const FileFormatEntry& e : kInputFormats) in.push_back(shown_format_name(e.name));
  for (const FileFormatEntry& e : kOutputFormats) out.push_back(shown_format_name(e.name));
  // Makes sure the translation really is active; with English names in the lists the test would
  // pass without proving anything.
  ASSERT_EQ(in[2], "COBOL順編成(固定長)");
  env.param.set_list(kIdInputFormat, in);
  env.param.set_list(kIdOutputFormat, out);
  env.param.select(kIdInputFormat, {2});
  env.param.select(kIdOutputFormat, {3});
  env.area->current.index_text = SpecText{{"(0,4)"}, 5};
  env.area->current.index_block = EngineBlock{1, {}, {}};
  std::vector<std::string> t = env.save(1);
  for (const char* line : {"Sort/InputFileFormat=QuellanSeqFix", "Sort/OutputFileFormat=QuellanIdx",
                           "Sort/QuellanIdx=(0,4)"}) {
    EXPECT_NE(std::find(t.begin(), t.end(), line), t.end()) << line;
  }
  // Both selections are cleared so that the rows found afterwards can only come from the load.
  env.param.select(kIdInputFormat, {});
  env.param.select(kIdOutputFormat, {});
  env.load_file(1, env.dir.file("out.ini"));
  EXPECT_EQ(env.param.selected(kIdInputFormat), std::vector<int>{2});
  EXPECT_EQ(env.param.text(kIdOutputFormat), "COBOL索引編成");
  EXPECT_TRUE(env.messages.shown.empty());
}

// Kind 0 means that no process is chosen. The save returns 0 and writes neither Proc nor a process
// section, but the state keys are still written.
TEST(StorageFile, WithoutAProcessOnlyTheStateKeys) {
  StorageEnv env;
  EXPECT_EQ(env.save(0), (std::vector<std::string>{"<0>", "Dravomat/SaveAtEnd=Yes", "Dravomat/Iconic=No",
                                                   "Dravomat/Resume=Yes"}));
}

TEST(StorageFile, WithoutAParameterWindowTheProcessCopyIsSaved) {
  StorageEnv env;
  // The definition is placed in the copy kept for Merge and not in the current one, so finding it
  // in the trace shows which of the two was saved.
  env.area->copy_of(2).selection_text = SpecText{{"1.1asc=x41"}, 10};
  env.area->copy_of(2).selection_block = EngineBlock{1, {}, {}};
  std::vector<std::string> t = env.save(2, false);
  // The missing window is reported, but the save goes on with what the work area holds.
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgLogicalError});
  EXPECT_NE(std::find(t.begin(), t.end(), "Merge/Select=1.1asc=x41"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "Merge/InputFiles="), t.end());
}

// Comments, empty lines and the [Other] section have to survive, and changed keys must keep their
// places. The text uses the forms that a save writes, such as QuellanSeqFix; with QuellanFix the
// bytes would differ although the meaning is the same.
TEST(StorageFile, SaveOpenSaveKeepsEveryByte) {
  StorageEnv env;
  const std::string original =
      "; my definition\n[Dravomat]\nSaveAtEnd=Yes\nIconic=No\nResume=Yes\nProc=Sort\n\n[Sort]\n"
      "InputFiles=/\"a b\" c\nOutputFile=/data/out\nKeys=1.8asc,10.2pdlr\nInputFileFormat=QuellanSeqFix\n"
      "OutputFileFormat=QuellanIdx\nRecordLength=80\nQuellanIdx=(0,4) D(4,2)\nQuellanCompress=No\n"
      "QuellanRecordCompress=Yes\nSelect=1.2asc.eq.'a b' 5.1asc.eq.x41\nSelectCond=(C1 & c2)\nReconstruct=1.4 '  x'.3asc\n"
      "Sum=10.4pdl 20.4fbi\n\n[Other]\nkept=1\n";
  testenv::write_file(env.dir.file("a.ini"), original);
  env.load_file(1, env.dir.file("a.ini"));
  env.save(1, true, "a.ini");
  EXPECT_EQ(testenv::read_file(env.dir.file("a.ini")), original);
}

// A list row has a single name for writing, whichever name it was loaded from. Both names lead to
// the same row, so the definition keeps its meaning while the file's text changes.
TEST(StorageFile, QuellanFixIsWrittenBackAsQuellanSeqFix) {
  StorageEnv env;
  env.load(1, "[Sort]\nInputFileFormat=QuellanFix\nOutputFileFormat=QuellanVar\n");
  std::vector<std::string> t = env.save(1);
  EXPECT_NE(std::find(t.begin(), t.end(), "Sort/InputFileFormat=QuellanSeqFix"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "Sort/OutputFileFormat=QuellanSeq"), t.end());
}

// The unknown name leaves no row selected, and the save writes an empty value instead of carrying
// "bogus" along.
TEST(StorageFile, UnknownFormatIsSavedEmpty) {
  StorageEnv env;
  env.load(1, "[Sort]\nInputFileFormat=bogus\nOutputFileFormat=Text\n");
  std::vector<std::string> t = env.save(1);
  EXPECT_NE(std::find(t.begin(), t.end(), "Sort/InputFileFormat="), t.end());
}

TEST(StorageFile, WriteProtectedFileIsRefusedWith204) {
  // The three errors are treated alike: no value is put, the result is 0 and the old contents
  // stay.
  for (const char* err : {"EACCES", "EROFS", "EIO"}) {
    SCOPED_TRACE(err);
    StorageEnv env;
    testenv::write_file(env.dir.file("ro.ini"), "[Sort]\nKeys=1\n");
    testenv::ScopedEnv fault("DVX_FAULT_INJECT", ("open:ro.ini:0:" + std::string(err)).c_str());
    ProfileWriter w(env.dir.file("ro.ini"));
    EXPECT_EQ(save_storage_file(StorageSave{w, 1, &env.param, env.menu, *env.area, env.messages}), 0);
    EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgCannotOutput});
    EXPECT_TRUE(w.trace().empty());
    EXPECT_EQ(testenv::read_file(env.dir.file("ro.ini")), "[Sort]\nKeys=1\n");
  }
}

// The save must write through the link. Putting a new file in the link's place would leave
// real.ini without the definition and turn the link into an ordinary file.
TEST(StorageFile, SaveKeepsModeAndLinkTarget) {
  StorageEnv env;
  testenv::write_file(env.dir.file("real.ini"), "[Other]\nx=1\n");
  chmod(env.dir.file("real.ini").c_str(), 0640);
  ASSERT_EQ(symlink(env.dir.file("real.ini").c_str(), env.dir.file("link.ini").c_str()), 0);
  env.save(1, true, "link.ini");
  struct stat st;
  // lstat looks at the link itself, while stat further down looks at the file behind it.
  ASSERT_EQ(lstat(env.dir.file("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(env.dir.file("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string real = testenv::read_file(env.dir.file("real.ini"));
  // rfind with position 0 tests for a prefix: the old section stays at the start, and the new ones
  // follow it.
  EXPECT_EQ(real.rfind("[Other]\nx=1\n", 0), 0u);
  EXPECT_NE(real.find("Proc=Sort"), std::string::npos);
}

}  // namespace
}  // namespace test_storage_file
