// Waits and signals, end to end with the real commands:
//
//   - SIGTERM, SIGINT and SIGHUP end a run that waits on a pipe or a FIFO
//     (an idle input pipe, a full output pipe, a FIFO output nobody opens,
//     a FIFO input held open without data, a FIFO input nobody opens)
//     within a few seconds, by the signal's own status, with nothing on
//     standard error and nothing left in the work folder or beside the
//     target; without the waits in poll the run would wait until the
//     other side moved;
//   - a FIFO output waits for its reader, who then gets every record (an
//     output opened for reading and writing would have put them into the
//     FIFO and gone);
//   - a read interrupted again and again (EINTR from the fault injection)
//     ends on SIGTERM in the native, COBOL and Micro Focus readers;
//   - a signal that comes after the output took its name (the run is
//     writing its closing messages into a full standard error) leaves the
//     success's exit code and the complete output;
//   - a reader that closes the output pipe early ends the run by SIGPIPE
//     with nothing on standard error (`cat in | dravo ... -w | head`);
//   - an input cut by another process while it is read is a read error
//     (message 35, exit 1) in the native, COBOL sequential and Micro Focus
//     sequential readers, where it used to pass for a shorter input.
//
// No test waits a fixed time for the command to reach its wait: it polls,
// with a generous deadline, until every thread of the command sleeps and
// its processor time stands still, with the plug-in loaded (so the
// command's own signal handling is in place).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_process.h"

