// The history file's location, the window placement keys, the process kind
// of a file and the "/" rule of file-name keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "gui/profile/history_file.h"
#include "platform/registry.h"
#include "support/testenv.h"

namespace test_profile_history {
namespace {

namespace fs = std::filesystem;

// Runs the history-file functions against a throwaway home folder and user registry store, then
// checks the returned paths, the stored values and the text of the files. The tests that locate
// the file build this environment before the first call, so the default folder falls under the
// temporary directory. The member dir comes first because the initialisers of home and user take
// their paths from it. The placement, process kind and file-name tests need no registry and work
// on a plain temporary directory.
struct HistoryEnv {
  testenv::TempDir dir;
  testenv::ScopedEnv home{"HOME", dir.path().c_str()};
  testenv::ScopedEnv data{"XDG_DATA_HOME", nullptr};
  testenv::ScopedEnv user{"DRAVONIX_HKCU", (dir.path() + "/store/user.ini").c_str()};

  // A failed read gives "<missing>", which cannot be mistaken for a value that is stored but
  // empty.
  std::string value(const char* name) {
    char buf[1024];
    size_t n = 0;
    if (reg_read_string(REG_USER, kUserProductKey, name, buf, sizeof buf, &n) != REG_OK) return "<missing>";
    return std::string(buf, n);
  }
};

TEST(HistoryFile, FirstStartCreatesFoldersFileAndBothValues) {
  HistoryEnv env;
  std::string path;
  ASSERT_TRUE(locate_history_file(&path));
  const std::string folder = env.dir.path() + "/.local/share/Dravomat/history";
  EXPECT_EQ(env.value(kHistoryDirValue), folder);
  const std::string name = env.value(kHistoryFileValue);
  EXPECT_EQ(path, folder + "/" + name);
  // Three characters for "Dmh" and four for ".tmp" leave at least one digit. The test must stop
  // here on a shorter name, since the size subtractions below are unsigned and would wrap.
  ASSERT_GE(name.size(), 8u);
  EXPECT_EQ(name.substr(0, 3), "Dmh");
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  // Leaves out the 3 + 4 fixed characters: an 11-character name has the 4 characters from index 3
  // checked.
  for (char c : name.substr(3, name.size() - 7)) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0u);

