// Files of the front end that are FIFOs: a storage file named on the
// command line or chosen to open, the history file, a file saved to, the
// input of the record preview and of OK's check. None of them may hold the
// window up (a plain open of a FIFO waits for the other side); each is
// answered at once, with the message the file's failure has anyway (201 for
// a storage file that cannot be read, 204 for one that cannot be written),
// or, for the preview, with nothing shown.
//
// A release thread opens each FIFO from the other side after a few seconds,
// so that code which does wait ends anyway and the test fails on the time
// it took instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/param/definition_check.h"
#include "gui/preview/record_preview.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"
#include "shell_env.h"

namespace test_fifo_files {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPrompt = std::chrono::seconds(2);    // an answer at once takes far less
constexpr auto kRelease = std::chrono::seconds(4);   // the release thread's first attempt

// Makes a FIFO and, from kRelease on, keeps opening it from both sides
// (without waiting) so that an open waiting on it returns.
class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([this] {
      const auto start = Clock::now();
      while (!stop_) {
        if (Clock::now() - start >= kRelease) {
          for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
            const int fd = ::open(path_.c_str(), flags | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~Fifo() {
    stop_ = true;
    thread_.join();
  }
  const std::string& path() const { return path_; }
  bool still_a_fifo() const {
    struct stat st;
    return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs f and answers whether it came back promptly.
template <typename F>
bool prompt(F f) {
  const auto start = Clock::now();
  f();
  return Clock::now() - start < kPrompt;
}

TEST(FifoFiles, AStorageFileNamedOnTheCommandLineGives201AtOnce) {
  ShellEnv env;
  Fifo fifo(env.file("s.ini"));
  bool started = false;
  EXPECT_TRUE(prompt([&] {
    started = env.start(fifo.path());
    env.run_posted();
  }));
  ASSERT_TRUE(started);
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgFileNotValid});
  EXPECT_NE(env.messages.last().text.find(fifo.path()), std::string::npos) << env.messages.last().text;
  EXPECT_FALSE(env.shell->state().batch_mode);
  EXPECT_EQ(env.view.last_param(), nullptr);
  EXPECT_FALSE(env.view.destroyed);
}

TEST(FifoFiles, AStorageFileChosenToOpenGives201AtOnce) {
  ShellEnv env;
  ASSERT_TRUE(env.start());
  env.run_posted();
  Fifo fifo(env.file("chosen.ini"));
  for (int command : {kCmdOpen, kCmdRun}) {
    SCOPED_TRACE(command);
    env.messages.shown.clear();
    env.files.answers.push_back(fifo.path());
    EXPECT_TRUE(prompt([&] { env.shell->on_command(command); }));
    EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgFileNotValid});
    EXPECT_TRUE(env.view.posted.empty());
    EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
  }
}

// A history file that is a FIFO reads as empty (the defaults) and cannot
// be written at the end (204); the FIFO stays.
TEST(FifoFiles, AHistoryFileThatIsAFifoGivesTheDefaultsAnd204AtTheEnd) {
  ShellEnv env;
  const std::string folder = env.file("hist");
  std::filesystem::create_directories(folder);
  Fifo fifo(folder + "/h.ini");
  testenv::write_file(env.file("user.ini"),
                      "[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:" + folder + "\nHISTORY_FNAME=sz:h.ini\n");
  bool started = false;
  EXPECT_TRUE(prompt([&] {
    started = env.start();
    env.run_posted();
  }));
  ASSERT_TRUE(started);
  EXPECT_EQ(env.history(), fifo.path());
  EXPECT_TRUE(env.messages.shown.empty());
  EXPECT_TRUE(env.view.checked(kCmdToolBar));
  EXPECT_TRUE(env.view.checked(kCmdSaveStatus));
  EXPECT_TRUE(prompt([&] { env.shell->on_close(); }));
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgCannotOutput});
  EXPECT_TRUE(fifo.still_a_fifo());
}

TEST(FifoFiles, SavingToAFifoGives204AtOnce) {
  ShellEnv env;
  ASSERT_TRUE(env.start());
  env.run_posted();
  env.shell->on_command(kCmdSort);
  FakeParamWindow* p = env.view.last_param();
  ASSERT_NE(p, nullptr);
  p->view.set_text(kIdInputFiles, "/in.txt");
  p->view.set_text(kIdOutputFile, "/out.txt");
  p->view.set_text(kIdKeys, "1.8asc");
  Fifo fifo(env.file("saved.ini"));
  env.files.answers.push_back(fifo.path());
  EXPECT_TRUE(prompt([&] { env.shell->on_command(kCmdSaveAs); }));
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgCannotOutput});
  EXPECT_TRUE(fifo.still_a_fifo());
}

// The preview shows nothing for an input that is a FIFO, in every format
// it reads (the COBOL ones would wait inside the run-time's open).
TEST(FifoFiles, ThePreviewOfAFifoInputShowsNothingAtOnce) {
  testenv::TempDir dir;
  Fifo fifo(dir.file("in.fifo"));
  for (uint8_t format : {kFmtText, kFmtBinaryFix, kFmtCobolSeqFix, kFmtCobolSeqVar, kFmtCobolRelFix,
                         kFmtCobolIdxFix, kFmtCobolIdxVar}) {
    SCOPED_TRACE(static_cast<int>(format));
    PreviewInput input;
    input.input_name = fifo.path();
    input.input_format_code = format;
    input.is_text = format == kFmtText;
    input.record_length = 80;
    RecordPreview preview;
    bool shown = true;
    EXPECT_TRUE(prompt([&] { shown = load_preview(input, &preview); }));
    EXPECT_FALSE(shown);
    std::vector<uint8_t> raw;
    EXPECT_TRUE(prompt([&] { shown = read_native_preview(input, &raw); }));
    EXPECT_FALSE(shown);
  }
}

// OK's check of an input opens it for reading: a FIFO input opens at once
// (the run reads it later), it is no reason to wait.
TEST(FifoFiles, OksCheckOfAFifoInputDoesNotWait) {
  testenv::TempDir dir;
  Fifo fifo(dir.file("in.fifo"));
  int error = -1;
  EXPECT_TRUE(prompt([&] { error = input_open_error(fifo.path()); }));
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace test_fifo_files
