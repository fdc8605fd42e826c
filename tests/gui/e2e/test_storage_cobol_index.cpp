// An indexed output with sub keys, defined in the index dialog (its real
// presenter) and saved by the front end's own saver, run by the real
// `dravo -P`; the same definition from option letters writes the same
// indexed file, both read back through the plug-in in each key's order.
// The storage file opens again with the same index description the dialog
// built, and saves anew byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "gui/cobolindex/index_dialog.h"
#include "gui/cobolindex/index_keys.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/status_panes.h"
#include "gui/profile/options.h"
#include "gui/storage/storage_file.h"
#include "support/gui_fakes.h"

namespace test_storage_cobol_index {
namespace {

using e2e::RunResult;
using e2e::Workspace;

class NoMove : public MoveDialogRunner {
 public:
  bool run(int, int, int*) override { return false; }
};

void fill_format_lists(FakeView& param) {
  std::vector<std::string> in, out;
  for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
  for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
  param.set_list(kIdInputFormat, in);
  param.set_list(kIdOutputFormat, out);
}

int row_of(const FileFormatEntry* table, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i) {
    if (std::string(table[i].name) == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << name;
  return -1;
}

// Fixed records of 60 bytes: a unique 10-digit number at 0, a unique
// 5-letter code at 20, and at 30-31 and 40-42 values many records share.
std::string records(int n) {
  std::string out;
  unsigned state = 7;
  for (int i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    std::string rec(60, '.');
    char number[16];
    std::snprintf(number, sizeof number, "%010d", (i * 7919) % n * 1000 + 17);  // a permutation of 0..n-1
    rec.replace(0, 10, number);
    std::string code(5, 'a');
    for (int k = 0, v = (i * 7919) % 100000; k < 5; ++k, v /= 10) code[static_cast<size_t>(4 - k)] = 'a' + v % 10;
    rec.replace(20, 5, code);
    rec.replace(30, 2, std::to_string(10 + (state >> 9) % 5));
    rec.replace(40, 3, std::to_string(100 + (state >> 13) % 3));
    out += rec;
  }
  return out;
}

TEST(StorageCobolIndex, SubKeysFromTheDialogRunThroughDravoP) {
  Workspace ws;
  ws.write("in.dat", records(300));

  // The index dialog's OK fills the work area.
  auto area = std::make_unique<GuiWorkArea>();
  FakeView dialog;
  ScriptedMessages messages;
  FakeHelp help;
  NoMove no_move;
  IndexDialogPresenter index(dialog, messages, help, *area, no_move);
  index.on_init();
  dialog.set_text(kIdMainKey, "(0,10)");
  dialog.set_list(kIdSubKeyList, {"(20,5)", "D(30,2/40,3)"});
  dialog.set_checked(kIdRecordCompress, false);
  index.on_ok();
  ASSERT_EQ(dialog.close_calls, std::vector<int>{1});
  const std::vector<unsigned char> built = area->current.index_block->entries;

  // Saved as the parameter window holds the definition.
  FakeView param, menu;
  fill_format_lists(param);
  param.set_text(kIdInputFiles, "in.dat");
  param.set_text(kIdOutputFile, "stored.idx");
  param.set_text(kIdKeys, "0.10asc");
  param.select(kIdInputFormat, {row_of(kInputFormats, kInputFormatCount, "Binary(Fix)")});
  param.select(kIdOutputFormat, {row_of(kOutputFormats, kOutputFormatCount, "COBOL Indexed")});
  param.set_text(kIdRecordLength, "60");
  menu.set_checked(kCmdSaveStatus, true);
  area->environment_block = EnvironmentBlock{};
  area->record_definition = RecordDefinition{kFieldFormFixed, "", 0};
  area->key_option_block = KeyOptionBlock{};
  {
    ProfileWriter w(ws.path("stored.ini"));
    ASSERT_EQ(save_storage_file(StorageSave{w, kProcSort, &param, menu, *area, messages}), 1);
    save_options(w, *area);
    ASSERT_TRUE(w.commit());
  }
  EXPECT_TRUE(messages.shown.empty());
  const std::string stored = ws.read("stored.ini");
  EXPECT_NE(stored.find("QuellanIdx=(0,10) (20,5) D(30,2/40,3)\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("QuellanCompress=Yes\nQuellanRecordCompress=No\n"), std::string::npos) << stored;

  // Opened again: the same description, and the same bytes saved anew.
  {
    auto again = std::make_unique<GuiWorkArea>();
    FakeView param2;
    StatusPanes panes;
    ScriptedMessages messages2;
    fill_format_lists(param2);
    ASSERT_TRUE(load_options(ws.path("stored.ini"), *again, menu, panes, true, messages2));
    load_storage_file(StorageLoad{ws.path("stored.ini"), kProcSort, param2, *again, panes, true, messages2,
                                  default_block_loaders()});
    EXPECT_TRUE(messages2.shown.empty());
    ASSERT_TRUE(again->current.index_block);
    EXPECT_EQ(again->current.index_block->entries, built);
    ProfileWriter w(ws.path("again.ini"));
    ASSERT_EQ(save_storage_file(StorageSave{w, kProcSort, &param2, menu, *again, messages2}), 1);
    save_options(w, *again);
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(ws.read("again.ini"), stored);
  }

  RunResult run = ws.run("dravo", {"-P", "stored.ini"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err << stored;
  RunResult direct = ws.run("dravo", {"-s", "-Z", "f", "-z", "60", "-0.10asc", "-F", "cobidx,dos", "-X",
                                      "0.10ascne,20.5ascne,30.2ascd,40.3ascde", "-I", "c", "-o", "direct.idx", "in.dat"});
  ASSERT_EQ(direct.exit_code, 0) << direct.out << direct.err;

  // Both files read back alike: in primary-key order, the input sorted.
  for (const char* idx : {"stored.idx", "direct.idx"}) {
    SCOPED_TRACE(idx);
    const std::string back = std::string(idx) + ".dat";
    RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "60", "-F", "dos,cobidx", "-o", back, idx});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  EXPECT_EQ(ws.read("stored.idx.dat"), ws.read("direct.idx.dat"));
  RunResult sorted = ws.run("dravo", {"-s", "-Z", "f", "-z", "60", "-0.10asc", "-o", "sorted.dat", "in.dat"});
  ASSERT_EQ(sorted.exit_code, 0);
  EXPECT_EQ(ws.read("stored.idx.dat"), ws.read("sorted.dat"));
}

}  // namespace
}  // namespace test_storage_cobol_index
