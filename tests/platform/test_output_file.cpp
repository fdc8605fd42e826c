// Outputs put in place only when complete: which outputs get a temporary
// beside them (an existing regular file with one link, also behind a
// symbolic link), with which mode, and what the rename and the removal
// leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/output_file.h"
#include "support/testenv.h"

namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Opens the replacement of `name`, writes `bytes` and closes it.
void write_replacement(const std::string& name, const std::string& bytes, std::string* target, std::string* temp) {
  const int fd = output_replacement_open(name.c_str(), target, temp);
  ASSERT_GE(fd, 0) << name;
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(file_write_full(fd, bytes.data(), bytes.size(), nullptr), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(file_close(fd), 0);
}

TEST(OutputFile, ARegularTargetIsReplacedWholeWithItsMode) {
  testenv::TempDir dir;
  const std::string out = dir.file("out.txt");
  testenv::write_file(out, "old");
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  std::string target;
  std::string temp;
  write_replacement(out, "new bytes", &target, &temp);
  EXPECT_EQ(target, out);
  EXPECT_EQ(temp.rfind(out + ".", 0), 0u) << temp;
  EXPECT_EQ(mode_of(temp), 0640u);
  EXPECT_EQ(testenv::read_file(out), "old") << "the target is untouched until the commit";
  ASSERT_EQ(output_replacement_commit(temp.c_str(), target.c_str()), 0);
  EXPECT_EQ(testenv::read_file(out), "new bytes");
  EXPECT_EQ(mode_of(out), 0640u);
  EXPECT_NE(::access(temp.c_str(), F_OK), 0);

  // Discarded: the target stays, the temporary goes.
  write_replacement(out, "lost", &target, &temp);
  output_replacement_discard(temp.c_str());
  EXPECT_EQ(testenv::read_file(out), "new bytes");
  EXPECT_NE(::access(temp.c_str(), F_OK), 0);
}

TEST(OutputFile, ALinkedTargetIsReplacedAndTheLinkStays) {
  testenv::TempDir dir;
  std::string target;
  std::string temp;
  // A symbolic link is followed: the link stays, its target is replaced.
  ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
  testenv::write_file(dir.file("real/data.txt"), "old");
  ASSERT_EQ(::symlink("real/data.txt", dir.file("link.txt").c_str()), 0);
  write_replacement(dir.file("link.txt"), "via link", &target, &temp);
  char* real = ::realpath(dir.file("real/data.txt").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(target, real);
  std::free(real);
  ASSERT_EQ(output_replacement_commit(temp.c_str(), target.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testenv::read_file(dir.file("real/data.txt")), "via link");
}

TEST(OutputFile, WhatARenameWouldHarmIsWrittenDirectly) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("linked.txt"), "x");
  ASSERT_EQ(::link(dir.file("linked.txt").c_str(), dir.file("second.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere/at/all", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0755), 0);
  testenv::write_file(dir.file("ro/out.txt"), "x");
  ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
  const bool root = ::geteuid() == 0;  // root writes into any folder
  for (const char* name : {"new.txt", "linked.txt", "fifo", "dangling", "ro/out.txt", "/dev/null", ""}) {
    if (root && std::string(name) == "ro/out.txt") continue;
    SCOPED_TRACE(name);
    std::string target;
    std::string temp;
    const std::string path = *name == '\0' || *name == '/' ? std::string(name) : dir.file(name);
    EXPECT_EQ(output_replacement_open(path.c_str(), &target, &temp), OUTPUT_WRITE_DIRECTLY);
  }
  ::chmod(dir.file("ro").c_str(), 0755);
  // Nothing was left beside them.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "fifo", "linked.txt", "ro", "second.txt"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("ro")), std::filesystem::directory_iterator()), 1);
}

}  // namespace
