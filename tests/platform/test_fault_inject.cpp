// The fault-injection variable DVX_FAULT_INJECT: each rule makes the file
// door fail the way a real device does (a write that fills the device
// part-way, a read error after some bytes, opens refused, a folder that
// disappears, syncs refused, every write made slow), only for the paths
// it names; a trace rule writes down the calls that name and order
// outputs (sync, link, rename, cut, close, first write) in the order they
// come; the variable takes effect at the next open, a changed text starts
// the counts afresh, an unset one gives the plain system calls back, and
// a table a test installed itself is never replaced.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "common/capture_fd.h"
#include "platform/fault_inject.h"
#include "platform/fileio.h"
#include "platform/workfile.h"
#include "support/testenv.h"

namespace test_fault_inject {
namespace {

using testenv::ScopedEnv;
using testenv::TempDir;

// Sets the variable for the test; the table is restored afterwards.
class FaultTest : public ::testing::Test {
 protected:
  void inject(const std::string& rules) {
    env_.reset();
    env_ = std::make_unique<ScopedEnv>(kFaultInjectVariable, rules.c_str());
  }
  ~FaultTest() override {
    env_.reset();
    // The next open sees the variable gone and puts the system table back.
    int fd = file_open("/dev/null", O_RDONLY);
    if (fd >= 0) file_close(fd);
  }
  int create(const std::string& path) { return file_open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }
  // The file `name` holding "0123456789", opened for reading under the rules.
  int open_digits(const std::string& name, const std::string& rules) {
    testenv::write_file(dir_.file(name), "0123456789");
    inject(rules);
    return file_open(dir_.file(name).c_str(), O_RDONLY);
  }

