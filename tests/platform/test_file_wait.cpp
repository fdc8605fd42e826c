// The door's waits (file_wait.h) and the process's signal pipe as other
// copies of the platform layer find it (signal_pipe.h):
//
//   - a signal noted while a thread waits on a pipe, a socket, a terminal
//     or a FIFO (to read, to write, to open a FIFO that has no reader)
//     ends that wait with
//     ECANCELED, whichever thread the handler ran in; a descriptor that is
//     ready is still read after the signal;
//   - a FIFO opened for reading does not wait for a writer, and its first
//     read waits for one instead of taking the missing writer for the end;
//   - bytes written into a pipe in pieces all arrive, in order;
//   - an EINTR that keeps coming is retried until a signal is noted, then
//     ends as ECANCELED, in every transfer of the door;
//   - a named input cut while it is read fails its last read with ESTALE;
//     one left alone, grown, opened for writing, or whose descriptor now
//     leads to another file ends as before;
//   - the variable DVX_SIGNAL_PIPE leads another copy to the pipe only
//     when it names that very pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/file_wait.h"
#include "platform/fileio.h"
#include "platform/signal_pipe.h"
#include "platform/signals.h"
#include "support/testenv.h"

namespace test_file_wait {
namespace {

using testenv::TempDir;

// SIGUSR1 noted in the signal pipe for the time of a test; the pipe is
// drained before and after.
class NotedSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    const int signals[] = {SIGUSR1};
    pipe_ = signal_pipe_open(signals, 1);
    ASSERT_GE(pipe_, 0);
    signal_pipe_drain(pipe_);
  }
  void TearDown() override {
    signal_pipe_drain(pipe_);
    signal_restore(SIGUSR1);
  }
  int pipe_ = -1;
};

// Runs call on a thread of its own; once the call is under way, SIGUSR1 is
// raised in this thread (so the handler runs where the call is not). The
// call must then end within the deadline; when it does not, `unblock`
// lets it go and the test fails. Answers the call's result and errno.
struct Outcome {
  long result;
  int err;
};
Outcome interrupted(const std::function<long()>& call, const std::function<void()>& unblock) {
  std::promise<void> started;
  auto done = std::async(std::launch::async, [&] {
    started.set_value();
    const long r = call();
    return Outcome{r, errno};
  });
  started.get_future().wait();
  ::raise(SIGUSR1);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the wait did not end after the signal";
    unblock();
  }
  return done.get();
}

