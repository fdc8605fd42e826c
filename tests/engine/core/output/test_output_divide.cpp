// kzr3fdivide with the native plug-in (its objects are linked in, so the
// fault-injecting file door installed here reaches its file calls):
// record-count and byte-size limits across an output list, a limit met
// exactly at the end of a block, a device that fills in the middle of a
// block, the ends of the list (messages 157 and 81), write failures, the
// group's division flag, cancel, and standard output.
//
// The group is written through kzr3multiout, whose I/O block is the engine
// block itself, as for a group without output features. The test plays
// the output driver: it opens the first file before the first block and
// closes the current file at the end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

#include "engine/core/output/output_divide.h"
#include "engine/core/output/output_write.h"
#include "engine/core/output_test_support.h"
#include "platform/fileio.h"
#include "platform/msgpump.h"

namespace test_output_divide {
namespace {

using output_test::Block;
using output_test::Bytes;
using output_test::Request;

// ---- A file door with small volumes ----

struct Volumes {
  std::map<std::string, uint64_t> by_path;  // volume size of a file path (bytes)
  std::map<int, uint64_t> by_fd;            // the same per open descriptor
  int write_errno = 0;                      // every write to a file on a volume fails with it; 0 none
};
Volumes* g_volumes = nullptr;

uint64_t free_on(int fd, uint64_t capacity) {
  struct stat st;
  if (file_ops_system()->fstat(fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size) < capacity ? capacity - st.st_size : 0;
}
int vol_open(const char* path, int flags, mode_t mode) {
  const int fd = file_ops_system()->open(path, flags, mode);
  auto it = g_volumes->by_path.find(path);
  if (fd >= 0 && it != g_volumes->by_path.end()) g_volumes->by_fd[fd] = it->second;
  return fd;
}
// An output is made as a file without a name for the path it will take.
int vol_open_anonymous(const char* folder, const char* for_path, mode_t mode) {
  const int fd = file_ops_system()->open_anonymous(folder, for_path, mode);
  auto it = g_volumes->by_path.find(for_path);
  if (fd >= 0 && it != g_volumes->by_path.end()) g_volumes->by_fd[fd] = it->second;
  return fd;
}
int vol_close(int fd) {
  g_volumes->by_fd.erase(fd);
  return file_ops_system()->close(fd);
}
ssize_t vol_write(int fd, const void* buf, size_t n) {
  auto it = g_volumes->by_fd.find(fd);
  if (it != g_volumes->by_fd.end()) {
    if (g_volumes->write_errno != 0) {
      errno = g_volumes->write_errno;
      return -1;
    }
    const uint64_t room = free_on(fd, it->second);
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    if (n > room) n = static_cast<size_t>(room);
  }
  return file_ops_system()->write(fd, buf, n);
}
int vol_fstatvfs(int fd, struct statvfs* st) {
  auto it = g_volumes->by_fd.find(fd);
  if (it == g_volumes->by_fd.end()) return file_ops_system()->fstatvfs(fd, st);
  std::memset(st, 0, sizeof *st);
  st->f_bsize = st->f_frsize = 1;
  st->f_bavail = st->f_bfree = free_on(fd, it->second);
  return 0;
}

class ScopedVolumes {
 public:
  ScopedVolumes() {
    ops_ = *file_ops_system();
    ops_.open = vol_open;
    ops_.open_anonymous = vol_open_anonymous;
    ops_.close = vol_close;
    ops_.write = vol_write;
    ops_.fstatvfs = vol_fstatvfs;
    g_volumes = &volumes;
    previous_ = file_ops_install(&ops_);
  }
  ~ScopedVolumes() {
    file_ops_install(previous_);
    g_volumes = nullptr;
  }
  ScopedVolumes(const ScopedVolumes&) = delete;
  ScopedVolumes& operator=(const ScopedVolumes&) = delete;
  Volumes volumes;

 private:
  FileOps ops_{};
  const FileOps* previous_ = nullptr;
};

// ---- An output group of the native plug-in with a list of files ----

uint8_t kLf[] = {'\n', 0};

// The division flag the plug-in's status block carried at each write.
std::vector<int> g_flags_seen;
PluginResult write_fixed_watched(PluginAttributes* a, RecordInfo* i, FileControlBlock* f, PluginStatusBlock* s) {
  g_flags_seen.push_back(s->output_division);
  return kzrfwritef(a, i, f, s);
}

class NativeOutput {
 public:
  NativeOutput(Request& rq, uint8_t form, size_t files) : rq_(rq) {
    SortContext* ctx = rq.ctx;
    ctx->attributes.record_form = form;
    if (form == RECORD_FORM_TEXT) {
      ctx->attributes.separator = kLf;
      ctx->attributes.separator_length = 1;
    }
    status.context = ctx;
    status.type_code = FS_TYPE_NATIVE;
    entries.kzrfopen = kzrfopen;
    entries.kzrfclose = kzrfclose;
    entries.kzrfwrite = form == RECORD_FORM_FIXED ? write_fixed_watched : kzrfwritev;
    files_.resize(files);
    paths_.resize(files);
    for (size_t k = 0; k < files; ++k) {
      std::snprintf(paths_[k].name, sizeof paths_[k].name, "%s/out%zu", rq.dir().c_str(), k);
      files_[k].path = paths_[k].name;
      files_[k].open_mode = OPEN_MODE_WRITE;
      files_[k].record_form = form;
      files_[k].next = k + 1 < files ? &files_[k + 1] : nullptr;
    }
    group.file = &files_[0];
    group.file_list = &files_[0];
    group.status = &status;
    group.entries = &entries;
    group.write_block = kzr3multiout;
    ctx->output_group = &group;
    g_flags_seen.clear();
  }

  // The driver's part: the first file is opened before the first block.
  void open_first(Block& engine) {
    files_[0].io_block = &engine.desc;
    ASSERT_EQ(kzrfopen(&rq_.ctx->attributes, &group, &files_[0], &status), 0) << status.error_text;
  }
  void close_current() {
    ASSERT_EQ(kzrfclose(&rq_.ctx->attributes, group.file, &status, &group.info), 0) << status.error_text;
  }
  int32_t write(Block& engine, const Bytes& data, uint32_t records) {
    engine.load(data, records);
    engine.desc.output_group = &group;
    return group.write_block(rq_.ctx, &rq_.ctx->attributes, &group, &engine.desc, static_cast<uint32_t>(data.size()));
  }

  FileControlBlock& file(size_t k) { return files_[k]; }
  std::string path(size_t k) const { return paths_[k].name; }
  Bytes content(size_t k) const { return testenv::read_file(paths_[k].name); }

  FileGroup group{};
  PluginStatusBlock status{};
  PluginEntryTable entries{};

 private:
  struct Path {
    char name[256];
  };
  Request& rq_;
  std::vector<FileControlBlock> files_;
  std::vector<Path> paths_;
};

// n fixed records of 10 bytes, numbered from `first`.
Bytes fixed_records(int first, int n) {
  Bytes out;
  char text[16];
  for (int k = first; k < first + n; ++k) {
    std::snprintf(text, sizeof text, "rec%06d\n", k);
    out += text;
  }
  return out;
}

// ---- Limits across an output list ----

struct LimitCase {
  const char* name;
  uint64_t record_limit;
  uint64_t size_limit;
  std::vector<int> blocks;           // records per engine block
  size_t files;
  std::vector<size_t> expected;      // records per file
  std::vector<uint64_t> write_calls; // per file
};

TEST(DivideLimits, RecordsFlowOnThroughTheList) {
  const LimitCase cases[] = {
      {"records_10_block_25", 10, 0, {25}, 3, {10, 10, 5}, {1, 1, 1}},
      {"size_100_block_25", 0, 100, {25}, 3, {10, 10, 5}, {1, 1, 1}},
      {"size_95_not_whole", 0, 95, {25}, 3, {9, 9, 7}, {1, 1, 1}},
      {"records_10_met_at_block_end", 10, 0, {10, 5}, 2, {10, 5}, {2, 1}},
      {"records_4_two_blocks", 4, 0, {6, 6}, 3, {4, 4, 4}, {1, 2, 1}},
      {"no_limit", 0, 0, {25, 5}, 3, {30, 0, 0}, {2, 0, 0}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request rq;
    NativeOutput out(rq, RECORD_FORM_FIXED, c.files);
    out.group.info.record_length = 10;
    out.group.info.record_limit = c.record_limit;
    out.group.info.size_limit = c.size_limit;
    Block engine(1024);
    out.open_first(engine);
    int next = 0;
    for (int n : c.blocks) {
      const Bytes data = fixed_records(next, n);
      ASSERT_GE(out.write(engine, data, static_cast<uint32_t>(n)), 0);
      // The engine block comes back as it was handed over.
      EXPECT_EQ(engine.data(), data);
      next += n;
    }
    out.close_current();
    EXPECT_EQ(rq.ctx->header.result_code, 0);
    Bytes all;
    for (size_t k = 0; k < c.files; ++k) {
      all += out.content(k);
      EXPECT_EQ(out.content(k).size(), c.expected[k] * 10) << "file " << k;
      EXPECT_EQ(out.file(k).records_counted, c.expected[k]) << "file " << k;
      EXPECT_EQ(out.file(k).blocks, c.write_calls[k]) << "file " << k;
    }
    EXPECT_EQ(all, fixed_records(0, next));
  }
}

TEST(DivideLimits, TextLinesBySize) {
  Request rq;
  NativeOutput out(rq, RECORD_FORM_TEXT, 3);
  out.group.info.record_length = 16;
  out.group.info.size_limit = 20;
  Block engine(256);
  out.open_first(engine);
  ASSERT_GE(out.write(engine, "line-01\nline-02\nline-03\nline-04\nline-05\n", 5), 0);
  out.close_current();
  EXPECT_EQ(out.content(0), "line-01\nline-02\n");
  EXPECT_EQ(out.content(1), "line-03\nline-04\n");
  EXPECT_EQ(out.content(2), "line-05\n");
  EXPECT_EQ(out.file(2).records_counted, 1u);
}

TEST(DivideLimits, NoFurtherFileFails) {
  Request rq;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  out.group.info.record_length = 10;
  out.group.info.record_limit = 10;
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 25), 25), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("Not enough output file after " + out.path(1) + " specified for the output devision."));
  EXPECT_EQ(out.content(0), fixed_records(0, 10));
  EXPECT_EQ(out.content(1), fixed_records(10, 10));
}

TEST(DivideLimits, SizeBelowOneRecordIsRefused) {
  Request rq;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  out.group.info.record_length = 10;
  out.group.info.size_limit = 5;
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 3), 3), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("Invalid max output file size or max output record number is specified."));
}

