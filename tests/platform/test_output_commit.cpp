// How an output takes its place, told by the calls that do it (the fault
// table's trace, DVX_FAULT_INJECT) rather than by a crash of the machine:
//   - durability: a result that replaces a file is synced before it takes
//     the name, a staged one on its target after the copy and the cut,
//     and a new name, a stream and the staged result's own work file are
//     never synced; a sync that fails leaves the old file as it was;
//   - no signal that asks the program to stop cuts the copy of a staged
//     result over its target short: it reaches its handler once the copy,
//     the cut and the sync are done, alone or in a list named together;
//   - a commit in steps (seal, stand by, publish) changes no name before
//     its last step, and its discard leaves nothing beside the target;
//   - positioned writes: a target that cannot seek is refused at the open
//     of a positioned output (a FIFO without waiting for a reader) and by
//     every write at an offset, which never becomes a write in order;
//   - whole outputs (the stores): never staged, a second link keeps the
//     old bytes, a device or FIFO is refused, a folder that takes no new
//     file fails the open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_ops.h"
#include "platform/fileio.h"
#include "platform/output_file.h"
#include "platform/output_test_support.h"
#include "platform/signals.h"
#include "support/as_user.h"
#include "support/testenv.h"
#include "support/trace_lines.h"

namespace test_output_commit {
namespace {

using output_test::anonymous_files_in;
using output_test::open_and_write;
using output_test::open_output;
using testenv::names_in;
using tracetest::first_at;
using usertest::as_nobody;

// The trace of the calls on the files below `folder` while `body` runs.
template <typename Body>
std::vector<std::string> traced(const testenv::TempDir& dir, const std::string& more_rules, Body body) {
  const std::string log = dir.file("calls.log");
  std::remove(log.c_str());
  {
    testenv::ScopedEnv rules("DVX_FAULT_INJECT", ("trace:" + dir.file("t/") + ":" + log + ";" + more_rules).c_str());
    body();
  }
  // The next open puts the plain system calls back.
  const int fd = file_open("/dev/null", O_RDONLY);
  if (fd >= 0) file_close(fd);
  return tracetest::lines_of(testenv::read_file(log));
}

// One output written and committed through the trace: a new name, a file
// replaced, a file staged (it has a second link; its result in the work
// folder "t/work", which the trace covers too).
struct Way {
  const char* name;
  const char* setup;     // the target's state: "" none, "file", "linked"
  bool synced;           // its target is synced
  bool staged;
};

TEST(OutputCommit, TheSyncComesBeforeTheNameOnlyWhereAFileIsReplaced) {
  testenv::TempDir dir;
  if (!anonymous_files_in(dir.path())) GTEST_SKIP() << "the file system has no files without a name";
  const Way ways[] = {
      {"a new name", "", false, false},
      {"a file replaced", "file", true, false},
      {"a file with a second link, staged", "linked", true, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::filesystem::remove_all(dir.file("t"));
    ASSERT_EQ(::mkdir(dir.file("t").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("t/work").c_str(), 0755), 0);
    const std::string target = dir.file("t/out");
    if (std::string(way.setup) != "") testenv::write_file(target, "the old bytes, longer than the new");
    if (std::string(way.setup) == "linked") {
      ASSERT_EQ(::link(target.c_str(), dir.file("t/second").c_str()), 0);
    }
    const std::string folders = dir.file("t/work");
    const OutputPlan plan{folders.c_str(), 0, 0, 0};
    const std::vector<std::string> calls = traced(dir, "", [&] {
      OutputFile file;
      open_and_write(&file, target, "new", &plan);
      EXPECT_EQ(file.way, way.staged ? OUTPUT_STAGED : OUTPUT_ANONYMOUS);
      ASSERT_EQ(output_commit(&file), 0) << std::strerror(errno);
    });
    EXPECT_EQ(testenv::read_file(target), "new");
    const std::vector<std::string> syncs = tracetest::after(calls, "sync");
    EXPECT_EQ(syncs, way.synced ? std::vector<std::string>{target} : std::vector<std::string>{})
        << "never the work folder's file";
    if (way.staged) {
      // Copied over the target, cut, synced, closed.
      const int cut = first_at(calls, "truncate " + target + " 3");
      ASSERT_GE(cut, 0);
      EXPECT_LT(first_at(calls, "write " + target), cut);
      EXPECT_EQ(first_at(calls, "sync " + target), cut + 1);
      EXPECT_LT(first_at(calls, "sync " + target), first_at(calls, "close " + target));
    } else if (way.synced) {
      // Synced, then linked under a temporary name renamed over it.
      const int linked = first_at(calls, "link " + target + " " + dir.file("t/.dvxtmp."));
      ASSERT_GE(linked, 0);
      EXPECT_LT(first_at(calls, "sync " + target), linked);
      EXPECT_EQ(first_at(calls, "rename " + dir.file("t/.dvxtmp.")), linked + 1);
    } else {
      EXPECT_GE(first_at(calls, "link " + target + " " + target), 0) << "linked to its name directly";
      EXPECT_LT(first_at(calls, "rename"), 0);
    }
  }
}

TEST(OutputCommit, AFailedSyncLeavesTheReplacedFileAsItWas) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("t").c_str(), 0755), 0);
  const std::string target = dir.file("t/out");
  testenv::write_file(target, "old");
  traced(dir, "sync:" + dir.file("t/") + ":0:EIO", [&] {
    OutputFile file;
    open_and_write(&file, target, "new");
    errno = 0;
    EXPECT_EQ(output_commit(&file), -1);
    EXPECT_EQ(errno, EIO);
    // A new name needs no sync: it is made all the same.
    open_and_write(&file, dir.file("t/fresh"), "fresh");
    EXPECT_EQ(output_commit(&file), 0) << std::strerror(errno);
  });
  EXPECT_EQ(testenv::read_file(target), "old");
  EXPECT_EQ(testenv::read_file(dir.file("t/fresh")), "fresh");
  EXPECT_EQ(names_in(dir.file("t")), (std::vector<std::string>{"fresh", "out"}));
}