namespace test_dravo_waits {
namespace {

using e2e::Background;
using e2e::SafetySpace;

// The promise is half a second; the limit leaves room for a loaded
// machine, while a run deaf to the signal would not end at all.
constexpr auto kEndLimit = std::chrono::seconds(5);

const char* signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGPIPE";
}

// Starts a program of the build in the workspace folder with `in`, `out`
// and `err` as its standard input, output and error (-1: /dev/null, the
// file .stdout, the file .stderr), and no other descriptor of the test's.
// The test's copies of the descriptors stay open; the termination signals
// have their default handling.
Background launch(const SafetySpace& ws, const std::string& program, const std::vector<std::string>& words, int in,
                  int out, int err) {
  const e2e::Command command(ws, program, words);
  Background bg;
  bg.pid = ::fork();
  if (bg.pid == 0) command.exec(in >= 0 ? in : e2e::Command::kNullInput, out, err, true, e2e::RunAs{});
  return bg;
}

// in.dat for a reader's row: the records themselves, or the file a copy
// by dravo with the words `made_by` makes of them (in.txt to in.dat).
// false, after a failure is added, when the file could not be made.
bool make_input(const SafetySpace& ws, const std::string& records, const char* made_by) {
  ws.write("in.txt", records);
  if (made_by == nullptr) {
    const bool moved = ::rename(ws.path("in.txt").c_str(), ws.path("in.dat").c_str()) == 0;
    EXPECT_TRUE(moved) << std::strerror(errno);
    return moved;
  }
  const e2e::RunResult made = ws.shell(e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo") + " " + made_by);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return made.exit_code == 0;
}

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The state letter of /proc/.../stat and the processor ticks (user and
// system) it gives; false when the file is gone.
bool stat_of(const std::string& path, char* state, unsigned long long* ticks) {
  const std::string text = text_of(path);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  if (fields.size() < 13) return false;
  *state = fields[0][0];
  *ticks = std::stoull(fields[11]) + std::stoull(fields[12]);  // utime and stime
  return true;
}

// True when every thread of the process sleeps; *ticks its processor time.
bool all_asleep(pid_t pid, unsigned long long* ticks) {
  char state = 0;
  if (!stat_of("/proc/" + std::to_string(pid) + "/stat", &state, ticks)) return false;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = ::opendir(tasks.c_str());
  if (d == nullptr) return false;
  bool asleep = true;
  while (dirent* t = ::readdir(d)) {
    if (t->d_name[0] == '.') continue;
    unsigned long long unused = 0;
    if (stat_of(tasks + "/" + t->d_name + "/stat", &state, &unused) && state != 'S') asleep = false;
  }
  ::closedir(d);
  return asleep;
}

// Polls until the command waits: the native plug-in is loaded, and over
// five looks 20 ms apart every thread sleeps and the processor time stays
// the same. `step` runs at each look (feeding, draining). false when the
// command ended or the deadline passed first.
bool wait_until_waiting(Background* bg, const std::function<void()>& step = [] {}) {
  const std::string maps = "/proc/" + std::to_string(bg->pid) + "/maps";
  int quiet = 0;
  unsigned long long last = ~0ull;
  return e2e::poll_until(bg, [&] {
    step();
    unsigned long long ticks = 0;
    const bool asleep = all_asleep(bg->pid, &ticks) && text_of(maps).find("dvxntfs") != std::string::npos;
    quiet = asleep && ticks == last ? quiet + 1 : 0;
    last = ticks;
    if (quiet >= 5) return true;
    ::usleep(20000);
    return false;
  });
}

// Waits for the end after the signal went; false (the command killed)
// when it did not end within kEndLimit. *took is the time it took.
bool ends_within_limit(Background* bg, std::chrono::milliseconds* took) {
  const auto from = std::chrono::steady_clock::now();
  while (!e2e::poll_end(bg)) {
    if (std::chrono::steady_clock::now() - from > kEndLimit) {
      ::kill(bg->pid, SIGKILL);
      ::waitpid(bg->pid, &bg->status, 0);
      bg->ended = true;
      return false;
    }
    ::usleep(1000);
  }
  *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
  return true;
}

// ---------------------------------------------------------------------------
// A termination signal while the run waits on a pipe or a FIFO

// What the command waits on, and how the test sets it up.
enum class Wait { kIdleInputPipe, kFullOutputPipe, kFifoOutputUnread, kFifoInputHeldOpen, kFifoInputUnopened };

const char* wait_name(Wait w) {
  switch (w) {
    case Wait::kIdleInputPipe: return "an idle input pipe";
    case Wait::kFullOutputPipe: return "a full output pipe";
    case Wait::kFifoOutputUnread: return "a FIFO output nobody opens";
    case Wait::kFifoInputHeldOpen: return "a FIFO input held open";
    case Wait::kFifoInputUnopened: return "a FIFO input nobody opens";
  }
  return "";
}

TEST(DravoWaits, ATerminationSignalEndsAWaitOnAPipeOrAFifo) {
  const std::string records = e2e::make_records(20000, 100, 0);  // 2 MB: more than any pipe holds
  struct Row {
    Wait wait;
    const char* program;
  };
  std::vector<Row> rows;
  for (Wait w : {Wait::kIdleInputPipe, Wait::kFullOutputPipe, Wait::kFifoOutputUnread, Wait::kFifoInputHeldOpen,
                 Wait::kFifoInputUnopened})
    rows.push_back({w, "dravo"});
  rows.push_back({Wait::kFifoInputHeldOpen, "dravoex"});
  rows.push_back({Wait::kFullOutputPipe, "dravoex"});
  for (const Row& row : rows) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(row.program) + ", " + wait_name(row.wait) + ", " + signal_name(sig));
      SafetySpace ws;
      ws.write("in.txt", records);
      ws.write("target.txt", "the old target\n");
      int in = -1;      // the command's standard input and output (-1: the usual ones)
      int out = -1;
      int given = -1;   // the end of the test's pipe the command has: closed in the test once started
      int held = -1;    // what the test holds open until the end: the other end, or a FIFO
      std::string input = "in.txt";
      std::string output = "target.txt";
      int ends[2] = {-1, -1};
      switch (row.wait) {
        case Wait::kIdleInputPipe:
          ASSERT_EQ(::pipe(ends), 0);
          in = given = ends[0];
          held = ends[1];  // nothing is ever written
          input = "";
          break;
        case Wait::kFullOutputPipe:
          ASSERT_EQ(::pipe(ends), 0);
          out = given = ends[1];
          held = ends[0];  // nothing is ever read
          output = "";
          break;
        case Wait::kFifoOutputUnread:
          ASSERT_EQ(::mkfifo(ws.path("out.fifo").c_str(), 0600), 0);
          output = "out.fifo";
          break;
        case Wait::kFifoInputHeldOpen:
          ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
          held = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK);
          ASSERT_GE(held, 0);
          input = "in.fifo";
          break;
        case Wait::kFifoInputUnopened:
          ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
          input = "in.fifo";
          break;
      }
      std::vector<std::string> words;
      if (std::string(row.program) == "dravo") {
        words = {"-s", "-T", "fix", "-L", "lf", "-z", "100", "-0.8asc"};
        if (output.empty()) {
          words.push_back("-w");
        } else {
          words.push_back("-o");
          words.push_back(output);
        }
        if (!input.empty()) words.push_back(input);
      } else {
        words = {"-sort", "key=0.8asc", "-record", "recform=txtfix", "-input", "reclen=100", "file=" + input,
                 "-output", "linedlmt=lf"};
        if (!output.empty()) words.push_back("file=" + output);
      }
      Background bg = launch(ws, row.program, words, in, out, -1);
      if (given >= 0) ::close(given);
      const bool waiting = wait_until_waiting(&bg);
      if (!waiting) ::kill(bg.pid, SIGKILL);
      ASSERT_TRUE(waiting) << "the command never waited\n" << ws.read(".stderr");
      ASSERT_EQ(::kill(bg.pid, sig), 0);
      std::chrono::milliseconds took{0};
      const bool ended = ends_within_limit(&bg, &took);
      if (held >= 0) ::close(held);
      ASSERT_TRUE(ended) << "still waiting " << kEndLimit.count() << " s after the signal";
      EXPECT_TRUE(WIFSIGNALED(bg.status) && WTERMSIG(bg.status) == sig) << "wait status " << bg.status;
      EXPECT_EQ(ws.read(".stderr"), "");
      EXPECT_TRUE(ws.files_in("work").empty());
      EXPECT_EQ(ws.read("target.txt"), "the old target\n");
      std::vector<std::string> names = {".stderr", ".stdout", "in.txt", "target.txt", "work"};
      if (row.wait == Wait::kFifoOutputUnread) names.insert(names.begin() + 3, "out.fifo");
      if (row.wait == Wait::kFifoInputHeldOpen || row.wait == Wait::kFifoInputUnopened)
        names.insert(names.begin() + 2, "in.fifo");
      EXPECT_EQ(ws.files_in(""), names) << "ended after " << took.count() << " ms";
    }
  }
}

