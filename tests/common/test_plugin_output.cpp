// The named outputs of the plug-ins, as a divided output list A, B, C
// uses them: a closed file waits unnamed until the close that ends the
// group (group_end, or the list's last file) names every waiting file in
// list order; a discarding close, or the release of the group, drops them
// all; a file that cannot stand by under its temporary name stops the pass
// before any file is renamed (every target stays as it was), one whose
// rename fails stops it there (the earlier ones are new, it and the later
// ones old), and no temporary name stays behind either way. And a staged
// output whose work folders take no file fails as its own failure, never
// as a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/plugin_output.h"
#include "common/pool.h"
#include "platform/file_ops.h"
#include "support/testenv.h"

namespace test_plugin_output {
namespace {

// A request context, a status block and an output group of three files in
// their own folders a, b and c; A and C exist, B is new.
class PluginOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int status_word = 0;
    context_ = pool_create(nullptr, 0, 256, 0, &status_word);
    ASSERT_NE(context_, nullptr) << status_word;
    status_.context = static_cast<SortContext*>(context_);
    for (const char* f : {"a", "b", "c"}) ASSERT_EQ(::mkdir(dir_.file(f).c_str(), 0755), 0);
    testenv::write_file(dir_.file("a/A"), "old A");
    testenv::write_file(dir_.file("c/C"), "old C");
    paths_ = {dir_.file("a/A"), dir_.file("b/B"), dir_.file("c/C")};
    group_.file_list = &files_[0];
    group_.file = &files_[0];
    group_.info.output_division = 1;
    for (int i = 0; i < 3; ++i) {
      files_[i].next = i < 2 ? &files_[i + 1] : nullptr;
      files_[i].group = &group_;
      files_[i].open_mode = OPEN_MODE_WRITE;
    }
  }
  void TearDown() override {
    if (context_ != nullptr) pool_free(context_, POOL_DESTROY);
  }

  // Opens file i, writes `bytes` into it and closes it (keep).
  int write_and_close(int i, const std::string& bytes, bool keep = true) {
    FileControlBlock* file = &files_[i];
    file->handle = plugin_output_open(file, &status_, paths_[static_cast<size_t>(i)].c_str());
    EXPECT_GE(file->handle, 0) << std::strerror(errno);
    EXPECT_EQ(plugin_output_ready(file), 0);
    size_t written = 0;
    EXPECT_EQ(plugin_output_write(file, bytes.data(), bytes.size(), &written), 0);
    EXPECT_EQ(written, bytes.size());
    return plugin_output_close(file, keep);
  }

  std::string read(int i) { return testenv::read_file(paths_[static_cast<size_t>(i)]); }
  bool exists(int i) { return ::access(paths_[static_cast<size_t>(i)].c_str(), F_OK) == 0; }

  testenv::ScopedEnv debug_{"DVDBG_TMPDIR", nullptr};
  testenv::TempDir dir_;
  void* context_ = nullptr;
  PluginStatusBlock status_{};
  FileGroup group_{};
  FileControlBlock files_[3]{};
  std::vector<std::string> paths_;
};

TEST_F(PluginOutputTest, TheFilesOfAListTakeTheirNamesAtTheGroupsEnd) {
  ASSERT_EQ(write_and_close(0, "new A"), 0);
  ASSERT_EQ(write_and_close(1, "new B"), 0);
  EXPECT_EQ(read(0), "old A") << "A waits";
  EXPECT_FALSE(exists(1)) << "B waits";
  files_[2].group_end = 1;
  ASSERT_EQ(write_and_close(2, ""), 0);
  EXPECT_EQ(read(0), "new A");
  EXPECT_EQ(read(1), "new B");
  EXPECT_EQ(read(2), "");
  // The list's last file ends the group without being told.
  files_[2].group_end = 0;
  ASSERT_EQ(write_and_close(0, "A again"), 0);
  ASSERT_EQ(write_and_close(2, "C again"), 0);
  EXPECT_EQ(read(0), "A again");
  EXPECT_EQ(read(2), "C again");
}