  // The next start finds the same file.
  std::string again;
  ASSERT_TRUE(locate_history_file(&again));
  EXPECT_EQ(again, path);
}

TEST(HistoryFile, DataHomeFromTheEnvironment) {
  HistoryEnv env;
  // Declared after env, so it is destroyed first and the environment's own setting is undone last.
  testenv::ScopedEnv data("XDG_DATA_HOME", (env.dir.path() + "/xdg").c_str());
  std::string path;
  ASSERT_TRUE(locate_history_file(&path));
  // rfind with start 0 can match at the very beginning or not at all, so this is a prefix test.
  EXPECT_EQ(path.rfind(env.dir.path() + "/xdg/Dravomat/history/Dmh", 0), 0u) << path;
}

// The folder "mine" is configured but not created here, so the stored name "old.ini" is replaced
// in the registry as well as in the returned path.
TEST(HistoryFile, MissingConfiguredFolderGetsANewFileEvenWithANameSet) {
  HistoryEnv env;
  const std::string folder = env.dir.path() + "/mine";
  reg_write_string(REG_USER, kUserProductKey, kHistoryDirValue, folder.c_str());
  reg_write_string(REG_USER, kUserProductKey, kHistoryFileValue, "old.ini");
  std::string path;
  ASSERT_TRUE(locate_history_file(&path));
  EXPECT_NE(path, folder + "/old.ini");
  EXPECT_EQ(path.rfind(folder + "/Dmh", 0), 0u);
  EXPECT_EQ(env.value(kHistoryFileValue), path.substr(folder.size() + 1));

  // An existing folder with a name set uses that name, file or not.
  reg_write_string(REG_USER, kUserProductKey, kHistoryFileValue, "kept.ini");
  // The first call left the folder in place, so the same configured folder now takes the other
  // branch.
  ASSERT_TRUE(locate_history_file(&path));
  EXPECT_EQ(path, folder + "/kept.ini");
}

TEST(HistoryFile, RefusedWhenNoFileCanBeMade) {
  HistoryEnv env;
  const std::string folder = env.dir.path() + "/locked";
  fs::create_directories(folder);
  reg_write_string(REG_USER, kUserProductKey, kHistoryDirValue, folder.c_str());
  // The folder exists and no file name is stored, so a new file has to be created, and the
  // injected EACCES makes that fail. Permission bits would not do, as they do not stop a run as
  // root.
  testenv::ScopedEnv fault("DVX_FAULT_INJECT", ("open:" + folder + "/:0:EACCES").c_str());
  std::string path;
  EXPECT_FALSE(locate_history_file(&path));
}

TEST(HistoryFile, WindowPlacementReadsPositionParts) {
  testenv::TempDir dir;
  struct Case {
    const char* file;
    const char* left;
    const char* top;
    const char* status;
    int left_value;
    int top_value;
  };
  // Without a comma the top part is empty, and text that is empty or not a number counts as 0. The
  // status, unlike the position parts, is cut: "IconicAndMore" comes back as its first 10
  // characters.
  const Case cases[] = {
      {"[Dravomat]\nPosition=120,45\nWindowStatus=Normal\n", "120", "45", "Normal", 120, 45},
      {"[Dravomat]\nPosition=120\n", "120", "", "", 120, 0},
      {"[Dravomat]\n", "", "", "", 0, 0},
      {"[Dravomat]\nPosition=-8,x7\n", "-8", "x7", "", -8, 0},
      // Parts longer than a window position are refused, not cut.
      {"[Dravomat]\nPosition=123456789012,5\n", "", "5", "", 0, 5},
      {"[Dravomat]\nPosition=1,99999999999999999999\nWindowStatus=IconicAndMore\n", "1", "", "IconicAndM", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testenv::write_file(dir.file("h.ini"), c.file);
    WindowPlacement p = read_window_placement(dir.file("h.ini"));
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(placement_value(p.left), c.left_value);
    EXPECT_EQ(placement_value(p.top), c.top_value);
  }
  // Numbers outside the int range stop at its ends. The minimum is written as a subtraction
  // because 2147483648 does not fit an int.
  EXPECT_EQ(placement_value("99999999999"), 2147483647);
  EXPECT_EQ(placement_value("-99999999999"), -2147483647 - 1);
}

TEST(HistoryFile, WindowPlacementWritesLeftAloneWhenTopIsEmpty) {
  testenv::TempDir dir;
  ProfileWriter w(dir.file("h.ini"));
  write_window_placement(w, WindowPlacement{"120", "45", "Iconic"});
  ASSERT_TRUE(w.commit());
  EXPECT_EQ(testenv::read_file(dir.file("h.ini")), "[Dravomat]\nPosition=120,45\nWindowStatus=Iconic\n");
  ProfileWriter w2(dir.file("h.ini"));
  // With an empty top no comma is written, and the earlier "120,45" is replaced as a whole.
  write_window_placement(w2, WindowPlacement{"7", "", "Normal"});
  ASSERT_TRUE(w2.commit());
  EXPECT_EQ(read_window_placement(dir.file("h.ini")).left, "7");
  EXPECT_EQ(profile_get(dir.file("h.ini"), "Dravomat", "Position", "?"), "7");
}

TEST(HistoryFile, ProcessKindOfAFile) {
  testenv::TempDir dir;
  struct Case {
    const char* contents;  // nullptr: no file
    int kind;
  };
  // The whole word must match, in any case: "MERGE" is 2 but "Sorts" is 0. A Proc key in another
  // section does not count.
  const Case cases[] = {
      {"[Dravomat]\nProc=Sort\n", 1}, {"[dravomat]\nproc=sort\n", 1}, {"[Dravomat]\nProc=MERGE\n", 2},
      {"[Dravomat]\nProc=Copy\n", 3}, {"[Dravomat]\nProc=Sorts\n", 0},  {"[Dravomat]\nProc=\n", 0},
      {"[Sort]\nProc=Sort\n", 0},     {"", 0},                          {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents ? c.contents : "(none)");
    // Clears the file of the previous row, or the nullptr row would read old contents. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(dir.file("s.ini"));
    if (c.contents) testenv::write_file(dir.file("s.ini"), c.contents);
    EXPECT_EQ(read_process_kind(ProfileState{"Dravomat", dir.file("s.ini")}), c.kind);
  }
}

TEST(HistoryFile, FileNameValuesRoundTrip) {
  testenv::TempDir dir;
  struct Case {
    const char* name;
    const char* read_back;
  };
  // A name that starts with "/" and a quote reads back with a doubled
  // slash: the same file, still absolute.
  const Case cases[] = {{"/data/in.txt", "/data/in.txt"}, {"\"a b\" c", "\"a b\" c"},
                        {"\"/x y/z\"", "\"/x y/z\""},     {"plain", "plain"},
                        {"", ""},                           {"//srv/x", "//srv/x"},
                        {"/\"odd", "//\"odd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileWriter w(dir.file("f.ini"));
    w.put("Sort", "InputFiles", to_profile_file_name(c.name));
    ASSERT_TRUE(w.commit());
    // No row expects "?", so a key that was not written fails instead of passing as the empty
    // name.
    std::string raw = profile_get(dir.file("f.ini"), "Sort", "InputFiles", "?");
    EXPECT_EQ(from_profile_file_name(raw), c.read_back);
  }
  // A round trip does not show the stored form, so these lines check each direction alone: a
  // leading quote gets a slash in front, a plain absolute path stays as it is.
  EXPECT_EQ(to_profile_file_name("\"a b\" c"), "/\"a b\" c");
  EXPECT_EQ(to_profile_file_name("/data/in.txt"), "/data/in.txt");
  EXPECT_EQ(from_profile_file_name("/data/in.txt"), "/data/in.txt");
}

}  // namespace
}  // namespace test_profile_history
