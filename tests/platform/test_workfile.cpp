// Work files: private to the user (mode 0600), closed on exec, unique,
// removed by path; made without a name unless they are to be kept, also
// where the file system has no files without a name.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/workfile.h"
#include "support/testenv.h"

namespace test_workfile {
namespace {

TEST(WorkFile, CreatedPrivateUniqueAndRemovedByPath) {
  testenv::TempDir dir;
  mode_t old_mask = ::umask(0);  // even a permissive umask must not open the file up
  std::string first;
  std::string second;
  int fd1 = workfile_create(dir.path().c_str(), "DVX", ".wrk", &first);
  int fd2 = workfile_create(dir.path().c_str(), "DVX", ".wrk", &second);
  ::umask(old_mask);
  ASSERT_GE(fd1, 0);
  ASSERT_GE(fd2, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(dir.path() + "/DVX", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 4), ".wrk");
  EXPECT_EQ(first.size(), dir.path().size() + 1 + 3 + 6 + 4);

  struct stat st;
  ASSERT_EQ(::fstat(fd1, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Closed on exec: a program the suite starts never holds a work file.
  EXPECT_NE(::fcntl(fd1, F_GETFD) & FD_CLOEXEC, 0);
  // Opened read-write.
  ASSERT_EQ(file_write_full(fd1, "run", 3, nullptr), 3);
  char back[3];
  ASSERT_EQ(file_pread(fd1, back, 3, 0), 3);

  EXPECT_EQ(workfile_remove(fd1, first), 0);
  EXPECT_NE(::access(first.c_str(), F_OK), 0);
  EXPECT_EQ(workfile_remove(fd2, second), 0);
  // A second removal reports the failure.
  EXPECT_EQ(workfile_remove(-1, second), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(WorkFile, MissingFolderFailsAndDefaultFolderFollowsTmpdir) {
  testenv::TempDir dir;
  std::string path = "left over";
  errno = 0;
  EXPECT_EQ(workfile_create(dir.file("missing").c_str(), "DVX", "", &path), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(path, "");
  {
    testenv::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    EXPECT_EQ(workfile_default_folder(), dir.path());
    int fd = workfile_create(nullptr, "x", nullptr, &path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(path.rfind(dir.path() + "/x", 0), 0u);
    EXPECT_EQ(workfile_remove(fd, path), 0);
  }
  testenv::ScopedEnv tmp("TMPDIR", nullptr);
  EXPECT_EQ(workfile_default_folder(), "/tmp");
}

// A folder list: the first folder that takes a file, empty entries passed
// over, the default folder for a list without one, and the first folder's
// error when none takes one. The file has no name: its descriptor's link
// names the folder it is in.
TEST(WorkFile, AListGivesTheFirstFolderThatTakesAFile) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file("b").c_str(), 0700), 0);
  testenv::ScopedEnv tmp("TMPDIR", dir.file("b").c_str());
  const std::string missing = dir.file("missing");
  const std::string a_then_b = dir.file("a") + ";" + dir.file("b");
  const std::string missing_then_a = missing + ";" + dir.file("a");
  const std::string empty_then_a = ";;" + dir.file("a") + ";";
  const std::string missing_only = missing + ";" + missing + "2";
  struct Row {
    const char* name;
    const char* list;
    const char* folder;  // where the file is; nullptr: none is made
  } rows[] = {
      {"first of two", a_then_b.c_str(), "a"},
      {"past a missing folder", missing_then_a.c_str(), "a"},
      {"empty entries passed over", empty_then_a.c_str(), "a"},
      {"empty list: the default", "", "b"},
      {"no list: the default", nullptr, "b"},
      {"none takes one", missing_only.c_str(), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    errno = 0;
    const int fd = workfile_create_in_list(row.list, "DVX");
    if (row.folder == nullptr) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, ENOENT);
      continue;
    }
    ASSERT_GE(fd, 0);
    const std::string link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
    EXPECT_EQ(link.rfind(std::filesystem::canonical(dir.file(row.folder)).string() + "/", 0), 0u) << link;
    file_close(fd);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("a")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("b")));
}

// No file in the folder, ever: the path is only the name that stands for
// the file in messages.
TEST(WorkFile, AnUnnamedWorkFileLeavesNothingInItsFolder) {
  struct Way {
    const char* name;
    bool anonymous;  // the file system has files without a name
  };
  for (const Way& way : {Way{"without a name", true}, Way{"named, then unnamed", false}}) {
    SCOPED_TRACE(way.name);
    FileOps ops = *file_ops_system();
    if (!way.anonymous) {
      ops.open_anonymous = [](const char*, const char*, mode_t) -> int {
        errno = EOPNOTSUPP;
        return -1;
      };
    }
    const FileOps* before = file_ops_install(&ops);
    testenv::TempDir dir;
    std::string first;
    std::string second;
    const mode_t old_mask = ::umask(0);
    const int fd1 = workfile_create_unnamed(dir.path().c_str(), "DM", ".tmp", &first);
    const int fd2 = workfile_create_unnamed(dir.path().c_str(), "DM", ".tmp", &second);
    const int fd3 = workfile_create_unnamed_at(dir.file("callers.wrk").c_str());
    ::umask(old_mask);
    file_ops_install(before);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    ASSERT_GE(fd3, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(dir.path() + "/DM", 0), 0u) << first;
    EXPECT_EQ(first.size(), dir.path().size() + 1 + 2 + 6 + 4) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    for (int fd : {fd1, fd3}) {
      struct stat st;
      ASSERT_EQ(::fstat(fd, &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(st.st_nlink, 0u) << "no name";
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      ASSERT_EQ(file_pwrite(fd, "run", 3, 0), 3);
      char back[3];
      ASSERT_EQ(file_pread(fd, back, 3, 0), 3);
    }
    for (int fd : {fd1, fd2, fd3}) file_close(fd);
    errno = 0;
    EXPECT_EQ(workfile_create_unnamed(dir.file("missing").c_str(), "DM", ".tmp", &first), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(first, "");
  }
}

}  // namespace
}  // namespace test_workfile