// A SIGINT handler that notes how long the target was when it ran.
std::atomic<int> g_interrupts{0};
std::atomic<off_t> g_size_seen{-1};
int g_target_fd = -1;
void note_interrupt(int) {
  struct stat st;
  if (::fstat(g_target_fd, &st) == 0) g_size_seen.store(st.st_size);
  g_interrupts.fetch_add(1);
}

TEST(OutputCommit, NoStopSignalCutsTheCopyOverATargetShort) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("t").c_str(), 0755), 0);
  const std::string target = dir.file("t/out");
  testenv::write_file(target, std::string(100, 'o'));
  ASSERT_EQ(::link(target.c_str(), dir.file("second").c_str()), 0);
  g_target_fd = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(g_target_fd, 0);
  const std::string result(8 << 20, 'n');  // eight writes of the copy, each 20 ms long
  ASSERT_EQ(signal_catch(SIGINT, note_interrupt), 0);
  g_interrupts.store(0);
  g_size_seen.store(-1);
  const pthread_t self = pthread_self();
  traced(dir, "slow:" + target + ":20000", [&] {
    OutputFile file;
    open_and_write(&file, target, result);
    ASSERT_EQ(file.way, OUTPUT_STAGED);
    // Two interrupts once the copy has begun (the target's first byte is new).
    std::thread interrupter([&] {
      char first = 'o';
      while (first == 'o') {
        ::usleep(1000);
        ASSERT_EQ(::pread(g_target_fd, &first, 1, 0), 1);
      }
      pthread_kill(self, SIGINT);
      ::usleep(30000);
      pthread_kill(self, SIGINT);
    });
    EXPECT_EQ(output_commit(&file), 0) << std::strerror(errno);
    interrupter.join();
  });
  signal_restore(SIGINT);
  EXPECT_EQ(g_interrupts.load(), 2);
  EXPECT_EQ(g_size_seen.load(), static_cast<off_t>(result.size())) << "the handler ran once the target was cut";
  EXPECT_TRUE(testenv::read_file(dir.file("second")) == result);
  ::close(g_target_fd);
}

