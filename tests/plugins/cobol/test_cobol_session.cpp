// The file-manager session the COBOL plug-ins share, against the scripted
// fake run-time: the first load's calls and request, the statuses of the
// open-session reply, every failing step with its text, the count taken
// once per group, the release at the last delete, and the status text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/cobol/cobol_session.h"
#include "plugins/cobol/cobol_harness.h"

namespace test_cobol_session {
namespace {

using namespace cobol_test;

PluginResult load(Request& r, FileControlBlock* file, FileGroup* group = nullptr) {
  return kzrfload(&r.attr, group != nullptr ? group : &r.group, 80, file, &r.status);
}
PluginResult release(Request& r) { return kzrfdelete(&r.attr, r.group.file, &r.status); }

TEST(CobolSession, FirstLoadStartsTheSessionInOrder) {
  FakeRuntime fake(DVX_TEST_FAKE_COBFS);
  Request r(fake.path(), 'f');
  FileControlBlock* file = r.add_file("in.idx", OPEN_MODE_READ);
  ASSERT_EQ(load(r, file), 0) << r.error();
  const std::vector<std::string> expected = {
      "InitFileManager",  "InitReqMsgBuild(2947)", "BldNumParm(0)", "BldNumParm(19)",
      "BldNumParm(34)",   "BldNumParm(35)",        "FileManager(7, 0, buffer, 2947, 0)",
      "InitMsgScan(2, 2947)", "ScanParmType(1)"};
  EXPECT_EQ(fake.calls(), expected);
  EXPECT_EQ(fake.requests(), std::vector<std::string>{"0=16 19=2 34=5 35=1"});
  EXPECT_EQ(r.status.use_count, 1);
  EXPECT_EQ(r.status.type_code, FS_TYPE_COBOL_INDEXED);
  EXPECT_NE(r.status.library_handle, nullptr);
}

TEST(CobolSession, OpenSessionStatusesTable) {
  struct Row {
    std::vector<int> status;
    int32_t detail;
    const char* text;
  };
  const Row rows[] = {
      {{0x10}, 77, "0x10"},
      {{0x10, 0x00}, 0, "0x1000"},
      {{0x35}, 2, "0x35"},
      {{0x9E}, 0, "0x9E"},
      // A status of more bytes than the text holds shows its first 14.
      {{0x30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15}, 5,
       "0x3001020304050607080910111213"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FakeRuntime fake(DVX_TEST_FAKE_COBFS);
    Request r(fake.path(), 'f');
    FileControlBlock* file = r.add_file("in.idx", OPEN_MODE_READ);
    FakeItem status{1, std::string(), row.detail};
    for (int v : row.status) status.bytes.push_back(static_cast<char>(v));
    fake.queue({status});
    EXPECT_EQ(load(r, file), -1);
    EXPECT_EQ(r.error(), row.text);
    EXPECT_EQ(r.status.detail_code, row.detail);
    EXPECT_EQ(r.status.use_count, 0);
    // The session the failed load started is ended at once.
    EXPECT_EQ(fake.calls().back(), "TermFileManager(7)");
  }
}

// Each first-load step that fails gives its text and -1, leaves the count
// at 0 and ends a session that was started; the library goes with the
// delete that follows, and only once.
TEST(CobolSession, FailingStepsOfTheFirstLoad) {
  struct Row {
    const char* name;
    const char* runtime;
    void (*arrange)(FakeRuntime&);
    const char* text;
    bool session_started;
  };
  const Row rows[] = {
      {"no library", "/nonexistent/klxfrm.so", nullptr, "load library", false},
      {"missing entry", DVX_TEST_FAKE_COBFS_NOSCAN, nullptr, "get function address", false},
      {"no session", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.set_session(0); }, "initiarize filemanager", false},
      {"request code", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_builder(0); }, "set open-session", true},
      {"code set", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_builder(19); }, "set code", true},
      {"version", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_builder(34); }, "set version", true},
      {"session flag", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_builder(35); }, "set session-flag", true},
      {"send", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_next_manager(3); }, "send message", true},
      {"scan", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.fail_next_scan(); }, "read message", true},
      {"no status", DVX_TEST_FAKE_COBFS, [](FakeRuntime& f) { f.queue({length_item(1)}); }, "get error-code", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The test's own handle keeps the fake loaded and lets it be scripted.
    FakeRuntime fake(row.runtime == std::string("/nonexistent/klxfrm.so") ? DVX_TEST_FAKE_COBFS : row.runtime);
    if (row.arrange != nullptr) row.arrange(fake);
    Request r(row.runtime, 'f');
    FileControlBlock* file = r.add_file("in.idx", OPEN_MODE_READ);
    std::strcpy(r.status.error_text, "stale");
    EXPECT_EQ(load(r, file), -1);
    EXPECT_EQ(r.error(), row.text);
    EXPECT_EQ(r.status.use_count, 0);
    const std::vector<std::string> calls = fake.calls();
    const bool terminated = !calls.empty() && calls.back().rfind("TermFileManager", 0) == 0;
    EXPECT_EQ(terminated, row.session_started);
    // Two groups on the status block are released: the library is freed by
    // the first delete and its handle cleared, so the second frees nothing.
    EXPECT_EQ(release(r), 0);
    EXPECT_EQ(r.status.library_handle, nullptr);
    EXPECT_EQ(release(r), 0);
  }
}

