// Stop signals while a staged result is copied over its file, end to end
// with the real dravo: the target has a second hard link, so the result
// waits in the work folder and is copied over the file at the end. The
// fault table makes each write of the copy take 15 ms (16 MB: a quarter
// of a second), and once the target's first byte is new, two or five
// signals (SIGINT, SIGTERM and SIGHUP picked at random) follow at random
// moments within the copy. Every time, both names see the whole result,
// nothing stays in the work folder or beside the target, and the command
// ends by the second signal sent, once the copy is done (the first only
// asks for the cancel, as it always did).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_process.h"

namespace test_dravo_signal_copy {
namespace {

using e2e::Background;
using e2e::SafetySpace;

TEST(DravoSignalCopy, SignalsDuringTheCopyWaitUntilTheTargetIsWhole) {
  const std::string data = e2e::make_records(160000, 100, 0);  // 16 MB
  std::mt19937 random(61);
  for (const int count : {2, 5}) {
    int judged = 0;
    // A round counts only when every signal fell inside the copy; on a busy
    // machine the first new byte may be seen late, so allow many rounds.
    for (int round = 0; round < 25 && judged < 3; ++round) {
      SCOPED_TRACE(std::to_string(count) + " signals, round " + std::to_string(round));
      SafetySpace ws;
      ws.write("in.dat", data);
      const std::string old_bytes = "the old target\n";
      ws.write("target.dat", old_bytes);
      ASSERT_EQ(::link(ws.path("target.dat").c_str(), ws.path("second.dat").c_str()), 0);
      const std::vector<std::string> before = ws.files_in("");
      testenv::ScopedEnv slow("DVX_FAULT_INJECT", "slow:target.dat:30000");
      Background bg = e2e::start(ws, "dravo", {"-c", "-Z", "f", "-z", "100", "-o", "target.dat", "in.dat"}, false);
      const e2e::CopySignals got =
          e2e::signal_the_copy(&bg, ws.path("target.dat"), old_bytes[0], data.size(), count, &random);
      ASSERT_TRUE(got.began) << "the copy never began\n" << ws.read(".stderr");
      if (got.during) {
        ++judged;
        ASSERT_TRUE(WIFSIGNALED(bg.status)) << "wait status " << bg.status << "\n" << ws.read(".stderr");
        EXPECT_EQ(WTERMSIG(bg.status), got.sent[1]) << "the second signal ends it";
      }
      EXPECT_TRUE(ws.read("target.dat") == data) << "the whole result";
      EXPECT_TRUE(ws.read("second.dat") == data);
      EXPECT_EQ(ws.files_in(""), before);
      EXPECT_TRUE(ws.files_in("work").empty());
    }
    EXPECT_EQ(judged, 3) << count << " signals: too few rounds had every signal within the copy";
  }
}

}  // namespace
}  // namespace test_dravo_signal_copy