// A FIFO output is opened once its reader comes, and the reader gets every
// record; the command waits for it meanwhile.
TEST(DravoWaits, AFifoOutputWaitsForItsReaderWhoGetsEveryRecord) {
  SafetySpace ws;
  const std::string records = "pear\napple\nfig\n";
  ws.write("in.txt", records);
  ASSERT_EQ(::mkfifo(ws.path("out.fifo").c_str(), 0600), 0);
  Background bg = launch(ws, "dravo", {"-s", "-T", "fix", "-L", "lf", "-z", "10", "-o", "out.fifo", "in.txt"}, -1, -1, -1);
  const bool waiting = wait_until_waiting(&bg);
  if (!waiting) ::kill(bg.pid, SIGKILL);
  ASSERT_TRUE(waiting) << "the command ended before a reader came\n" << ws.read(".stderr");
  const int reader = ::open(ws.path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string got;
  e2e::wait_end(&bg, [&] {
    char buf[256];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  });
  char buf[256];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(reader);
  ASSERT_TRUE(WIFEXITED(bg.status) && WEXITSTATUS(bg.status) == 0) << bg.status << "\n" << ws.read(".stderr");
  EXPECT_EQ(got, "apple\nfig\npear\n");
}

// A read that is interrupted again and again (the fault injection's EINTR
// on every read of the input) is retried until a signal asks for the end:
// then the run ends by that signal, in each reader, instead of retrying
// for ever at full speed.
TEST(DravoWaits, AReadInterruptedAgainAndAgainEndsOnATerminationSignal) {
  const std::string records = e2e::make_records(2000, 100, 0);
  struct Row {
    const char* reader;
    std::vector<std::string> words;
    const char* made_by;  // the copy that makes in.dat from in.txt, or nullptr: in.dat is in.txt
    const char* module;   // the library that reads the input
  } rows[] = {
      {"native", {"-c", "-Z", "f", "-z", "100", "-o", "out.dat", "in.dat"}, nullptr, "dvxntfs"},
      {"COBOL record sequential", {"-c", "-Z", "f", "-z", "100", "-F", "dos,cobseq", "-o", "out.dat", "in.dat"},
       nullptr, "klxfrm"},
      {"Micro Focus sequential", {"-c", "-Z", "f", "-z", "100", "-F", "dos,mfcseq", "-o", "out.dat", "in.dat"},
       "-c -Z f -z 100 -F mfcseq,dos -o in.dat in.txt", "dvxmfcblrt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reader);
    SafetySpace ws;
    ASSERT_TRUE(make_input(ws, records, row.made_by));
    Background bg;
    {
      testenv::ScopedEnv faults("DVX_FAULT_INJECT", "read:in.dat:0:EINTR");
      bg = launch(ws, "dravo", row.words, -1, -1, -1);
    }
    const std::string input = ws.real("in.dat");
    const std::string maps = "/proc/" + std::to_string(bg.pid) + "/maps";
    const bool reading = e2e::poll_until(&bg, [&] {
      return e2e::has_open_file(bg.pid, input) && text_of(maps).find(row.module) != std::string::npos;
    });
    if (!reading) ::kill(bg.pid, SIGKILL);
    ASSERT_TRUE(reading) << "the input was never open\n" << ws.read(".stderr");
    ASSERT_EQ(::kill(bg.pid, SIGTERM), 0);
    std::chrono::milliseconds took{0};
    ASSERT_TRUE(ends_within_limit(&bg, &took)) << "still retrying " << kEndLimit.count() << " s after the signal";
    EXPECT_TRUE(WIFSIGNALED(bg.status) && WTERMSIG(bg.status) == SIGTERM) << "wait status " << bg.status;
    EXPECT_EQ(ws.read(".stderr"), "");
    EXPECT_FALSE(ws.exists("out.dat"));
  }
}

// ---------------------------------------------------------------------------
// The status a signal leaves

// A signal that comes once the output has its name changes nothing: the
// run is held in its closing messages, which go into a standard error the
// test has filled up, when the signal goes. Without the waits in poll the
// run would wait there until the test drains the pipe, which it does
// after the signal either way.
TEST(DravoSignalStatus, ASignalAfterTheOutputTookItsNameKeepsTheSuccess) {
  const std::string records = e2e::make_records(2000, 40, 0);
  for (int sig : {SIGPIPE, SIGTERM}) {
    SCOPED_TRACE(signal_name(sig));
    SafetySpace ws;
    ws.write("target.txt", "the old target\n");
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    // -l 2: a copy's messages are a banner at the start, and the counts
    // and a banner once the output has its name.
    Background bg = launch(ws, "dravo", {"-c", "-T", "fix", "-L", "lf", "-z", "40", "-l", "2", "-o", "target.txt",
                                         "in.fifo"},
                           -1, -1, err[1]);
    ::close(err[1]);
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    std::string messages;
    const auto take_messages = [&] {
      char buf[4096];
      for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) messages.append(buf, static_cast<size_t>(n));
    };
    ASSERT_TRUE(e2e::poll_until(&bg, [&] {
      take_messages();
      return messages.find("Dravo Kernel") != std::string::npos;
    })) << messages;
    // The run is reading its input: standard error fills up now, through
    // a description of its own (one that does not wait), then the input
    // comes and ends.
    const int filler = ::open(("/proc/self/fd/" + std::to_string(err[0])).c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::string junk(4096, 'x');
    while (::write(filler, junk.data(), junk.size()) > 0) {
    }
    size_t at = 0;
    while (at < records.size()) {
      const ssize_t put = ::write(fifo, records.data() + at, records.size() - at);
      if (put > 0) at += static_cast<size_t>(put);
      else ::usleep(1000);
    }
    ::close(fifo);
    ASSERT_TRUE(e2e::poll_until(&bg, [&] { return ws.read("target.txt") == records; }))
        << "the output never took its name\n" << messages;
    ASSERT_FALSE(e2e::poll_end(&bg)) << "the run ended without its closing messages";
    ASSERT_EQ(::kill(bg.pid, sig), 0);
    e2e::wait_end(&bg, [&] { take_messages(); });
    ::close(filler);
    ::close(err[0]);
    EXPECT_TRUE(WIFEXITED(bg.status) && WEXITSTATUS(bg.status) == 0) << "wait status " << bg.status;
    EXPECT_EQ(ws.read("target.txt"), records);
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// A reader that goes early (`cat in | dravo ... -w | head`): the run ends
// by SIGPIPE, and standard error stays empty, for a sort (which writes at
// its end) and a copy (which writes as it reads).
TEST(DravoSignalStatus, AReaderThatGoesEarlyEndsTheRunBySigpipeWithoutAWord) {
  const std::string records = e2e::make_records(50000, 100, 0);  // 5 MB
  for (const char* function : {"-s", "-c"}) {
    SCOPED_TRACE(function);
    SafetySpace ws;
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    Background bg = launch(ws, "dravo", {function, "-T", "fix", "-L", "lf", "-z", "100", "-0.8asc", "-w"}, in[0],
                           out[1], -1);
    ::close(in[0]);
    ::close(out[1]);
    // cat: the whole input, then its end (a write into a pipe that lost
    // its reader fails and ends the feeding).
    std::thread cat([&] {
      e2e::IgnorePipeSignal quiet;
      size_t at = 0;
      while (at < records.size()) {
        const ssize_t put = ::write(in[1], records.data() + at, records.size() - at);
        if (put <= 0) break;
        at += static_cast<size_t>(put);
      }
      ::close(in[1]);
    });
    // head -1: one line, then gone.
    std::string first;
    char c = 0;
    while (first.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) first += c;
    ::close(out[0]);
    e2e::wait_end(&bg, [] {});
    cat.join();
    EXPECT_EQ(first.size(), 100u);
    EXPECT_TRUE(WIFSIGNALED(bg.status) && WTERMSIG(bg.status) == SIGPIPE) << "wait status " << bg.status;
    EXPECT_EQ(ws.read(".stderr"), "");
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// ---------------------------------------------------------------------------
// An input that shrinks while it is read

// The copy writes each block into an output pipe that the test leaves
// unread, so the reading stops a few blocks into the 12 MB input; the
// test cuts the input to half, then reads the pipe to its end.
TEST(DravoShrinkingInput, AnInputCutWhileItIsReadIsAReadError) {
  const std::string records = e2e::make_records(120000, 100, 0);
  struct Row {
    const char* reader;
    std::vector<std::string> words;  // the copy to standard output
    const char* made_by;             // the copy that makes in.dat from in.txt, or nullptr: in.dat is in.txt
    const char* detail;              // the reader's name for the error
  } rows[] = {
      {"native fixed records", {"-c", "-Z", "f", "-z", "100", "-w", "in.dat"}, nullptr, "(IN_FILE_INVALID)"},
      {"native text lines", {"-c", "-T", "fix", "-L", "lf", "-z", "100", "-w", "in.dat"}, nullptr,
       "(IN_FILE_INVALID)"},
      {"COBOL record sequential", {"-c", "-Z", "f", "-z", "100", "-F", "dos,cobseq", "-w", "in.dat"}, nullptr,
       "(0x30)"},
      {"Micro Focus sequential", {"-c", "-Z", "f", "-z", "100", "-F", "dos,mfcseq", "-w", "in.dat"},
       "-c -Z f -z 100 -F mfcseq,dos -o in.dat in.txt", "(1006)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reader);
    SafetySpace ws;
    ASSERT_TRUE(make_input(ws, records, row.made_by));
    struct stat st {};
    ASSERT_EQ(::stat(ws.path("in.dat").c_str(), &st), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    Background bg = launch(ws, "dravo", row.words, -1, out[1], -1);
    ::close(out[1]);
    // The first bytes in the pipe: the input is open, its size taken.
    ASSERT_TRUE(e2e::poll_until(&bg, [&] {
      int waiting = 0;
      return ::ioctl(out[0], FIONREAD, &waiting) == 0 && waiting > 0;
    })) << ws.read(".stderr");
    ASSERT_EQ(::truncate(ws.path("in.dat").c_str(), st.st_size / 2), 0);
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    size_t copied = 0;
    e2e::wait_end(&bg, [&] { copied += e2e::drain(out[0]); });
    copied += e2e::drain(out[0]);
    ::close(out[0]);
    ASSERT_TRUE(WIFEXITED(bg.status)) << "wait status " << bg.status;
    EXPECT_EQ(WEXITSTATUS(bg.status), 1);
    EXPECT_NE(ws.read(".stderr").find(std::string("Error occurred during the file (in.dat) reading.") + row.detail),
              std::string::npos)
        << ws.read(".stderr");
    EXPECT_LE(copied, static_cast<size_t>(st.st_size / 2)) << "more than the input holds now";
  }
}

}  // namespace
}  // namespace test_dravo_waits