TEST(CobolSession, AllocationFailureSetsNoTextForTheIndexedPlugin) {
  FakeRuntime fake(DVX_TEST_FAKE_COBFS);
  Request r(fake.path(), 'f');
  FileControlBlock* file = r.add_file("in.idx", OPEN_MODE_READ);
  r.status.context = nullptr;  // no pool to allocate from
  std::strcpy(r.status.error_text, "stale");
  EXPECT_EQ(load(r, file), PLUGIN_NO_MEMORY);
  EXPECT_EQ(r.error(), "stale");
  EXPECT_TRUE(fake.calls().empty());
}

// Two groups on one status block: one session, started by the first load
// and released by the delete that takes the count back to 0.
TEST(CobolSession, LoadLoadDeleteDeleteReleasesOnce) {
  FakeRuntime fake(DVX_TEST_FAKE_COBFS);
  Request r(fake.path(), 'f');
  FileControlBlock* a = r.add_file("a.idx", OPEN_MODE_READ);
  FileGroup second{};
  FileControlBlock b{};
  second.file = &b;
  ASSERT_EQ(load(r, a), 0);
  ASSERT_EQ(load(r, &b, &second), 0);
  EXPECT_EQ(r.status.use_count, 2);
  EXPECT_EQ(fake.requests().size(), 1u);

  EXPECT_EQ(release(r), 0);
  EXPECT_EQ(r.status.use_count, 1);
  EXPECT_EQ(fake.requests().size(), 1u);
  EXPECT_NE(r.status.library_handle, nullptr);

  EXPECT_EQ(release(r), 0);
  EXPECT_EQ(r.status.use_count, 0);
  EXPECT_EQ(fake.requests(), (std::vector<std::string>{"0=16 19=2 34=5 35=1", "0=17"}));
  const std::vector<std::string> calls = fake.calls();
  // The release request's reply is not read.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"InitReqMsgBuild(2947)", "BldNumParm(0)", "FileManager(7, 0, buffer, 2947, 0)",
                                      "TermFileManager(7)"}));
  EXPECT_EQ(r.status.library_handle, nullptr);

  EXPECT_EQ(release(r), 0);  // nothing left: the library is not freed again
  EXPECT_EQ(fake.calls().size(), calls.size());
}

// The engine loads every file of a divided output but deletes the group
// once: the count is taken at the group's first file only.
TEST(CobolSession, DividedOutputCountsOnce) {
  FakeRuntime fake(DVX_TEST_FAKE_COBFS);
  Request r(fake.path(), 'f');
  FileControlBlock* files[3] = {r.add_file("o1.idx", OPEN_MODE_WRITE), r.add_file("o2.idx", OPEN_MODE_WRITE),
                                r.add_file("o3.idx", OPEN_MODE_WRITE)};
  for (FileControlBlock* f : files) ASSERT_EQ(load(r, f), 0);
  EXPECT_EQ(r.status.use_count, 1);
  EXPECT_EQ(release(r), 0);
  EXPECT_EQ(r.status.use_count, 0);
  EXPECT_EQ(fake.requests().back(), "0=17");
  EXPECT_EQ(r.status.library_handle, nullptr);
}

TEST(CobolSession, DeleteFailures) {
  struct Row {
    const char* name;
    void (*arrange)(FakeRuntime&, Request&);
    const char* text;
    bool library_kept;
  };
  const Row rows[] = {
      {"count below 0", [](FakeRuntime&, Request& r) { r.status.use_count = -1; }, "library is not opened", true},
      {"release request", [](FakeRuntime& f, Request&) { f.fail_builder(0); }, "set release-session", true},
      {"release send", [](FakeRuntime& f, Request&) { f.fail_next_manager(1); }, "send message", true},
      {"terminate", [](FakeRuntime& f, Request&) { f.set_term_result(5); }, "close filemanager", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeRuntime fake(DVX_TEST_FAKE_COBFS);
    Request r(fake.path(), 'f');
    FileControlBlock* file = r.add_file("in.idx", OPEN_MODE_READ);
    ASSERT_EQ(load(r, file), 0);
    row.arrange(fake, r);
    EXPECT_EQ(release(r), -1);
    EXPECT_EQ(r.error(), row.text);
    EXPECT_EQ(r.status.library_handle != nullptr, row.library_kept);
    r.status.use_count = 0;
    release(r);  // frees the library the failure kept
  }
}

TEST(CobolSession, StatusTextTable) {
  struct Row {
    std::vector<uint8_t> status;
    const char* text;
  };
  const Row rows[] = {
      {{0x35}, "0x35"},       {{0x10, 0x00}, "0x1000"}, {{0x00}, "0x00"},
      {{0x96}, "0x96"},       {{0xAF, 0x0B}, "0xAF0B"}, {{}, "0x"},
  };
  for (const Row& row : rows) {
    char text[32];
    std::memset(text, '#', sizeof text);
    kzr0hextoa(text, row.status.data(), static_cast<uint32_t>(row.status.size()));
    EXPECT_STREQ(text, row.text);
  }
  std::vector<uint8_t> many(20, 0x99);
  char text[32];
  kzr0hextoa(text, many.data(), static_cast<uint32_t>(many.size()));
  EXPECT_EQ(std::string(text), "0x" + std::string(28, '9'));
}

}  // namespace
}  // namespace test_cobol_session