// ---- A full device ----

TEST(DivideFullDevice, RestGoesToTheNextFile) {
  for (uint64_t limit : {0u, 100u}) {
    SCOPED_TRACE(limit);
    Request rq;
    ScopedVolumes door;
    NativeOutput out(rq, RECORD_FORM_FIXED, 2);
    door.volumes.by_path[out.path(0)] = 35;  // room for 3 records and a half
    out.group.info.record_length = 10;
    out.group.info.record_limit = limit;
    out.group.info.output_division = 1;
    Block engine(1024);
    out.open_first(engine);
    ASSERT_GE(out.write(engine, fixed_records(0, 25), 25), 0);
    out.close_current();
    EXPECT_EQ(out.content(0), fixed_records(0, 3));
    EXPECT_EQ(out.content(1), fixed_records(3, 22));
    EXPECT_EQ(out.file(0).records_counted, 3u);
    EXPECT_EQ(out.file(1).records_counted, 22u);
    EXPECT_EQ(out.group.file, &out.file(1));
    // With a limit the switch is told (result 0: the request goes on).
    EXPECT_EQ(rq.reported("Error occurred during the file (" + out.path(0) + ") writing.(No space left on the device)"),
              limit != 0);
    EXPECT_EQ(rq.ctx->header.result_code, 0);
    // The group's own flag went to the shared status block for every write.
    for (int flag : g_flags_seen) EXPECT_EQ(flag, 1);
  }
}