TEST_F(NotedSignal, ASignalEndsAWaitOnAPipeOrAFifoInAnyThread) {
  TempDir dir;
  char byte = 0;
  {
    SCOPED_TRACE("a read of an idle pipe");
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const Outcome o = interrupted([&] { return static_cast<long>(file_read(p[0], &byte, 1)); },
                                  [&] { (void)!::write(p[1], "x", 1); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    ::close(p[0]);
    ::close(p[1]);
    signal_pipe_drain(pipe_);
  }
  {
    SCOPED_TRACE("a read of an idle socket");
    int s[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    const Outcome o = interrupted([&] { return static_cast<long>(file_read(s[0], &byte, 1)); },
                                  [&] { (void)!::write(s[1], "x", 1); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    ::close(s[0]);
    ::close(s[1]);
    signal_pipe_drain(pipe_);
  }
  {
    SCOPED_TRACE("a read of a terminal nobody types on");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = file_open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    const Outcome o = interrupted([&] { return static_cast<long>(file_read(terminal, &byte, 1)); },
                                  [&] { (void)!::write(master, "x\n", 2); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    file_close(terminal);
    ::close(master);
    signal_pipe_drain(pipe_);
  }
  {
    SCOPED_TRACE("a write into a full pipe");
    int p[2];
    ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
    const std::string fill(65536, 'f');
    while (::write(p[1], fill.data(), fill.size()) > 0) {
    }
    ::fcntl(p[1], F_SETFL, 0);
    const Outcome o = interrupted([&] { return static_cast<long>(file_write(p[1], fill.data(), fill.size())); },
                                  [&] {
                                    char sink[65536];
                                    (void)!::read(p[0], sink, sizeof sink);
                                  });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    ::close(p[0]);
    ::close(p[1]);
    signal_pipe_drain(pipe_);
  }
  {
    SCOPED_TRACE("a read of a FIFO whose writer sends nothing");
    ASSERT_EQ(::mkfifo(dir.file("held").c_str(), 0600), 0);
    const int writer = ::open(dir.file("held").c_str(), O_RDWR | O_NONBLOCK);
    const int fd = file_open(dir.file("held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Outcome o = interrupted([&] { return static_cast<long>(file_read(fd, &byte, 1)); },
                                  [&] { (void)!::write(writer, "x", 1); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    file_close(fd);
    ::close(writer);
    signal_pipe_drain(pipe_);
  }
  {
    SCOPED_TRACE("the open of a FIFO output nobody reads");
    ASSERT_EQ(::mkfifo(dir.file("unread").c_str(), 0600), 0);
    int reader = -1;
    const Outcome o = interrupted(
        [&] { return static_cast<long>(file_open_writer(dir.file("unread").c_str(), O_RDWR | O_CLOEXEC, 0666)); },
        [&] { reader = ::open(dir.file("unread").c_str(), O_RDONLY | O_NONBLOCK); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.err, ECANCELED);
    if (o.result >= 0) file_close(static_cast<int>(o.result));
    if (reader >= 0) ::close(reader);
  }
}

TEST_F(NotedSignal, AReadyDescriptorIsReadAfterASignal) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ASSERT_EQ(::write(p[1], "abc", 3), 3);
  ::raise(SIGUSR1);
  char buf[8] = {};
  EXPECT_EQ(file_read(p[0], buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // Nothing more: now the wait is the signal's.
  errno = 0;
  EXPECT_EQ(file_read(p[0], buf, sizeof buf), -1);
  EXPECT_EQ(errno, ECANCELED);
  ::close(p[0]);
  ::close(p[1]);
}

TEST(FileWait, AFifoIsOpenedForReadingWithoutWaitingAndItsFirstReadWaitsForAWriter) {
  TempDir dir;
  const std::string fifo = dir.file("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int fd = file_open(fifo.c_str(), O_RDONLY | O_CLOEXEC);  // no writer yet: returns at once
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor blocks, as asked";
  auto got = std::async(std::launch::async, [&] {
    std::string text;
    char buf[16];
    for (ssize_t n; (n = file_read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  });
  // A writer comes (perhaps only after the read began), writes and goes.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "records\n", 8), 8);
  ::close(writer);
  EXPECT_EQ(got.get(), "records\n");
  file_close(fd);
}

TEST(FileWait, AFifoOutputIsOpenedForWritingOnceItsReaderComes) {
  TempDir dir;
  const std::string fifo = dir.file("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto opened = std::async(std::launch::async, [&] { return file_open_writer(fifo.c_str(), O_RDWR | O_CLOEXEC, 0666); });
  const int reader = ::open(fifo.c_str(), O_RDONLY);  // waits for the writer's open
  ASSERT_GE(reader, 0);
  const int fd = opened.get();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_WRONLY);
  ASSERT_EQ(file_write_full(fd, "abc", 3, nullptr), 3);
  file_close(fd);
  char buf[8];
  EXPECT_EQ(::read(reader, buf, sizeof buf), 3);
  ::close(reader);
  // Any other name is opened as asked.
  const int plain = file_open_writer(dir.file("plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(::fcntl(plain, F_GETFL) & O_ACCMODE, O_RDWR);
  file_close(plain);
}

TEST(FileWait, BytesWrittenIntoAPipeInPiecesAllArriveInOrder) {
  std::string data(3 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 % 251);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  auto got = std::async(std::launch::async, [&] {
    std::string text;
    char buf[70000];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  });
  size_t written = 0;
  EXPECT_EQ(file_write_full(p[1], data.data(), data.size(), &written), static_cast<ssize_t>(data.size()));
  EXPECT_EQ(written, data.size());
  ::close(p[1]);
  EXPECT_TRUE(got.get() == data);
  ::close(p[0]);
}

// A door whose transfers are always interrupted.
ssize_t eintr_read(int, void*, size_t) { return errno = EINTR, -1; }
ssize_t eintr_write(int, const void*, size_t) { return errno = EINTR, -1; }
ssize_t eintr_pread(int, void*, size_t, off_t) { return errno = EINTR, -1; }
ssize_t eintr_pwrite(int, const void*, size_t, off_t) { return errno = EINTR, -1; }

TEST_F(NotedSignal, AnInterruptionThatKeepsComingEndsOnceASignalIsNoted) {
  TempDir dir;
  testenv::write_file(dir.file("f"), "0123456789");
  const int fd = file_open(dir.file("f").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileOps ops = *file_ops_system();
  ops.read = eintr_read;
  ops.write = eintr_write;
  ops.pread = eintr_pread;
  ops.pwrite = eintr_pwrite;
  const FileOps* old = file_ops_install(&ops);
  char buf[4];
  const struct Row {
    const char* call;
    std::function<long()> run;
  } rows[] = {
      {"read", [&] { return static_cast<long>(file_read(fd, buf, sizeof buf)); }},
      {"write", [&] { return static_cast<long>(file_write(fd, "ab", 2)); }},
      {"pread", [&] { return static_cast<long>(file_pread(fd, buf, sizeof buf, 0)); }},
      {"pwrite", [&] { return static_cast<long>(file_pwrite(fd, "ab", 2, 0)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    errno = 0;
    EXPECT_EQ(row.run(), -1);
    EXPECT_EQ(errno, EINTR) << "before the signal: retried by the caller";
  }
  ::raise(SIGUSR1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    errno = 0;
    EXPECT_EQ(row.run(), -1);
    EXPECT_EQ(errno, ECANCELED);
  }
  // The loops that retry EINTR end too.
  errno = 0;
  EXPECT_EQ(file_read_full(fd, buf, sizeof buf), -1);
  EXPECT_EQ(errno, ECANCELED);
  size_t written = 7;
  EXPECT_EQ(file_write_full(fd, "ab", 2, &written), -1);
  EXPECT_EQ(errno, ECANCELED);
  EXPECT_EQ(written, 0u);
  file_ops_install(old);
  file_close(fd);
}

// A 10-byte file read 4 bytes at a time to its end, with `change` done
// after the first read: the last read's answer and errno.
struct End {
  ssize_t last;
  int err;
};
End read_to_end(const std::string& path, int flags, const std::function<void()>& change, bool positioned) {
  const int fd = file_open(path.c_str(), flags | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  char buf[4];
  off_t at = 0;
  ssize_t got = 0;
  bool first = true;
  do {
    errno = 0;
    got = positioned ? file_pread(fd, buf, sizeof buf, at) : file_read(fd, buf, sizeof buf);
    if (got > 0) at += got;
    if (first) change();
    first = false;
  } while (got > 0);
  const End end{got, errno};
  file_close(fd);
  return end;
}

TEST(FileEnd, ANamedInputCutWhileItIsReadFailsItsLastRead) {
  TempDir dir;
  const std::string path = dir.file("in.dat");
  const auto cut_to = [&](off_t size) { return [&path, size] { ASSERT_EQ(::truncate(path.c_str(), size), 0); }; };
  const struct Row {
    const char* what;
    int flags;
    std::function<void()> change;
    ssize_t last;
    int err;
  } rows[] = {
      {"cut below what was read", O_RDONLY, cut_to(2), -1, ESTALE},
      {"cut inside what is still to read", O_RDONLY, cut_to(7), -1, ESTALE},
      {"cut to nothing", O_RDONLY, cut_to(0), -1, ESTALE},
      {"left alone", O_RDONLY, [] {}, 0, 0},
      {"grown", O_RDONLY, [&] { testenv::write_file(path, "0123456789abc"); }, 0, 0},
      {"opened for writing too (not an input)", O_RDWR, cut_to(2), 0, 0},
  };
  for (bool positioned : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (positioned ? ", pread" : ", read"));
      testenv::write_file(path, "0123456789");
      const End end = read_to_end(path, row.flags, row.change, positioned);
      EXPECT_EQ(end.last, row.last);
      EXPECT_EQ(end.err, row.err);
    }
  }
}

TEST(FileEnd, ADescriptorThatNowLeadsToAnotherFileIsNotJudgedByTheFirst) {
  TempDir dir;
  testenv::write_file(dir.file("long"), std::string(1000, 'l'));
  testenv::write_file(dir.file("short"), "s");
  const int fd = file_open(dir.file("long").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Closed and opened again behind the door's back: the same number, a
  // shorter file.
  ::close(fd);
  ASSERT_EQ(::open(dir.file("short").c_str(), O_RDONLY | O_CLOEXEC), fd);
  char buf[8];
  EXPECT_EQ(file_read(fd, buf, sizeof buf), 1);
  EXPECT_EQ(file_read(fd, buf, sizeof buf), 0);
  ::close(fd);
}

// A file of sysfs tells a size of a page and holds less: it reads to its
// end as it always did.
TEST(FileEnd, AFileThatHoldsLessThanItsSizeSaysEndsWhereItsContentEnds) {
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat st {};
  if (::stat(path, &st) != 0 || st.st_size == 0) GTEST_SKIP() << "no sysfs attribute to read here: " << path;
  const int fd = file_open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << path << " cannot be read here";
  char buf[8192];
  const ssize_t got = file_read_full(fd, buf, sizeof buf);
  EXPECT_GT(got, 0);
  EXPECT_LT(got, st.st_size);
  file_close(fd);
}

// Runs body in a child process, where the copy of this layer has made no
// pipe of its own; answers its exit code (2: the copy had one already, the
// test cannot look from outside it).
int in_fresh_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv(kSignalPipeVariable);
    if (signal_pipe_reader() >= 0) ::_exit(2);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The variable's text for a pipe's reading end, with its inode moved by
// `skew`.
std::string text_for(int fd, int skew) {
  struct stat st {};
  ::fstat(fd, &st);
  return std::to_string(fd) + ":" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + skew);
}

TEST(SignalPipeVariable, AnotherCopyFindsThePipeOnlyWhereTheVariableNamesThatPipe) {
  const int found = in_fresh_child([] {
    int p[2];
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return 10;
    ::setenv(kSignalPipeVariable, text_for(p[0], 0).c_str(), 1);
    if (signal_pipe_reader() != p[0]) return 11;
    if (signal_pipe_pending()) return 12;
    if (::write(p[1], "x", 1) != 1) return 13;
    if (!signal_pipe_pending()) return 14;
    return 0;
  });
  if (found == 2) GTEST_SKIP() << "this process made its own pipe before the test";
  EXPECT_EQ(found, 0);
  // Inherited by a program that has another descriptor under the number:
  // the inode tells, and there is no pipe.
  const int refused = in_fresh_child([] {
    int p[2];
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return 10;
    ::setenv(kSignalPipeVariable, text_for(p[0], 1).c_str(), 1);
    if (signal_pipe_reader() != -1) return 11;
    if (signal_pipe_pending()) return 12;
    ::setenv(kSignalPipeVariable, "not a pipe", 1);
    return signal_pipe_reader() == -1 ? 0 : 13;
  });
  if (refused == 2) GTEST_SKIP() << "this process made its own pipe before the test";
  EXPECT_EQ(refused, 0);
}

TEST(SignalPipeVariable, TheCopyThatMakesThePipeNamesIt) {
  const int fd = signal_pipe_make();
  ASSERT_GE(fd, 0);
  const char* text = std::getenv(kSignalPipeVariable);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), text_for(fd, 0));
  EXPECT_EQ(signal_pipe_make(), fd);
  EXPECT_EQ(signal_pipe_reader(), fd);
}

}  // namespace
}  // namespace test_file_wait