  TempDir dir_;
  std::unique_ptr<ScopedEnv> env_;
};

TEST_F(FaultTest, AWriteFillsTheDevicePartWayThenFails) {
  inject("write:/out1:10:ENOSPC");
  int fd = create(dir_.file("out1"));
  int other = create(dir_.file("out2"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "12345678", 8), 8);
  EXPECT_EQ(file_write(fd, "abcdefgh", 8), 2) << "the write that crosses the limit is short";
  errno = 0;
  EXPECT_EQ(file_write(fd, "x", 1), -1);
  EXPECT_EQ(errno, ENOSPC);
  size_t written = 0;
  EXPECT_EQ(file_write_full(fd, "yy", 2, &written), -1);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(file_free_bytes_fd(fd), 0);
  // A cut-back gives room again; pwrite counts like write.
  EXPECT_EQ(file_ftruncate(fd, 6), 0);
  EXPECT_EQ(file_free_bytes_fd(fd), 4);
  EXPECT_EQ(file_pwrite(fd, "ABCDEF", 6, 6), 4);
  EXPECT_EQ(testenv::read_file(dir_.file("out1")), "123456ABCD");
  // Other paths are not touched.
  EXPECT_EQ(file_write(other, "0123456789abcdef", 16), 16);
  EXPECT_GT(file_free_bytes_fd(other), 16);
  file_close(fd);
  file_close(other);
}

TEST_F(FaultTest, ReadsFailAfterTheirBytesAndOpensAfterTheirCount) {
  int fd = open_digits("in", "read:/in:4:EIO;open:/locked:1:EACCES");
  ASSERT_GE(fd, 0);
  char buf[16];
  EXPECT_EQ(file_read(fd, buf, 3), 3);
  EXPECT_EQ(file_pread(fd, buf, 8, 0), 1);
  errno = 0;
  EXPECT_EQ(file_read_full(fd, buf, 8), -1);
  EXPECT_EQ(errno, EIO);
  file_close(fd);

  int first = create(dir_.file("locked"));
  EXPECT_GE(first, 0);
  file_close(first);
  errno = 0;
  EXPECT_EQ(create(dir_.file("locked")), -1);
  EXPECT_EQ(errno, EACCES);
  std::string path;
  errno = 0;
  EXPECT_EQ(workfile_create(dir_.path().c_str(), "locked", ".tmp", &path), -1) << "work files are made through it too";
  EXPECT_EQ(errno, EACCES);
}

TEST_F(FaultTest, APositionedReadFailsWheneverItCoversTheBadByte) {
  int fd = open_digits("work", "readat:/work:6:EIO");
  ASSERT_GE(fd, 0);
  char buf[16];
  // In any order: the reads beside the byte pass, every read over it fails.
  EXPECT_EQ(file_pread(fd, buf, 3, 7), 3);
  EXPECT_EQ(file_pread(fd, buf, 6, 0), 6);
  for (int i = 0; i < 2; ++i) {
    errno = 0;
    EXPECT_EQ(file_pread(fd, buf, 1, 6), -1);
    EXPECT_EQ(errno, EIO);
  }
  errno = 0;
  EXPECT_EQ(file_pread(fd, buf, 10, 0), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(file_read(fd, buf, 10), 10) << "a read without a position is not judged by its place";
  file_close(fd);
}

TEST_F(FaultTest, AFolderVanishesAfterItsBytes) {
  const std::string work = dir_.file("work");
  std::filesystem::create_directory(work);
  inject("vanish:" + work + ":5");
  std::string path;
  int fd = workfile_create(work.c_str(), "DM", ".tmp", &path);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_pwrite(fd, "abc", 3, 0), 3);
  EXPECT_TRUE(std::filesystem::exists(work));
  EXPECT_EQ(file_pwrite(fd, "defg", 4, 3), 4);
  EXPECT_FALSE(std::filesystem::exists(work)) << "removed once 5 bytes were written";
  // The open file stays usable; nothing new can be made and the removal
  // finds nothing.
  char buf[8] = {};
  EXPECT_EQ(file_pread(fd, buf, 7, 0), 7);
  EXPECT_EQ(std::string(buf), "abcdefg");
  std::string second;
  errno = 0;
  EXPECT_EQ(workfile_create(work.c_str(), "DM", ".tmp", &second), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(workfile_remove(fd, path), -1);
  EXPECT_EQ(errno, ENOENT);
}

// The rules that remove a folder or make a file act only below the
// process's private folder or TMPDIR (here both are folders of the test,
// and "outside" lies beside them): any other path, a path with "." or
// ".." steps, a relative one, the root's own folders, the fences
// themselves, and a path that reaches outside through a link, even one
// made after the rule was read, is refused with a message and nothing is
// removed or written.
TEST_F(FaultTest, RulesThatRemoveOrMakeFilesActOnlyBelowThePrivateFolderOrTmpdir) {
  const std::string env = dir_.file("env");
  const std::string tmp = dir_.file("tmp");
  const std::string outside = dir_.file("outside");
  for (const std::string& f : {env, tmp, outside, outside + "/sub"}) std::filesystem::create_directory(f);
  std::filesystem::create_directory_symlink(outside, tmp + "/link");
  ScopedEnv private_folder("DVX_PRIVATE_ENV", env.c_str());
  ScopedEnv temporary("TMPDIR", tmp.c_str());
  struct Row {
    std::string rule;
    std::string refused;   // the path the message names; "" when it is accepted
  };
  const Row rows[] = {
      {"vanish:" + outside + "/sub:0", outside + "/sub"},
      {"vanish:" + tmp + "/../outside/sub:0", tmp + "/../outside/sub"},
      {"vanish:" + tmp + "/./x:0", tmp + "/./x"},
      {"vanish:" + tmp + "/link/sub:0", tmp + "/link/sub"},
      {"vanish:" + tmp + ":0", tmp},
      {"vanish:" + env + "/:0", env + "/"},
      {"vanish:/work:5", "/work"},
      {"vanish:work:5", "work"},
      {"vanish:/:0", "/"},
      {"trace:/sub:" + outside + "/calls.txt", outside + "/calls.txt"},
      {"trace:/sub:calls.txt", "calls.txt"},
      {"trace:/sub:" + tmp + "/link/calls.txt", tmp + "/link/calls.txt"},
      {"vanish:" + env + "/w:0", ""},
      {"vanish:" + tmp + "/w:0", ""},
      {"trace:/sub:" + tmp + "/calls.txt", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    testenv::CaptureFd err(2);
    inject(row.rule);
    const int fd = create(outside + "/sub/f");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file_write(fd, "abcdef", 6), 6);
    file_close(fd);
    const std::string text = err.text();
    if (row.refused.empty()) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_EQ(text, "DVX_FAULT_INJECT: rule refused: " + row.rule + " (" + row.refused +
                          " is not below the private folder or TMPDIR)\n");
    }
    EXPECT_TRUE(std::filesystem::exists(outside + "/sub/f"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/calls.txt"));
  }
  EXPECT_EQ(testenv::names_in(dir_.path()), (std::vector<std::string>{"env", "outside", "tmp"}));
  EXPECT_EQ(testenv::names_in(tmp), (std::vector<std::string>{"calls.txt", "link"}));
  EXPECT_EQ(testenv::read_file(tmp + "/calls.txt"), "write " + outside + "/sub/f\nclose " + outside + "/sub/f\n")
      << "the accepted trace alone wrote";
}

// Below the private folder a folder vanishes as below TMPDIR; a link that
// leads outside, made after the rule was read, keeps its far side.
TEST_F(FaultTest, AFolderVanishesBelowThePrivateFolderButNotThroughALinkMadeLater) {
  const std::string env = dir_.file("env");
  const std::string outside = dir_.file("outside");
  for (const std::string& f : {env, env + "/w", outside, outside + "/sub"}) std::filesystem::create_directory(f);
  ScopedEnv private_folder("DVX_PRIVATE_ENV", env.c_str());
  ScopedEnv temporary("TMPDIR", nullptr);
  testenv::CaptureFd err(2);
  inject("vanish:" + env + "/w:2;vanish:" + env + "/later/sub:2");
  int fd = create(env + "/w/f");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "abc", 3), 3);
  file_close(fd);
  EXPECT_FALSE(std::filesystem::exists(env + "/w"));
  std::filesystem::create_directory_symlink(outside, env + "/later");
  fd = create(env + "/later/sub/f");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "abc", 3), 3);
  file_close(fd);
  EXPECT_TRUE(std::filesystem::exists(outside + "/sub/f")) << "the link's far side stays";
  EXPECT_EQ(err.text(), "DVX_FAULT_INJECT: rule refused: vanish:" + env + "/later/sub (" + env +
                            "/later/sub is not below the private folder or TMPDIR)\n");
}

