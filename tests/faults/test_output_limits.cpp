// Divided outputs with record-count and byte-size limits (extended
// interface) on devices that fill up or fail: no file ever holds more than
// its limit allows or its device takes, every record reaches exactly one
// file in order, a disk-full switch under a limit is reported
// (informational message 36, "No space left on the device") without
// failing the request, and running out of files fails it (messages 157
// and 81).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api_ex/ex_direct.h"
#include "fault_support.h"

namespace test_output_limits {
namespace {

using namespace fault_test;

const std::string& text() {
  static const std::string t = scrambled_lines(20000, 23);
  return t;
}

// A limit of 0 means none.
uint64_t or_none(uint64_t limit) { return limit != 0 ? limit : UINT64_MAX; }

struct Limits {
  uint64_t records;   // records per file; 0 none
  uint64_t bytes;     // bytes per file; 0 none
};

// An extended text sort of "in" into one divided output of the listed
// files, each under the same limits, through work files.
void divided_sort(ex_test::Direct& r, const Environment& env, const std::vector<std::string>& files,
                  const Limits& limits) {
  r.prim.function = 's';
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.reclen = 100;
  r.prim.memsize = 256 * 1024;
  r.input({env.file("in")}, 100);
  std::vector<std::string> paths;
  for (const auto& f : files) paths.push_back(env.file(f));
  DVOUTFILE_ATTR& out = r.output(paths);
  out.max_records = limits.records;
  out.max_size = limits.bytes;
}

TEST(OutputLimits, NothingPastALimitOrADeviceAndEveryRecordOnce) {
  struct Row {
    const char* name;
    Limits limits;
    std::vector<uint64_t> capacities;   // per file: bytes its device takes, 0 no limit
    size_t files;
  };
  const Row rows[] = {
      {"size limit, the first device fills below it", {0, 300000}, {120000, 0, 0, 0, 0, 0}, 6},
      {"size limit, a later device fills", {0, 250000}, {0, 90001, 0, 0, 0, 0, 0}, 7},
      {"record limit, a device fills before it", {4000, 0}, {0, 100000, 0, 0, 0, 0, 0}, 7},
      {"both limits and two devices filling", {3000, 200000}, {150000, 0, 60000, 0, 0, 0, 0, 0, 0}, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    testenv::write_file(env.file("in"), text());
    std::vector<std::string> files;
    std::string rules;
    for (size_t i = 0; i < row.files; ++i) {
      files.push_back("p" + std::to_string(i + 1));
      if (row.capacities[i] != 0) {
        rules += "write:/p" + std::to_string(i + 1) + ":" + std::to_string(row.capacities[i]) + ":ENOSPC;";
      }
    }
    Faults faults(rules);
    ex_test::Direct r;
    divided_sort(r, env, files, row.limits);
    ASSERT_EQ(r.init(), 0) << r.printed();
    // The switch on a full disk under a limit is reported, not failed.
    EXPECT_NE(r.printed().find("No space left on the device"), std::string::npos) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    std::string joined;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string part = testenv::read_file(env.file(files[i]));
      EXPECT_LE(part.size(), or_none(row.limits.bytes)) << files[i];
      EXPECT_LE(lines_of(part).size(), or_none(row.limits.records)) << files[i];
      EXPECT_LE(part.size(), or_none(row.capacities[i])) << files[i];
      EXPECT_TRUE(part.empty() || part.back() == '\n') << files[i];
      joined += part;
    }
    EXPECT_TRUE(joined == sorted(text())) << "records lost, doubled or out of order";
    expect_no_work_files(env);
  }
}

TEST(OutputLimits, RunningOutOfFilesFailsTheRequest) {
  struct Row {
    const char* name;
    Limits limits;
    std::string rules;     // "/p1" etc. as written
    int32_t result_code;
    int message_no;
  };
  const Row rows[] = {
      {"limit reached in the last file", {0, 200000}, "", 201, 157},
      {"the last file's device fills", {0, 900000}, "write:/p2:100000:ENOSPC", 201, 81},
      {"device error under a limit", {5000, 0}, "write:/p2:10000:EIO", 201, 36},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    testenv::write_file(env.file("in"), text());
    Faults faults(row.rules);
    ex_test::Direct r;
    divided_sort(r, env, {"p1", "p2"}, row.limits);
    EXPECT_EQ(r.init(), -1) << r.printed();
    EXPECT_EQ(r.rec.result_code, row.result_code) << r.printed();
    EXPECT_NE(r.printed().find(message_head(row.message_no)), std::string::npos) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    for (const char* f : {"p1", "p2"}) {
      const std::string part = testenv::read_file(env.file(f));
      EXPECT_LE(part.size(), or_none(row.limits.bytes)) << f;
      EXPECT_LE(lines_of(part).size(), or_none(row.limits.records)) << f;
    }
    expect_no_work_files(env);
  }
}

}  // namespace
}  // namespace test_output_limits