// The device is full exactly when the block is written: the next block
// starts in the next file.
TEST(DivideFullDevice, FullAtTheEndOfABlock) {
  Request rq;
  ScopedVolumes door;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  door.volumes.by_path[out.path(0)] = 50;
  out.group.info.record_length = 10;
  out.group.info.output_division = 1;
  Block engine(1024);
  out.open_first(engine);
  ASSERT_GE(out.write(engine, fixed_records(0, 5), 5), 0);
  ASSERT_GE(out.write(engine, fixed_records(5, 4), 4), 0);
  out.close_current();
  EXPECT_EQ(out.content(0), fixed_records(0, 5));
  EXPECT_EQ(out.content(1), fixed_records(5, 4));
  EXPECT_EQ(out.file(0).records_counted + out.file(1).records_counted, 9u);
}

TEST(DivideFullDevice, NoFurtherFileFails) {
  Request rq;
  ScopedVolumes door;
  NativeOutput out(rq, RECORD_FORM_FIXED, 1);
  door.volumes.by_path[out.path(0)] = 35;
  out.group.info.record_length = 10;
  out.group.info.output_division = 1;
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 25), 25), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("No space left on the output device."));
}

// Without the division flag a full device is a write failure: message 36
// with the plug-in's text, the file closed.
TEST(DivideFullDevice, WithoutDivisionItIsAWriteFailure) {
  Request rq;
  ScopedVolumes door;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  door.volumes.by_path[out.path(0)] = 35;
  out.group.info.record_length = 10;
  out.status.output_division = 1;  // another group's flag must not count
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 25), 25), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("Error occurred during the file (" + out.path(0) + ") writing.("));
  EXPECT_EQ(out.file(0).state, 2);  // closed
  EXPECT_EQ(g_flags_seen, std::vector<int>{0});
}