// What happened in which order while a staged target was copied over: 1
// a sync of the target, 2 the handler of a stop signal that came during
// the copy. The file door below the output path records the syncs and
// sends the signal at the copy's first write.
std::atomic<int> g_steps_seen{0};
int g_steps[8];
int g_watched_fd = -1;
void note_step(int step) {
  const int at = g_steps_seen.fetch_add(1);
  if (at < 8) g_steps[at] = step;
}
void note_stop(int) { note_step(2); }
int recording_sync(int fd) {
  if (fd == g_watched_fd) note_step(1);
  return file_ops_system()->fdatasync(fd);
}
ssize_t signalling_pwrite(int fd, const void* data, size_t n, off_t offset) {
  if (fd == g_watched_fd && offset == 0) ::raise(SIGTERM);
  return file_ops_system()->pwrite(fd, data, n, offset);
}

TEST(OutputCommit, ACopiedTargetIsSyncedBeforeAStopSignalThatCameDuringTheCopyActs) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("t").c_str(), 0755), 0);
  const std::string target = dir.file("t/out");
  const std::string other = dir.file("t/other");
  const std::string result(3 << 20, 'n');  // copied in three writes
  FileOps ops = *file_ops_system();
  ops.fdatasync = recording_sync;
  ops.pwrite = signalling_pwrite;
  ASSERT_EQ(signal_catch(SIGTERM, note_stop), 0);
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "a list named together" : "a commit of its own");
    testenv::write_file(target, "the old bytes");
    std::remove(dir.file("second").c_str());
    ASSERT_EQ(::link(target.c_str(), dir.file("second").c_str()), 0);
    testenv::write_file(other, "old other");
    g_steps_seen.store(0);
    const FileOps* before = file_ops_install(&ops);
    OutputFile file;
    open_and_write(&file, target, result);
    EXPECT_EQ(file.way, OUTPUT_STAGED);
    g_watched_fd = file.target_fd;
    if (together) {
      OutputFile second;
      open_and_write(&second, other, "new other");
      OutputFile* outs[] = {&second, &file};
      size_t failed = 9;
      size_t named = 9;
      EXPECT_EQ(output_commit_together(outs, 2, &failed, &named), 0) << std::strerror(errno);
      EXPECT_EQ(failed, 2u);
      EXPECT_EQ(named, 2u);
    } else {
      EXPECT_EQ(output_commit(&file), 0) << std::strerror(errno);
    }
    g_watched_fd = -1;
    file_ops_install(before);
    ASSERT_EQ(g_steps_seen.load(), 2);
    EXPECT_EQ(g_steps[0], 1) << "the sync first";
    EXPECT_EQ(g_steps[1], 2) << "then the signal's handler";
    EXPECT_TRUE(testenv::read_file(dir.file("second")) == result);
    if (together) {
      EXPECT_EQ(testenv::read_file(other), "new other");
    }
  }
  signal_restore(SIGTERM);
}

