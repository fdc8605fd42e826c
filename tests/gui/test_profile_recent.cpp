// The recent-name lists of the parameter window in the history file.
#include <gtest/gtest.h>

#include "gui/ids/param_ids.h"
#include "gui/profile/recent_lists.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_profile_recent {
namespace {

using List = std::vector<std::string>;

// Moves the recent-name lists between a fake parameter window and the history file, in both
// directions. The process kind picks the section: 1 is Sort, 2 is Merge and 3 is Copy, which has
// no key list. Loading fills five entries, with "" for a missing index; saving puts the typed
// texts on top, updates the window's lists and hands the entries to a ProfileWriter, which must be
// committed before the file is read back.
TEST(RecentLists, LoadFillsFiveEntriesPerList) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("h.ini"), "[Sort]\nInputfile0=/\"a b\" c\nInputfile2=/data/x\nKey0=1.8asc\n"
                                         "[Copy]\nKey0=never\nOutputfile1=o\n");
  FakeView param;
  load_recent_lists(param, 1, dir.file("h.ini"));
  EXPECT_EQ(param.list_items(kIdInputFiles), (List{"\"a b\" c", "", "/data/x", "", ""}));
  EXPECT_EQ(param.list_items(kIdOutputFile), (List{"", "", "", "", ""}));
  EXPECT_EQ(param.list_items(kIdKeys), (List{"1.8asc", "", "", "", ""}));

  FakeView copy;
  load_recent_lists(copy, 3, dir.file("h.ini"));
  EXPECT_EQ(copy.list_items(kIdOutputFile), (List{"", "o", "", "", ""}));
  EXPECT_TRUE(copy.list_items(kIdKeys).empty());
}

TEST(RecentLists, SaveMovesARepeatedEntryToTheTopIgnoringCase) {
  testenv::TempDir dir;
  FakeView param;
  param.set_list(kIdInputFiles, {"/a", "/B", "/c", "/d", "/e"});
  param.set_list(kIdOutputFile, {"/o1", "/o2"});
  param.set_list(kIdKeys, {"1.8ASC", "2.2asc", "", "", ""});
  // "/b" matches "/B" at index 1, so that entry goes, the typed spelling is put on top and the
  // list stays at five.
  param.set_text(kIdInputFiles, "/b");
  param.set_text(kIdOutputFile, "\"x y\"");
  param.set_text(kIdKeys, "1.8asc");
  ProfileWriter w(dir.file("h.ini"));
  save_recent_lists(param, 2, w);
  EXPECT_EQ(param.list_items(kIdInputFiles), (List{"/b", "/a", "/c", "/d", "/e"}));
  EXPECT_EQ(param.list_items(kIdOutputFile), (List{"\"x y\"", "/o1", "/o2"}));
  EXPECT_EQ(param.list_items(kIdKeys), (List{"1.8asc", "2.2asc", "", "", ""}));
  EXPECT_EQ(param.selected(kIdKeys), std::vector<int>{0});
  // Just the entries present are written, three for the output files. File names that start with a
  // quote get the leading slash.
  EXPECT_EQ(w.trace(), (List{"Merge/Inputfile0=/b", "Merge/Inputfile1=/a", "Merge/Inputfile2=/c",
                             "Merge/Inputfile3=/d", "Merge/Inputfile4=/e", "Merge/Outputfile0=/\"x y\"",
                             "Merge/Outputfile1=/o1", "Merge/Outputfile2=/o2", "Merge/Key0=1.8asc",
                             "Merge/Key1=2.2asc", "Merge/Key2=", "Merge/Key3=", "Merge/Key4="}));
  ASSERT_TRUE(w.commit());

  // Read back, the lists are what was saved.
  FakeView again;
  load_recent_lists(again, 2, dir.file("h.ini"));
  EXPECT_EQ(again.list_items(kIdOutputFile), (List{"\"x y\"", "/o1", "/o2", "", ""}));
}

TEST(RecentLists, BlankKeyTextLeavesTheKeyListAlone) {
  testenv::TempDir dir;
  FakeView param;
  param.set_list(kIdKeys, {"1.8asc"});
  // Blanks count as no key, so neither the list nor the file may gain an entry.
  param.set_text(kIdKeys, "   ");
  param.set_text(kIdInputFiles, "/in");
  ProfileWriter w(dir.file("h.ini"));
  save_recent_lists(param, 1, w);
  EXPECT_EQ(param.list_items(kIdKeys), (List{"1.8asc"}));
  for (const std::string& put : w.trace()) EXPECT_EQ(put.find("/Key"), std::string::npos) << put;
  // Copy has no key list at all.
  FakeView copy;
  // A key text is set on purpose: for kind 3 it must be ignored.
  copy.set_text(kIdKeys, "1.2asc");
  ProfileWriter c(dir.file("c.ini"));
  save_recent_lists(copy, 3, c);
  EXPECT_TRUE(copy.list_items(kIdKeys).empty());
}

}  // namespace
}  // namespace test_profile_recent
