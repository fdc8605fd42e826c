// The argument-file reader of both commands: the token rules of a command
// line, the closing Ctrl-Z, the refusal of a nested -a, and the message each
// class of file failure gives (failures the tests cannot make on a real
// disk are injected through the file door).
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "commands/shared/argument_file.h"
#include "common/capture_fd.h"
#include "common/msg.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "platform/fileio.h"
#include "support/testenv.h"

namespace test_argument_file {
namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  const uint32_t count = split_argument_tokens(buf.data(), nullptr);
  std::vector<char*> tokens(count + 1, nullptr);
  EXPECT_EQ(split_argument_tokens(buf.data(), tokens.data()), count);
  return std::vector<std::string>(tokens.begin(), tokens.begin() + count);
}

using Tokens = std::vector<std::string>;

TEST(ArgumentTokens, CommandLineQuotingRules) {
  struct Row {
    std::string text;
    Tokens tokens;
  } rows[] = {
      {"-s\r\n-z 80\r\n-o out\r\n", {"-s", "-z", "80", "-o", "out"}},
      {"", {}},
      {" \t\r\n \n", {}},
      {"  a\tb  ", {"a", "b"}},
      // Quoted and unquoted stretches join into one token.
      {"ab\"c d\"e", {"abc de"}},
      {"\"out file\"", {"out file"}},
      {"\"\"", {""}},
      {"x \"\" y", {"x", "", "y"}},
      // Two quotes inside a stretch close and reopen it: they add nothing.
      {"\"a\"\"b\"", {"ab"}},
      {"\"a \"\" b\"", {"a  b"}},
      // Backslashes count only in front of a quote.
      {"a\\\"b", {"a\"b"}},
      {"\\\\\"x y\"", {"\\x y"}},
      {"\"a\\\\\"", {"a\\"}},
      {"\\\\\\\"x", {"\\\"x"}},
      {"\\\\\\\\\"a b\"", {"\\\\a b"}},
      {"c:\\work\\in.dat", {"c:\\work\\in.dat"}},
      {"\"c:\\my work\\\\\" next", {"c:\\my work\\", "next"}},
      // Quotes keep separators, line ends included; an unclosed one runs on.
      {"\"a\r\nb\"", {"a\r\nb"}},
      {"-o \"rest of\r\n the file", {"-o", "rest of\r\n the file"}},
      // Nothing else is special.
      {"'a b' #c ;d", {"'a", "b'", "#c", ";d"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(split(row.text), row.tokens);
  }
}

class ArgumentFileTest : public testing::Test {
 protected:
  ArgumentFileTest() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL", "DVDBG_MSGOUT",
                             "DRAVO_MSGOUT", "DVDBG_MSGFILE", "DRAVO_MSGFILE", "DRAVO_EVENTLOG"}) {
      env_.push_back(std::make_unique<testenv::ScopedEnv>(name, nullptr));
    }
    env_.push_back(std::make_unique<testenv::ScopedEnv>("LANG", "C"));
    int status = 0;
    context_ = pool_create(nullptr, 0, sizeof(CommonContextHeader), 0, &status);
    EXPECT_NE(context_, nullptr);
    EXPECT_EQ(msg_init(context_, nullptr, 2, 1, 0), 0);
  }
  ~ArgumentFileTest() override {
    file_ops_install(nullptr);
    msg_close(context_);
    pool_free(context_, POOL_DESTROY);
  }

  // Reads the file; tokens_ and errors_ hold the outcome.
  int read(const std::string& path) {
    testenv::CaptureFd capture(2);
    ArgumentTokens out{};
    int result = expand_argument_file(context_, path.c_str(), &out);
    errors_ = capture.text();
    tokens_.clear();
    if (result == 0) {
      for (uint32_t i = 0; i < out.count; ++i) tokens_.push_back(out.tokens[i]);
    }
    return result;
  }
  std::string file(const std::string& name, const std::string& bytes) {
    testenv::write_file(dir_.file(name), bytes);
    return dir_.file(name);
  }

  testenv::TempDir dir_;
  std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
  void* context_ = nullptr;
  std::string errors_;
  Tokens tokens_;
};

