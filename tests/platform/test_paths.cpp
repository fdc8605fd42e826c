// Path helpers: folding to absolute form, "same file" as the kernel opens
// the names (device and inode, else the resolved folder), folder parts.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "support/testenv.h"

namespace test_paths {
namespace {

TEST(Paths, AbsoluteFormsAreFoldedWithoutTouchingTheDisk) {
  std::string cwd = path_current_directory();
  ASSERT_FALSE(cwd.empty());
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"/a/b/c", "/a/b/c"},
      {"/a//b/./c/", "/a/b/c"},
      {"/a/b/../../..", "/"},
      {"/a/nonexistent/../b", "/a/b"},
      {"x/y", cwd == "/" ? "/x/y" : cwd + "/x/y"},
      {".", cwd},
  };
  for (const Case& c : cases) EXPECT_EQ(path_absolute(c.in), c.out) << c.in;

  struct Folder {
    const char* in;
    const char* out;
  } folders[] = {
      {"/a/b/file", "/a/b"}, {"/file", "/"}, {"file", ""}, {"a//file", "a"}, {"", ""},
  };
  for (const Folder& f : folders) EXPECT_EQ(path_folder(f.in), f.out) << f.in;
}

TEST(Paths, SameFileAsTheKernelOpensIt) {
  testenv::TempDir dir;
  std::string a = dir.file("data.txt");
  std::string link = dir.file("hard-link.txt");
  std::string other = dir.file("other.txt");
  testenv::write_file(a, "same");
  testenv::write_file(other, "same");
  ASSERT_EQ(::link(a.c_str(), link.c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("far").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("far/in").c_str(), 0755), 0);
  testenv::write_file(dir.file("far/data.txt"), "far");
  ASSERT_EQ(::symlink("far/in", dir.file("lnk").c_str()), 0);

  std::string old_cwd = path_current_directory();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  struct Case {
    std::string x;
    std::string y;
    int same;
  } cases[] = {
      {a, link, 1},                                   // a hard link is the same file
      {a, "data.txt", 1},                             // relative spelling
      {a, dir.path() + "//sub/../data.txt", 1},       // folded spelling
      {a, "./sub/../data.txt", 1},
      {a, other, 0},                                  // same content, other file
      {a, dir.file("DATA.TXT"), 0},                   // names are case-sensitive
      {dir.file("gone.txt"), "./sub/../gone.txt", 1}, // neither exists: paths compared
      {dir.file("gone.txt"), dir.file("gone2.txt"), 0},
      // A link before "..": the kernel follows the link first, so
      // lnk/../data.txt opens far/data.txt, not data.txt beside lnk.
      {dir.file("far/data.txt"), "lnk/../data.txt", 1},
      {a, "lnk/../data.txt", 0},
      {dir.file("far/new.txt"), "lnk/../new.txt", 1},   // neither exists: the resolved folders
      {dir.file("new.txt"), "lnk/../new.txt", 0},
      {dir.file("nowhere/x"), "nowhere/x", 1},          // a folder that does not exist: the text
  };
  for (const Case& c : cases) EXPECT_EQ(path_same_file(c.x.c_str(), c.y.c_str()), c.same) << c.x << " " << c.y;
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
}

}  // namespace
}  // namespace test_paths