TEST_F(PluginOutputTest, AFailedRunOrAReleaseDropsEveryWaitingFile) {
  // The run fails in C: its discarding close drops A and B with it.
  ASSERT_EQ(write_and_close(0, "new A"), 0);
  ASSERT_EQ(write_and_close(1, "new B"), 0);
  ASSERT_EQ(write_and_close(2, "new C", false), 0);
  EXPECT_EQ(read(0), "old A");
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(read(2), "old C");
  // The run ends before C was opened: the group's release drops A and B.
  ASSERT_EQ(write_and_close(0, "new A"), 0);
  ASSERT_EQ(write_and_close(1, "new B"), 0);
  plugin_output_release(&files_[1]);
  EXPECT_EQ(read(0), "old A");
  EXPECT_FALSE(exists(1));
  for (const FileControlBlock& f : files_) {
    void* left = nullptr;
    std::memcpy(&left, f.plugin_reserved, sizeof left);
    EXPECT_EQ(left, nullptr) << "no record stays behind";
  }
}

// B cannot take its temporary name (its folder is gone by the end): the
// pass stops before the first rename, so A and C stay as they were, with
// nothing beside them, and the close says why.
TEST_F(PluginOutputTest, AFileThatCannotBeNamedStopsTheNaming) {
  ASSERT_EQ(write_and_close(0, "new A"), 0);
  ASSERT_EQ(write_and_close(1, "new B"), 0);
  ASSERT_EQ(::rmdir(dir_.file("b").c_str()), 0);
  files_[2].group_end = 1;
  errno = 0;
  EXPECT_EQ(write_and_close(2, "new C"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(read(0), "old A");
  EXPECT_EQ(read(2), "old C");
  EXPECT_EQ(testenv::names_in(dir_.file("a")), std::vector<std::string>{"A"});
  EXPECT_EQ(testenv::names_in(dir_.file("c")), std::vector<std::string>{"C"});
  // B is the file the close's message is to name, not C, the file closed.
  EXPECT_EQ(files_[0].naming_failed, 0);
  EXPECT_EQ(files_[1].naming_failed, 1);
  EXPECT_EQ(files_[2].naming_failed, 0);
}

// B's rename fails (the pass's only step that changes a name): A, renamed
// first, is new; B and C stay as they were, and neither temporary name
// is left.
const char* g_refused_target = nullptr;
int refusing_rename(const char* from, const char* to) {
  if (std::strcmp(to, g_refused_target) == 0) {
    errno = EIO;
    return -1;
  }
  return file_ops_system()->rename(from, to);
}

TEST_F(PluginOutputTest, ARenameThatFailsStopsTheNamingThere) {
  FileOps ops = *file_ops_system();
  ops.rename = refusing_rename;
  g_refused_target = paths_[1].c_str();
  const FileOps* before = file_ops_install(&ops);
  ASSERT_EQ(write_and_close(0, "new A"), 0);
  ASSERT_EQ(write_and_close(1, "new B"), 0);
  files_[2].group_end = 1;
  errno = 0;
  EXPECT_EQ(write_and_close(2, "new C"), -1);
  EXPECT_EQ(errno, EIO);
  file_ops_install(before);
  EXPECT_EQ(read(0), "new A");
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(read(2), "old C");
  EXPECT_EQ(testenv::names_in(dir_.file("b")), std::vector<std::string>{});
  EXPECT_EQ(testenv::names_in(dir_.file("c")), std::vector<std::string>{"C"});
  EXPECT_EQ(files_[1].naming_failed, 1);
  EXPECT_EQ(files_[2].naming_failed, 0);
}

// A staged output (a second link) whose work folders take no file fails
// at its first write, and that failure is the output's own, not a full
// disk a division would help: the target keeps its bytes.
TEST_F(PluginOutputTest, AStagedOutputWithoutAWorkFolderIsAFailureOfItsOwn) {
  testenv::ScopedEnv nowhere("DRAVO_TMPDIR", "/no/such/folder");
  ASSERT_EQ(::link(paths_[0].c_str(), dir_.file("a/second").c_str()), 0);
  FileControlBlock* file = &files_[0];
  file->handle = plugin_output_open(file, &status_, paths_[0].c_str());
  ASSERT_GE(file->handle, 0);
  EXPECT_FALSE(plugin_output_work_failed(file));
  errno = 0;
  EXPECT_EQ(plugin_output_ready(file), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(plugin_output_work_failed(file));
  EXPECT_EQ(plugin_output_close(file, false), 0);
  EXPECT_EQ(read(0), "old A");
}

}  // namespace
}  // namespace test_plugin_output