TEST_F(ArgumentFileTest, ReadsTheTokensOfAFile) {
  EXPECT_EQ(read(file("a", "-s\r\n-z 80\r\n-o out\r\n")), 0);
  EXPECT_EQ(tokens_, (Tokens{"-s", "-z", "80", "-o", "out"}));
  EXPECT_EQ(errors_, "");

  // A closing Ctrl-Z goes; one anywhere else stays.
  EXPECT_EQ(read(file("b", "-s -o out\x1a")), 0);
  EXPECT_EQ(tokens_, (Tokens{"-s", "-o", "out"}));
  EXPECT_EQ(read(file("c", "-o o\x1aut\r\n\x1a")), 0);
  EXPECT_EQ(tokens_, (Tokens{"-o", "o\x1aut"}));
  EXPECT_EQ(read(file("d", "x\x1a\x1a")), 0);
  EXPECT_EQ(tokens_, (Tokens{"x\x1a"}));

  // No tokens is a success here; the commands refuse it.
  EXPECT_EQ(read(file("e", "")), 0);
  EXPECT_EQ(tokens_, Tokens{});
  EXPECT_EQ(read(file("f", " \r\n\t\x1a")), 0);
  EXPECT_EQ(tokens_, Tokens{});

  // Sizes around the block's rounding (size + 4, down to a multiple of 4).
  for (size_t n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(read(file("g", std::string(n, 'q'))), 0);
    EXPECT_EQ(tokens_, (Tokens{std::string(n, 'q')}));
  }
}

TEST_F(ArgumentFileTest, ArgumentFilesDoNotNest) {
  EXPECT_EQ(read(file("a", "-s -afile")), -1);
  EXPECT_EQ(errors_, "Duplicate options (-a) are specified.\r\n");
  EXPECT_EQ(read(file("b", "-s \"-a\" x")), -1);
  EXPECT_EQ(errors_, "Duplicate options (-a) are specified.\r\n");
  EXPECT_EQ(read(file("c", "-x-a -o -A")), 0);
  EXPECT_EQ(tokens_, (Tokens{"-x-a", "-o", "-A"}));
}

TEST_F(ArgumentFileTest, MissingFilesAndFolders) {
  const std::string none = dir_.file("none");
  EXPECT_EQ(read(none), -1);
  EXPECT_EQ(errors_, "File(" + none + ") does not exist.\r\n");
  EXPECT_EQ(read(dir_.path()), -1);
  EXPECT_EQ(errors_, "Invalid format of file (" + dir_.path() + ").\r\n");
}

// A file door whose call named by the test fails with the errno it names.
int g_errno = 0;
FileOps g_ops;

TEST_F(ArgumentFileTest, EachClassOfFailureHasItsMessage) {
  const std::string path = file("args", "-s -o out");
  struct Row {
    const char* call;     // "open", "fstat", "read" or "close"
    int err;              // errno the call fails with
    std::string errors;   // what is printed
  } rows[] = {
      {"open", EACCES, "There is no reference permission in file(" + path + ").\r\n"},
      {"open", ENOENT, "File(" + path + ") does not exist.\r\n"},
      {"open", ENAMETOOLONG, "File path name(" + path + ") is too long.\r\n"},
      {"open", EMFILE, "There are too many files open in the system or in the process.\r\n"},
      {"open", ENOTDIR, "A path prefix component of " + path + " is not a folder.\r\n"},
      {"open", EIO, "Error occurred during file (" + path + ") open.(1117)\r\n"},
      {"fstat", EIO, "Error occurred during system call or library function (GetFileSize)(1117).\r\n"},
      {"fstat", ENOENT, "Invalid value (-a) is specified.\r\n"},
      {"fstat", EACCES, "There is no reference permission in file(" + path + ").\r\n"},
      {"read", EIO, "Error occurred during the file (" + path + ") reading.(1117)\r\n"},
      {"close", EIO, "Error occurred during file (" + path + ") close.(1117)\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.call) + " " + std::to_string(row.err));
    g_ops = *file_ops_system();
    g_errno = row.err;
    const std::string call = row.call;
    if (call == "open") g_ops.open = [](const char*, int, mode_t) { errno = g_errno; return -1; };
    if (call == "fstat") g_ops.fstat = [](int, struct stat*) { errno = g_errno; return -1; };
    if (call == "read") g_ops.read = [](int, void*, size_t) -> ssize_t { errno = g_errno; return -1; };
    if (call == "close") {
      g_ops.close = [](int fd) {
        file_ops_system()->close(fd);
        errno = g_errno;
        return -1;
      };
    }
    file_ops_install(&g_ops);
    EXPECT_EQ(read(path), -1);
    file_ops_install(nullptr);
    EXPECT_EQ(errors_, row.errors);
  }

  // Short reads go on until the whole size has been read.
  g_ops = *file_ops_system();
  g_ops.read = [](int fd, void* buf, size_t n) -> ssize_t {
    return file_ops_system()->read(fd, buf, n > 3 ? 3 : n);
  };
  file_ops_install(&g_ops);
  EXPECT_EQ(read(path), 0);
  file_ops_install(nullptr);
  EXPECT_EQ(tokens_, (Tokens{"-s", "-o", "out"}));
}

}  // namespace
}  // namespace test_argument_file
