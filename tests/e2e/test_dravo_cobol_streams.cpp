// COBOL files through pipes, FIFOs and standard input, end to end with the
// real dravo and dravoex, the COBOL plug-ins and the run-time stand-in:
//   - a record-sequential or line-sequential input read from a pipe
//     (/dev/stdin), a FIFO, or a regular file behind standard input is
//     read to its end, past the run-time's 1 MB read-ahead, and copied
//     byte for byte, by dravo and by dravoex;
//   - a relative or indexed input, which is read at positions, still
//     refuses a stream, with the messages it always gave;
//   - a relative or indexed output that cannot seek (a FIFO nobody reads,
//     /dev/stdout on a pipe) is refused at its open with the kind's open
//     message, and at level 3 a second line names the file: nothing goes
//     down the pipe; a copy meets the refusal before it reads (its input,
//     a FIFO without data, is never waited on) and a sort after reading
//     its input;
//   - sequential outputs go down a pipe and into a FIFO as into a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_process.h"

namespace test_dravo_cobol_streams {
namespace {

using e2e::quote;
using e2e::RunResult;
using e2e::SafetySpace;

constexpr int kRecords = 20000;  // 80-byte records: 1.6 MB, past the read-ahead buffer

std::string dravo() { return quote(std::string(DVX_E2E_BIN_DIR) + "/dravo"); }
std::string dravoex() { return quote(std::string(DVX_E2E_BIN_DIR) + "/dravoex"); }

// A sequential kind: its -F word (dravo) and filesys= word (dravoex).
struct Sequential {
  const char* name;
  const char* format;
};
const Sequential kSequential[] = {{"record sequential", "cobseq"}, {"line sequential", "cobs64"}};

// Native records of 80 bytes (no line feed inside: a line-sequential file
// holds them as lines) and the COBOL file of the kind made from them.
void make_files(const SafetySpace& ws, const char* format) {
  std::string records = e2e::make_records(kRecords, 80, 0);
  for (size_t i = 79; i < records.size(); i += 80) records[i] = '.';
  ws.write("in.dat", records);
  const RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "80", "-F", std::string(format) + ",dos", "-o",
                                       "in.cob", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

TEST(DravoCobolStreams, SequentialInputsAreReadToTheirEnd) {
  for (const Sequential& kind : kSequential) {
    SCOPED_TRACE(kind.name);
    SafetySpace ws;
    make_files(ws, kind.format);
    const std::string back = std::string(" -c -Z f -z 80 -F dos,") + kind.format + " -o out.dat ";
    const std::string ex = std::string(" -copy -record recform=fix -input reclen=80 file=") +
                           "%s filesys=" + kind.format + " -output file=out.dat";
    auto ex_with = [&](const std::string& file) {
      std::string line = ex;
      line.replace(line.find("%s"), 2, file);
      return line;
    };
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const struct {
      const char* name;
      std::string line;
    } ways[] = {
        {"a pipe as /dev/stdin", "cat in.cob | " + dravo() + back + "/dev/stdin"},
        {"a FIFO", "{ cat in.cob > in.fifo & } && " + dravo() + back + "in.fifo"},
        {"a regular file behind /dev/stdin", dravo() + back + "/dev/stdin < in.cob"},
        {"dravoex, a pipe", "cat in.cob | " + dravoex() + ex_with("/dev/stdin")},
        {"dravoex, a FIFO", "{ cat in.cob > in.fifo & } && " + dravoex() + ex_with("in.fifo")},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      ws.shell("rm -f out.dat");
      const RunResult r = ws.shell(way.line);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_TRUE(ws.read("out.dat") == ws.read("in.dat")) << "every record, in order";
    }
  }
}

// The kinds written and read at positions.
struct Positioned {
  const char* name;
  const char* format;
  std::string index;        // -X words for an output
  std::string input_error;  // what reading one from a pipe says
};

std::vector<Positioned> positioned() {
  return {{"relative", "cobrel", "", "Error occurred during file (/dev/stdin) open.(0x30)\r\n"},
          {"indexed", "cobidx", " -X 0.8asce", "Attribute acquisition error of file(/dev/stdin). (31)\r\n"}};
}

TEST(DravoCobolStreams, PositionedInputsStillRefuseAStream) {
  for (const Positioned& kind : positioned()) {
    SCOPED_TRACE(kind.name);
    SafetySpace ws;
    ws.write("in.dat", e2e::make_records(100, 80, 0));
    ASSERT_EQ(ws.shell(dravo() + " -c -Z f -z 80 -F " + kind.format + ",dos" + kind.index + " -o in.cob in.dat")
                  .exit_code,
              0);
    const RunResult r = ws.shell("cat in.cob | " + dravo() + " -c -Z f -z 80 -F dos," + kind.format +
                                 " -o out.dat /dev/stdin");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(kind.input_error), std::string::npos) << r.err;
    EXPECT_FALSE(ws.exists("out.dat"));
  }
}

TEST(DravoCobolStreams, PositionedOutputsThatCannotSeekAreRefusedAtTheirOpen) {
  for (const Positioned& kind : positioned()) {
    SCOPED_TRACE(kind.name);
    SafetySpace ws;
    ws.write("in.dat", e2e::make_records(2000, 80, 0));
    ASSERT_EQ(::mkfifo(ws.path("out.fifo").c_str(), 0600), 0);
    const std::string output = std::string(" -F ") + kind.format + ",dos" + kind.index + " -o ";
    const std::string copy = dravo() + " -l 2 -c -Z f -z 80" + output;
    const std::string sort = dravo() + " -l 2 -s -0.8asc -Z f -z 80" + output;
    auto refusal = [](const std::string& name) {
      return "Error occurred during file (" + name + ") open.(0x30)\r\nInvalid attribute of file (" + name +
             ").\r\n";
    };
    // Each line leaves dravo's exit code in the file "status".
    const struct {
      const char* name;
      std::string line;
      std::string target;
    } ways[] = {
        {"a FIFO nobody reads", copy + "out.fifo in.dat; echo $? > status", "out.fifo"},
        {"standard output on a pipe", "{ " + copy + "/dev/stdout in.dat; echo $? > status; } | cat > piped.dat",
         "/dev/stdout"},
        {"a sort, after its input", "{ " + sort + "/dev/stdout in.dat; echo $? > status; } | cat > piped.dat",
         "/dev/stdout"},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      const RunResult r = ws.shell(way.line);
      EXPECT_EQ(ws.read("status"), "1\n");
      EXPECT_NE(r.err.find(refusal(way.target)), std::string::npos) << r.err;
      if (ws.exists("piped.dat")) {
        EXPECT_EQ(ws.read("piped.dat"), "") << "nothing went down the pipe";
      }
    }
    // The sort reads its input first; the copy opens its output before it
    // reads, so an input that never comes is never waited on.
    const RunResult sorted = ws.shell(sort + "/dev/stdout in.dat | cat");
    EXPECT_NE(sorted.err.find("Number of input records is 2000."), std::string::npos) << sorted.err;
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const int held = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const RunResult copied = ws.shell(copy + "out.fifo in.fifo");
    ::close(held);
    EXPECT_EQ(copied.exit_code, 1);
    EXPECT_NE(copied.err.find(refusal("out.fifo")), std::string::npos) << copied.err;
  }
}

TEST(DravoCobolStreams, SequentialOutputsGoDownPipesAndFifos) {
  for (const Sequential& kind : kSequential) {
    SCOPED_TRACE(kind.name);
    SafetySpace ws;
    make_files(ws, kind.format);
    ASSERT_EQ(::mkfifo(ws.path("out.fifo").c_str(), 0600), 0);
    const std::string copy = dravo() + " -c -Z f -z 80 -F " + kind.format + ",dos -o ";
    RunResult r = ws.shell(copy + "/dev/stdout in.dat | cat > piped.cob");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("piped.cob") == ws.read("in.cob"));
    r = ws.shell("{ cat out.fifo > fifo.cob & } && " + copy + "out.fifo in.dat && wait");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("fifo.cob") == ws.read("in.cob"));
  }
}

}  // namespace
}  // namespace test_dravo_cobol_streams