TEST_F(FaultTest, SyncsFailAfterTheirCountAndSlowFilesWait) {
  // Each slowed call waits 200 ms: far more than an unslowed write and sync
  // take on a busy machine, so the two timings cannot be mistaken.
  inject("sync:/out:1:EIO;slow:/out:200000");
  const int fd = create(dir_.file("out"));
  const int other = create(dir_.file("other"));
  ASSERT_GE(fd, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(file_write(fd, "a", 1), 1);
  EXPECT_EQ(file_sync_data(fd), 0);
  errno = 0;
  EXPECT_EQ(file_sync_data(fd), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600)) << "a write and two syncs waited";
  const auto quick = std::chrono::steady_clock::now();
  EXPECT_EQ(file_write(other, "a", 1), 1);
  EXPECT_EQ(file_sync_data(other), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - quick, std::chrono::milliseconds(200)) << "another file does not wait";
  file_close(fd);
  file_close(other);
}

// The trace of an output replacing a file and of one taking a new name,
// as output_file makes them, with the calls on other files left out and
// the file given in the rest of the rule (a ':' in it included).
TEST_F(FaultTest, ATraceWritesDownTheCallsThatNameAndOrderFiles) {
  const std::string log = dir_.file("calls:log");
  inject("trace:" + dir_.file("out") + ":" + log);
  const int fd = create(dir_.file("out.new"));
  const int other = create(dir_.file("other"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "abc", 3), 3);
  EXPECT_EQ(file_pwrite(fd, "d", 1, 3), 1);
  EXPECT_EQ(file_write(other, "abc", 3), 3);
  EXPECT_EQ(file_sync_data(other), 0);
  EXPECT_EQ(file_ftruncate(fd, 2), 0);
  EXPECT_EQ(file_sync_data(fd), 0);
  file_close(fd);
  file_close(other);
  EXPECT_EQ(file_rename(dir_.file("out.new").c_str(), dir_.file("out").c_str()), 0);
  const std::string made = dir_.file("out.made");
  const int anonymous = file_open_anonymous(dir_.path().c_str(), made.c_str(), 0600);
  if (anonymous >= 0) {
    EXPECT_EQ(file_link_anonymous(anonymous, made.c_str()), 0);
    file_close(anonymous);
  }
  std::string expected = "write " + dir_.file("out.new") + "\ntruncate " + dir_.file("out.new") + " 2\nsync " +
                         dir_.file("out.new") + "\nclose " + dir_.file("out.new") + "\nrename " +
                         dir_.file("out.new") + " " + dir_.file("out") + "\n";
  if (anonymous >= 0) expected += "link " + made + " " + made + "\nclose " + made + "\n";
  EXPECT_EQ(testenv::read_file(log), expected);
}

TEST_F(FaultTest, TheVariableTakesEffectAtTheNextOpenAndANewTextRestartsTheCounts) {
  const std::string out = dir_.file("out");
  inject("write:/out:4:EIO");
  int fd = create(out);
  EXPECT_EQ(file_write(fd, "abcdef", 6), 4);
  file_close(fd);
  // The same text keeps counting: nothing is left.
  fd = create(out);
  EXPECT_EQ(file_write(fd, "a", 1), -1);
  file_close(fd);
  // Another text starts afresh.
  inject("write:/out:4:EIO;");
  fd = create(out);
  EXPECT_EQ(file_write(fd, "abcdef", 6), 4);
  file_close(fd);
  // Unset: the plain system calls again.
  env_.reset();
  fd = create(out);
  EXPECT_EQ(file_ops(), file_ops_system());
  EXPECT_EQ(file_write(fd, "abcdef", 6), 6);
  file_close(fd);
}

TEST_F(FaultTest, ATestsOwnTableIsLeftAloneAndBadRulesAreReported) {
  FileOps own = *file_ops_system();
  const FileOps* before = file_ops_install(&own);
  {
    testenv::CaptureFd err(2);
    inject("write:/x:1:NOSUCHERROR;bogus;read::3:EIO;write:/y:2:EIO");
    int fd = file_open("/dev/null", O_RDONLY);
    file_close(fd);
    EXPECT_EQ(file_ops(), &own);
    const std::string text = err.text();
    EXPECT_NE(text.find("rule not understood: write:/x:1:NOSUCHERROR"), std::string::npos) << text;
    EXPECT_NE(text.find("rule not understood: bogus"), std::string::npos) << text;
    EXPECT_NE(text.find("rule not understood: read::3:EIO"), std::string::npos) << text;
    EXPECT_EQ(text.find("/y"), std::string::npos) << text;
  }
  file_ops_install(before);
}

}  // namespace
}  // namespace test_fault_inject