TEST(OutputCommit, ACommitInStepsChangesNoNameBeforeItsLastStep) {
  testenv::TempDir dir;
  if (!anonymous_files_in(dir.path())) GTEST_SKIP() << "the file system has no files without a name";
  ASSERT_EQ(::mkdir(dir.file("t").c_str(), 0755), 0);
  testenv::write_file(dir.file("t/a"), "old a");
  testenv::write_file(dir.file("t/c"), "old c");
  const std::vector<std::string> targets = {dir.file("t/a"), dir.file("t/b"), dir.file("t/c")};
  const std::vector<std::string> calls = traced(dir, "", [&] {
    for (bool keep : {false, true}) {
      SCOPED_TRACE(keep ? "published" : "discarded after standing by");
      OutputFile files[3];
      for (size_t i = 0; i < 3; ++i) open_and_write(&files[i], targets[i], "new " + std::to_string(i));
      for (OutputFile& f : files) ASSERT_EQ(output_seal(&f), 0) << std::strerror(errno);
      for (OutputFile& f : files) ASSERT_EQ(output_stand_by(&f), 0) << std::strerror(errno);
      for (OutputFile& f : files) EXPECT_EQ(f.fd, -1) << "closed while standing by";
      EXPECT_EQ(names_in(dir.file("t")).size(), 5u) << "a, c and three temporary names";
      EXPECT_EQ(testenv::read_file(targets[0]), "old a");
      EXPECT_EQ(testenv::read_file(targets[2]), "old c");
      for (OutputFile& f : files) {
        if (keep) {
          EXPECT_EQ(output_publish(&f), 0) << std::strerror(errno);
        } else {
          output_discard(&f);
        }
      }
    }
  });
  EXPECT_EQ(names_in(dir.file("t")), (std::vector<std::string>{"a", "b", "c"}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(testenv::read_file(targets[i]), "new " + std::to_string(i));
  // In the published pass: every sync and close before the first rename,
  // and the two files that replace one synced (b was new).
  const int first_rename = first_at(calls, "rename");
  ASSERT_GE(first_rename, 0);
  int last_sync_or_close = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    if (calls[i].rfind("sync ", 0) == 0 || calls[i].rfind("close ", 0) == 0) last_sync_or_close = i;
  }
  EXPECT_LT(last_sync_or_close, first_rename);
  EXPECT_EQ(tracetest::after(calls, "rename").size(), 3u);
  EXPECT_EQ(tracetest::after(calls, "sync"), (std::vector<std::string>{targets[0], targets[2], targets[0], targets[2]}));
}

TEST(OutputCommit, PositionedOutputsRefuseWhatCannotSeek) {
  testenv::TempDir dir;
  const OutputPlan positioned{nullptr, 0, 1, 0};
  // A FIFO nobody reads: refused at once, never waited on.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  OutputFile file;
  errno = 0;
  EXPECT_EQ(open_output(&file, dir.file("fifo"), &positioned), -1);
  EXPECT_EQ(errno, ESPIPE);
  // A pipe, as /dev/stdout leads to one.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string through = "/proc/self/fd/" + std::to_string(ends[1]);
  errno = 0;
  EXPECT_EQ(open_output(&file, through, &positioned), -1);
  EXPECT_EQ(errno, ESPIPE);
  // Opened for writing in order, the same pipe refuses a write at an
  // offset: nothing reaches it.
  ASSERT_EQ(open_output(&file, through), 0);
  ASSERT_EQ(output_before_write(&file), 0);
  errno = 0;
  EXPECT_EQ(output_write_at(&file, 0, "head", 4), -1);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_EQ(output_write(&file, "body", 4, nullptr), 0);
  ASSERT_EQ(output_commit(&file), 0);
  char got[16] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "body");
  ::close(ends[0]);
  ::close(ends[1]);
  // A regular file takes its head last, its position left where it was.
  ASSERT_EQ(open_output(&file, dir.file("rel"), &positioned), 0);
  ASSERT_EQ(output_write_at(&file, 4, "body", 4), 0);
  ASSERT_EQ(output_write_at(&file, 0, "head", 4), 0);
  EXPECT_EQ(file_lseek(file.fd, 0, SEEK_CUR), 0);
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(dir.file("rel")), "headbody");
}

TEST(OutputCommit, WholeOutputsAreNeverStaged) {
  testenv::TempDir dir;
  const OutputPlan whole{nullptr, 0, 0, 1};
  testenv::write_file(dir.file("store"), "old");
  ASSERT_EQ(::link(dir.file("store").c_str(), dir.file("second").c_str()), 0);
  OutputFile file;
  open_and_write(&file, dir.file("store"), "new", &whole);
  EXPECT_NE(file.way, OUTPUT_STAGED);
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(dir.file("store")), "new");
  EXPECT_EQ(testenv::read_file(dir.file("second")), "old") << "the second link keeps the old bytes";
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  for (const char* device : {"fifo", "/dev/null"}) {
    SCOPED_TRACE(device);
    errno = 0;
    EXPECT_EQ(open_output(&file, device[0] == '/' ? device : dir.file(device), &whole), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to try the folder as another user";
  // A writable file in a folder that takes no new file from its user.
  ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0755), 0);
  testenv::write_file(dir.file("ro/store"), "old");
  ASSERT_EQ(::chmod(dir.file("ro/store").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string path = dir.file("ro/store");
  const int status = as_nobody([&] {
    OutputFile f;
    if (open_output(&f, path, &whole) == 0) return 1;
    return errno == EACCES ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::read_file(path), "old");
  EXPECT_EQ(names_in(dir.file("ro")), std::vector<std::string>{"store"});
}

}  // namespace
}  // namespace test_output_commit