TEST(DivideWriteFailure, ReportedWithThePath) {
  Request rq;
  ScopedVolumes door;
  door.volumes.write_errno = EIO;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  door.volumes.by_path[out.path(0)] = 1 << 20;
  out.group.info.record_length = 10;
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 2), 2), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("Error occurred during the file (" + out.path(0) + ") writing.("));
  EXPECT_EQ(out.file(0).state, 2);
  EXPECT_EQ(out.group.file, &out.file(0));
}

// The next file of the list does not open: message 32, result 208.
TEST(DivideSwitch, NextFileThatDoesNotOpen) {
  Request rq;
  NativeOutput out(rq, RECORD_FORM_FIXED, 2);
  out.file(1).path[0] = '\0';  // an empty path does not open
  out.group.info.record_length = 10;
  out.group.info.record_limit = 2;
  Block engine(1024);
  out.open_first(engine);
  EXPECT_EQ(out.write(engine, fixed_records(0, 3), 3), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 208);
  EXPECT_TRUE(rq.reported("Error occurred during file () open.("));
}

// A cancel seen after a write ends the writing without a message.
int pump_one(void*) { return 1; }

TEST(DivideCancel, AfterAWrite) {
  Request rq;
  NativeOutput out(rq, RECORD_FORM_FIXED, 1);
  out.group.info.record_length = 10;
  Block engine(1024);
  out.open_first(engine);
  msgpump_set(pump_one, nullptr);
  rq.ctx->cancel_requested = 1;
  EXPECT_EQ(out.write(engine, fixed_records(0, 2), 2), -1);
  msgpump_set(nullptr, nullptr);
  EXPECT_EQ(rq.ctx->header.result_code, 0);
  rq.ctx->cancel_requested = 0;
  out.close_current();
}

// Standard output with the division flag on a full device: what did not
// fit has nowhere to go, and the write fails rather than pass as success.
TEST(DivideStandardOutput, FullDeviceFails) {
  Request rq;
  ScopedVolumes door;
  NativeOutput out(rq, RECORD_FORM_FIXED, 1);
  const std::string path = out.path(0);
  door.volumes.by_path[path] = 35;
  rq.ctx->output_to_stdout = 1;
  out.file(0).std_stream = STD_STREAM_OUTPUT;
  out.file(0).handle = file_open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(out.file(0).handle, 0);
  out.group.info.record_length = 10;
  out.group.info.output_division = 1;
  Block engine(1024);
  out.file(0).io_block = &engine.desc;
  EXPECT_EQ(out.write(engine, fixed_records(0, 25), 25), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 201);
  EXPECT_TRUE(rq.reported("No space left on the output device."));
  file_close(out.file(0).handle);
}

}  // namespace
}  // namespace test_output_divide
