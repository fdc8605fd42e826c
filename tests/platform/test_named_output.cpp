// New files written by name and published without replacing anything: the
// hidden temporary beside the target, the publication that never replaces
// what took the name meanwhile, and the temporary gone after any failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/named_output.h"
#include "support/testenv.h"

namespace test_named_output {
namespace {

namespace fs = std::filesystem;

// The mask can only be read by setting another, so it is cleared for a moment and put straight
// back. With a mask of 022 the result is 0666 & ~022 = 0644.
mode_t created_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Digits pass as well as letters, and so does an empty string, so the length has to be checked
// separately. The cast matters because isalnum is undefined for a negative char.
bool all_letters(const std::string& s) {
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST(NamedOutput, MadeEmptyUnderAHiddenNameBesideTheTarget) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  struct Case {
    std::string name;
    std::string stem;  // the temporary's name between the dot and the letters
  };
  // The second and third rows sit on either side of the limit: a name of 200 characters is still
  // used whole, which makes a temporary name of 1 + 200 + 1 + 8 + 4 = 214, while one of 201 gives
  // way to the stem passed to named_output_make.
  const Case cases[] = {
      {"out.btr", "out.btr"},
      {std::string(200, 'n'), std::string(200, 'n')},
      {std::string(201, 'n'), "long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::string path = dir.file(c.name);
    std::string temp;
    ASSERT_EQ(named_output_make(path.c_str(), "long", &temp), 0) << std::strerror(errno);
    const std::string prefix = dir.path() + "/." + c.stem + ".";
    ASSERT_EQ(temp.rfind(prefix, 0), 0u) << temp;
    // Eight random-looking characters and the four of ".tmp" follow the prefix. This is asserted
    // before the substr calls below, which rely on that length.
    ASSERT_EQ(temp.size(), prefix.size() + 8 + 4) << temp;
    EXPECT_TRUE(all_letters(temp.substr(prefix.size(), 8))) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
    struct stat st;
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_nlink, 1u) << "the file has its temporary name only";
    EXPECT_EQ(st.st_mode & 0777, created_mode()) << "the permissions of a created file";
    // Making the temporary does not reserve the target's name, which is why publishing has to cope
    // with a name taken later.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(testenv::names_in(dir.path()), std::vector<std::string>{fs::path(temp).filename()});
    named_output_discard(temp);
    EXPECT_TRUE(testenv::names_in(dir.path()).empty());
  }
}

TEST(NamedOutput, MakeRefusesANameTakenByNow) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  testenv::write_file(dir.file("taken"), "precious");
  fs::create_symlink("taken", dir.file("link"));
  for (const char* name : {"taken", "link"}) {
    SCOPED_TRACE(name);
    // A marker value: a refused make must leave the caller's string alone, so that it never holds
    // the name of a file that was not made.
    std::string temp = "untouched";
    errno = 0;
    EXPECT_EQ(named_output_make(dir.file(name).c_str(), "long", &temp), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(temp, "untouched");
  }
  EXPECT_EQ(testenv::read_file(dir.file("taken")), "precious");
  EXPECT_EQ(testenv::names_in(dir.path()), (std::vector<std::string>{"link", "taken"}));
}

TEST(NamedOutput, PublishGivesTheNameToWhatWasWrittenByName) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.file("out.btr");
  std::string temp;
  ASSERT_EQ(named_output_make(path.c_str(), "long", &temp), 0);
  // The content goes in through the temporary's name, as a writer that accepts only a path would
  // do it.
  testenv::write_file(temp, "the whole file");
  ASSERT_EQ(named_output_publish(temp, path.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(testenv::read_file(path), "the whole file");
  EXPECT_EQ(testenv::names_in(dir.path()), std::vector<std::string>{"out.btr"});
}

// Whatever took the name while the file was written stays as it was, and
// the temporary goes.
TEST(NamedOutput, PublishNeverReplacesAndLeavesNoTemporary) {
  // Each row's function puts something different under the target's name. The dangling link
  // matters because a check that follows links would report the name as free.
  struct Case {
    const char* what;
    void (*take)(const std::string& path);
    int err;
  };
  const Case cases[] = {
      {"a file", [](const std::string& p) { testenv::write_file(p, "someone else's"); }, EEXIST},
      {"a dangling link", [](const std::string& p) { fs::create_symlink("nowhere", p); }, EEXIST},
      {"an empty folder", [](const std::string& p) { fs::create_directory(p); }, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("out.btr");
    std::string temp;
    ASSERT_EQ(named_output_make(path.c_str(), "long", &temp), 0);
    testenv::write_file(temp, "mine");
    // The name has to be taken after the make, which would otherwise refuse it, and before the
    // publication.
    c.take(path);
    // symlink_status looks at the entry itself; status would follow the dangling link and find
    // nothing to compare.
    const fs::file_status before = fs::symlink_status(path);
    errno = 0;
    EXPECT_EQ(named_output_publish(temp, path.c_str()), -1);
    EXPECT_EQ(errno, c.err);
    // One entry left shows both that the temporary is gone and that the name's new holder is still
    // there.
    EXPECT_EQ(testenv::names_in(dir.path()), std::vector<std::string>{"out.btr"});
    EXPECT_EQ(fs::symlink_status(path).type(), before.type());
    if (before.type() == fs::file_type::regular) {
      EXPECT_EQ(testenv::read_file(path), "someone else's");
    }
    if (before.type() == fs::file_type::symlink) {
      EXPECT_EQ(fs::read_symlink(path), "nowhere");
    }
  }
}

TEST(NamedOutput, PublishIntoAFolderThatWentRemovesTheTemporary) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  fs::create_directory(dir.file("sub"));
  const std::string path = dir.file("sub/out.btr");
  std::string temp;
  ASSERT_EQ(named_output_make(path.c_str(), "long", &temp), 0);
  // The temporary moves out, the folder goes: the name can no longer be given.
  const std::string moved = dir.file(fs::path(temp).filename());
  // The temporary was made inside "sub", and fs::remove deletes only an empty folder, so it has to
  // move out first. Publishing then gets a temporary that exists and a target whose folder does
  // not.
  fs::rename(temp, moved);
  fs::remove(dir.file("sub"));
  errno = 0;
  EXPECT_EQ(named_output_publish(moved, path.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(testenv::names_in(dir.path()).empty());
}

TEST(NamedOutput, DiscardRemovesTheTemporaryAndKeepsErrno) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string temp;
  ASSERT_EQ(named_output_make(dir.file("out.btr").c_str(), "long", &temp), 0);
  // Stands for a write that failed before the clean-up: the caller can discard first and still
  // report the error that made it give up.
  errno = ENOSPC;
  named_output_discard(temp);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(testenv::names_in(dir.path()).empty());
}

}  // namespace
}  // namespace test_named_output
