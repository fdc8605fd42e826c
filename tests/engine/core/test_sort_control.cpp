// Input and output control of a sort (kzr5ictl, kzr5octl) and the buffer
// hand-overs (kzr7itnm, kzr7ieod, kzr7iblk), with a scripted plug-in, a
// recording input phase and a scripted output phase. The sort's end of
// input is replaced by a counter.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/index_phase.h"
#include "engine/core/plugin_io/block_handover.h"
#include "engine/core/sort_control.h"
#include "engine/core/sort_test_support.h"
#include "platform/msgpump.h"

namespace {

using sort_test::Request;

// --- a scripted plug-in -------------------------------------------------------

struct FakeFile {
  // Tests fill this after building Inputs or Outputs, since both constructors clear g_files. Each
  // string must fit the 64 data bytes of the Inputs buffer, because fake_read copies it whole.
  std::vector<std::string> reads;  // what each read delivers; then end of file
  size_t next = 0;
  bool fail_open = false;
  // Compared with next, which counts the reads delivered so far: 1 lets the first read succeed and
  // fails the second. The default -1 matches no read.
  int fail_read = -1;  // index of the read that fails
  bool bom_found = false;
  int opens = 0;
  int closes = 0;
  bool fail_close = false;
  int group_end = -1;  // the flag the last close carried
};
// Keyed by path. Looking up a missing name creates an entry with zero counts, so a test can ask
// about a file that was never opened.
std::map<std::string, FakeFile> g_files;
uint32_t g_record_length = 4;
int g_eod_calls = 0;

// A file marked as a standard stream is found under "<std>" whatever its path says, which lets a
// test tell its calls from those on a named file.
FakeFile& fake(const FileControlBlock* file) { return g_files[file->std_stream != 0 ? "<std>" : file->path]; }

// Counts the call before it can fail, so opens includes failed attempts. The text and the code 77
// are what the tests look for in the message and in sub_error_code.
PluginResult fake_open(PluginAttributes*, FileGroup*, FileControlBlock* file, PluginStatusBlock* status) {
  FakeFile& f = fake(file);
  f.opens++;
  if (f.fail_open) {
    std::strcpy(status->error_text, "boom");
    status->detail_code = 77;
    return -1;
  }
  return 0;
}

// Follows the read contract the control code relies on: a positive byte count for data, 0 at end
// of file, -1 on failure. A failing read does not advance next, so a repeated call would fail
// again.
PluginResult fake_read(PluginAttributes* attr, RecordInfo*, FileControlBlock* file, PluginStatusBlock* status) {
  FakeFile& f = fake(file);
  if (static_cast<int>(f.next) == f.fail_read) {
    std::strcpy(status->error_text, "bad sector");
    status->detail_code = 5;
    return -1;
  }
  // Set before the end-of-file test, so an empty file reports its byte order mark as well.
  file->input_bom_found = f.bom_found ? 1 : 0;
  RunBlockDescriptor* block = file->io_block;
  // At the end the block stays untouched: data_end and record_count still describe the previous
  // read, and only the return value tells the caller to stop.
  if (f.next >= f.reads.size()) return 0;
  const std::string& data = f.reads[f.next++];
  std::memcpy(block->data_start, data.data(), data.size());
  block->data_end = block->data_start + data.size();
  // Fixed and variable reads set record_count; for text it is left alone, as the plug-in does not
  // count lines.
  if (attr->record_form == 'f') block->record_count = static_cast<uint32_t>(data.size() / g_record_length);
  if (attr->record_form == 'v') {
    uint32_t records = 0;
    for (size_t at = 0; at + 4 <= data.size(); records++) {
      uint32_t length;
      std::memcpy(&length, data.data() + at, 4);
      // The length word holds the unpadded length, but the data takes up a multiple of 4 bytes. A
      // record of 5 bytes moves at by 4 + 8 = 12.
      at += 4 + ((length + 3) & ~3u);
    }
    block->record_count = records;
  }
  return static_cast<PluginResult>(data.size());
}

PluginResult fake_close(PluginAttributes*, FileControlBlock* file, PluginStatusBlock* status, RecordInfo*) {
  FakeFile& f = fake(file);
  f.closes++;
  // Keeps the flag of the latest close, so tests can check which file was closed as the last of
  // its group.
  f.group_end = file->group_end;
  if (f.fail_close) {
    std::strcpy(status->error_text, "not named");
    return -1;
  }
  return 0;
}

// --- the sort phases, recorded ------------------------------------------------

std::vector<std::string> g_taken;  // what the input phase got, one entry per buffer
// Stands in for the input phase. It records the bytes from current to data_end, so whatever the
// skip logic has stepped over does not show up, then marks the buffer as used up and hands the
// same one back.
RunBlockDescriptor* record_input(SortContext*, RunBlockDescriptor* block) {
  g_taken.emplace_back(reinterpret_cast<const char*>(block->current),
                       static_cast<size_t>(block->data_end - block->current));
  block->current = block->data_end;
  block->record_count = 0;
  block->status = 0;
  return block;
}
// Signals failure through status and still returns the block, so a caller that tests just for null
// would miss it. It serves as a failing output phase too, since both kinds of routine have the
// same signature.
RunBlockDescriptor* failing_input(SortContext*, RunBlockDescriptor* block) {
  block->status = -1;
  return block;
}

}  // namespace

// Defined outside the unnamed namespace because it needs external linkage: the sort control code
// has to link to this definition.
int kzr2eodc(SortContext*) {
  g_eod_calls++;
  return 0;
}

namespace {

// Builds a context with one group per file, all sharing one plug-in table and one status block.
// The context keeps pointers into the members of this object, so it has to outlive the calls under
// test.
struct Inputs {
  // One classic group per file: paths, skip counts.
  Inputs(Request& r, const std::vector<std::pair<std::string, uint32_t>>& files, char form = 'f') : ctx(r.ctx) {
    g_files.clear();
    g_taken.clear();
    g_eod_calls = 0;
    ctx->function = 's';
    ctx->attributes.record_form = static_cast<uint8_t>(form);
    ctx->record_length = g_record_length;
    ctx->input_block_proc = record_input;
    // Smaller than the 64 bytes of the buffer, so a test can see the buffer being cut to the
    // output size after the input ends.
    ctx->block_size = 48;
    table.kzrfopen = fake_open;
    table.kzrfread = fake_read;
    table.kzrfclose = fake_close;
    // The vectors get their final size before any address is taken; growing them later would move
    // the elements and leave the context with dangling pointers.
    groups.resize(files.size());
    fcbs.resize(files.size());
    paths.resize(files.size());
    for (size_t i = 0; i < files.size(); i++) {
      paths[i] = files[i].first;
      fcbs[i].path = paths[i].data();
      fcbs[i].skip_records = files[i].second;
      groups[i].file = &fcbs[i];
      groups[i].entries = &table;
      groups[i].status = &status;
      if (i + 1 < files.size()) groups[i].next = &groups[i + 1];
      g_files[paths[i]];
    }
    ctx->input_groups = groups.empty() ? nullptr : &groups[0];
    ctx->input_group_count = static_cast<uint32_t>(files.size());
    // One slot more than there are files, zeroed so that a file that delivers nothing reads as 0.
    ctx->input_slots = r.alloc<uint64_t>(8 * (files.size() + 1));
    std::memset(ctx->input_slots, 0, 8 * (files.size() + 1));
    buffer_bytes.assign(64, '\0');
    buffer.data_start = reinterpret_cast<uint8_t*>(buffer_bytes.data());
    buffer.buffer_end = buffer.data_start + 64;
    buffer.current = buffer.data_start;
    buffer.data_end = buffer.data_start;
    buffer.state = 'r';
    ctx->input_block = &buffer;
    // The first file alone gets the buffer. fake_read takes it from the file it is called for, so
    // the control code has to pass it on to each later file.
    if (!fcbs.empty()) fcbs[0].io_block = &buffer;
  }
  SortContext* ctx;
  PluginEntryTable table{};
  PluginStatusBlock status{};
  std::vector<FileGroup> groups;
  std::vector<FileControlBlock> fcbs;
  std::vector<std::string> paths;
  std::string buffer_bytes;
  RunBlockDescriptor buffer{};
};

// The first file holds two records and is to skip three, so it delivers nothing and one skip is
// left. That remainder stays with the file: the second one delivers all three of its records.
TEST(SortInput, SkipCountsAcrossFilesAndBuffers) {
  Request r;
  Inputs in(r, {{"in1", 3}, {"in2", 0}});
  r.ctx->per_input_values_given = 1;
  g_files["in1"].reads = {"aaaabbbb"};
  g_files["in2"].reads = {"ccccdddd", "eeee"};
  ASSERT_EQ(kzr5ictl(r.ctx), 0) << r.messages();
  EXPECT_EQ(g_taken, (std::vector<std::string>{"ccccdddd", "eeee"}));
  EXPECT_EQ(in.fcbs[0].skip_records, 1u);  // one still to skip when the file ended
  EXPECT_EQ(r.ctx->input_count, 3u);
  EXPECT_EQ(r.ctx->input_slots[0], 0u);
  EXPECT_EQ(r.ctx->input_slots[1], 3u);
  EXPECT_EQ(in.fcbs[0].blocks, 1u);
  // Counts the reads that brought data; the last read, which returns 0, is not included.
  EXPECT_EQ(in.fcbs[1].blocks, 2u);
  for (const char* name : {"in1", "in2"}) {
    EXPECT_EQ(g_files[name].opens, 1);
    EXPECT_EQ(g_files[name].closes, 1);
  }
  EXPECT_EQ(g_eod_calls, 1);
  ASSERT_EQ(r.ctx->output_block, &in.buffer);  // the last buffer, now the first output buffer
  EXPECT_EQ(in.buffer.record_count, 0u);
  EXPECT_EQ(in.buffer.buffer_end, in.buffer.data_start + 48);
  EXPECT_EQ(in.buffer.state, 'f');
}

// Skipping one of three records moves the start of the data by 4 bytes within the buffer. The
// second file ends before its nine skips are used up, which is no error and adds nothing to the
// count.
TEST(SortInput, SkipInsideABufferAndBeyondTheFile) {
  Request r;
  Inputs in(r, {{"in1", 1}, {"in2", 9}});
  r.ctx->per_input_values_given = 1;
  g_files["in1"].reads = {"aaaabbbbcccc"};
  g_files["in2"].reads = {"dddd"};
  ASSERT_EQ(kzr5ictl(r.ctx), 0);
  EXPECT_EQ(g_taken, (std::vector<std::string>{"bbbbcccc"}));
  EXPECT_EQ(r.ctx->input_count, 2u);
  EXPECT_EQ(r.ctx->input_slots[1], 0u);
}

TEST(SortInput, SkipTextLinesAndVariableRecords) {
  {
    Request r;
    Inputs in(r, {{"t", 2}}, 'r');
    // Static because the context keeps the pointer. The length of 1 set below makes the line feed
    // alone the separator, without the zero byte.
    static uint8_t lf[] = {'\n', 0};
    r.ctx->attributes.separator = lf;
    r.ctx->attributes.separator_length = 1;
    r.ctx->text_specs_checked = 1;
    r.ctx->per_input_values_given = 1;
    // Lines of different lengths, so the skip has to search for separators: two lines take 2 + 3 =
    // 5 bytes.
    g_files["t"].reads = {"a\nbb\nccc\n"};
    ASSERT_EQ(kzr5ictl(r.ctx), 0) << r.messages();
    EXPECT_EQ(g_taken, (std::vector<std::string>{"ccc\n"}));
    EXPECT_EQ(r.ctx->input_count, 0u);  // text records are counted by the end of input
  }
  {
    Request r;
    Inputs in(r, {{"v", 1}}, 'v');
    r.ctx->per_input_values_given = 1;
    // Builds a variable record as fake_read expects it: the length word, the data, then zero bytes
    // up to a multiple of 4. "hello" gives 12 bytes and "xy" gives 8.
    auto rec = [](const std::string& data) {
      uint32_t length = static_cast<uint32_t>(data.size());
      std::string s(reinterpret_cast<const char*>(&length), 4);
      s += data;
      s.resize(4 + ((data.size() + 3) & ~size_t{3}), '\0');
      return s;
    };
    g_files["v"].reads = {rec("hello") + rec("xy")};
    ASSERT_EQ(kzr5ictl(r.ctx), 0);
    EXPECT_EQ(g_taken, (std::vector<std::string>{rec("xy")}));
    EXPECT_EQ(r.ctx->input_count, 1u);
  }
}

// The input phase is not called for a read that returns nothing, yet the end of input still runs
// once, so an empty input completes normally.
TEST(SortInput, AnEmptyFileIsOpenedReadOnceAndClosed) {
  Request r;
  Inputs in(r, {{"empty", 0}});
  ASSERT_EQ(kzr5ictl(r.ctx), 0);
  EXPECT_TRUE(g_taken.empty());
  EXPECT_EQ(g_files["empty"].opens, 1);
  EXPECT_EQ(g_files["empty"].closes, 1);
  EXPECT_EQ(in.fcbs[0].blocks, 0u);
  EXPECT_EQ(g_eod_calls, 1);
}

// Open, read and input-phase failures in turn. After a failed read or a failed input phase the
// open file must still be closed, and after the failed read the end of input must not run.
TEST(SortInput, PluginFailuresAreReportedWithItsText) {
  {
    Request r;
    Inputs in(r, {{"in1", 0}});
    g_files["in1"].fail_open = true;
    EXPECT_EQ(kzr5ictl(r.ctx), -1);
    EXPECT_TRUE(r.reported("Error occurred during file (in1) open.(boom)"));
    EXPECT_EQ(r.ctx->header.result_code, 208);
    EXPECT_EQ(r.ctx->header.sub_error_code, 77);
  }
  {
    Request r;
    Inputs in(r, {{"in1", 0}});
    g_files["in1"].reads = {"aaaa", "bbbb"};
    g_files["in1"].fail_read = 1;
    EXPECT_EQ(kzr5ictl(r.ctx), -1);
    EXPECT_TRUE(r.reported("Error occurred during the file (in1) reading.(bad sector)"));
    EXPECT_EQ(r.ctx->header.result_code, 200);
    EXPECT_EQ(r.ctx->header.sub_error_code, 5);
    EXPECT_EQ(g_files["in1"].closes, 1);
    EXPECT_EQ(g_eod_calls, 0);
  }
  {
    Request r;
    Inputs in(r, {{"in1", 0}});
    g_files["in1"].reads = {"aaaa"};
    r.ctx->input_block_proc = failing_input;
    EXPECT_EQ(kzr5ictl(r.ctx), -1);
    EXPECT_EQ(g_files["in1"].closes, 1);
  }
}

TEST(SortInput, OutputByteOrderMarkFollowsTheFirstInput) {
  // The context starts with unicode_bom at 1 and the run replaces it: 2 if the first input had a
  // mark, 4 if not. The outcome must reach each file of the output list, so two are chained.
  for (bool found : {true, false}) {
    Request r;
    Inputs in(r, {{"in1", 0}});
    r.ctx->unicode_bom = 1;
    r.ctx->attributes.code_set = 241;
    FileControlBlock out1{}, out2{};
    out1.next = &out2;
    FileGroup out{};
    out.file = &out1;
    out.file_list = &out1;
    r.ctx->output_group = &out;
    g_files["in1"].reads = {"aaaa"};
    g_files["in1"].bom_found = found;
    ASSERT_EQ(kzr5ictl(r.ctx), 0);
    EXPECT_EQ(r.ctx->unicode_bom, found ? 2 : 4);
    EXPECT_EQ(out1.output_bom_kind, found ? 4 : 0);
    EXPECT_EQ(out2.output_bom_kind, found ? 4 : 0);
  }
}

// The pump is installed with a null argument, so it finds its context through this global.
SortContext* g_cancel = nullptr;
int cancel_pump(void*) {
  g_cancel->cancel_requested = 1;
  return 1;
}

TEST(SortInput, CancelAfterARead) {
  Request r;
  Inputs in(r, {{"in1", 0}});
  g_files["in1"].reads = {"aaaa", "bbbb"};
  g_cancel = r.ctx;
  msgpump_set(cancel_pump, nullptr);
  EXPECT_EQ(kzr5ictl(r.ctx), -1);
  // Removed before the checks, so that later tests do not run a pump that writes to a context
  // already gone.
  msgpump_set(nullptr, nullptr);
  // The first read succeeded, but the cancel is noticed before its data goes to the input phase.
  // The run then ends with -1 and no result code.
  EXPECT_TRUE(g_taken.empty());
  EXPECT_EQ(r.ctx->header.result_code, 0);
}

// --- output ---------------------------------------------------------------------

struct Write {
  FileGroup* group;
  uint32_t bytes;
  uint32_t records;
};
std::vector<Write> g_writes;
// Stands in for a group's writer and notes the record count as it finds it. Zeroing the count
// afterwards shows whether the caller restores it before the next group's writer runs.
int32_t record_write(SortContext*, PluginAttributes*, FileGroup* group, RunBlockDescriptor* block, uint32_t bytes) {
  g_writes.push_back(Write{group, bytes, block->record_count});
  block->record_count = 0;  // a writer may change it
  return 0;
}

// Two blocks of records, then the end.
int g_blocks_given = 0;
// Gives 3 records (12 bytes), then 1 record (4 bytes), then an empty block with status 0, which is
// how the output phase signals its end.
RunBlockDescriptor* two_blocks(SortContext*, RunBlockDescriptor* block) {
  block->status = 0;
  block->current = block->data_start;
  if (g_blocks_given < 2) {
    const uint32_t records = g_blocks_given == 0 ? 3 : 1;
    block->data_end = block->data_start + 4 * records;
    block->record_count = records;
  } else {
    block->data_end = block->data_start;
    block->record_count = 0;
  }
  g_blocks_given++;
  return block;
}

// The first group lists out1, out2 and the missing out3; the second holds just "other" and is
// linked in when groups_count is 2. As with Inputs, the context points into this object, and file
// scripts are set after it is built.
struct Outputs {
  explicit Outputs(Request& r, int groups_count = 1) : ctx(r.ctx) {
    g_writes.clear();
    g_files.clear();
    g_blocks_given = 0;
    table.kzrfopen = fake_open;
    table.kzrfclose = fake_close;
    ctx->output_block_proc = two_blocks;
    bytes.assign(64, '\0');
    block.data_start = reinterpret_cast<uint8_t*>(bytes.data());
    block.buffer_end = block.data_start + 64;
    ctx->output_block = &block;
    names = {"out1", "out2", "out3", "other"};
    // names already has its final contents here, so the path pointers stay valid.
    for (int i = 0; i < 4; i++) files[i].path = names[i].data();
    files[0].next = &files[1];
    files[1].next = &files[2];
    files[2].not_found = 1;
    groups[0].file = &files[0];
    groups[0].file_list = &files[0];
    groups[1].file = &files[3];
    groups[1].file_list = &files[3];
    for (auto& g : groups) {
      g.entries = &table;
      g.status = &status;
      g.write_block = record_write;
    }
    if (groups_count == 2) groups[0].next = &groups[1];
    ctx->output_group = &groups[0];
  }
  SortContext* ctx;
  PluginEntryTable table{};
  PluginStatusBlock status{};
  std::string bytes;
  RunBlockDescriptor block{};
  std::vector<std::string> names;
  FileControlBlock files[4] = {};
  FileGroup groups[2] = {};
};

// Three blocks for two groups make six writes, alternating between the groups. The empty last
// block is written as well, with 0 bytes, so that the writers can flush.
TEST(SortOutput, EveryBufferToEveryWriterThenFlushCloseAndEmpty) {
  Request r;
  Outputs out(r, 2);
  ASSERT_EQ(kzr5octl(r.ctx), 0) << r.messages();
  ASSERT_EQ(g_writes.size(), 6u);
  const uint32_t expect_bytes[] = {12, 12, 4, 4, 0, 0};
  const uint32_t expect_records[] = {3, 3, 1, 1, 0, 0};
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(g_writes[i].group, &out.groups[i % 2]) << i;
    EXPECT_EQ(g_writes[i].bytes, expect_bytes[i]) << i;
    EXPECT_EQ(g_writes[i].records, expect_records[i]) << i;  // restored for each writer
  }
  // 3 + 1 records, counted once per block and not once per group.
  EXPECT_EQ(r.ctx->output_count, 4u);
  EXPECT_EQ(out.block.state, 'w');
  // out1 written; out2 exists and is emptied; out3 is missing and not made.
  EXPECT_EQ(g_files["out1"].opens, 1);
  EXPECT_EQ(g_files["out1"].closes, 1);
  EXPECT_EQ(g_files["out2"].opens, 1);
  EXPECT_EQ(g_files["out2"].closes, 1);
  EXPECT_EQ(g_files["out3"].opens, 0);
  EXPECT_EQ(g_files["other"].closes, 1);
  // The last close of each group ends it (its plug-in names the files it
  // kept unnamed then).
  EXPECT_EQ(g_files["out1"].group_end, 0);
  EXPECT_EQ(g_files["out2"].group_end, 1);
  EXPECT_EQ(g_files["other"].group_end, 1);
}

// The close of a listed file that is emptied ends its group: its failure
// fails the run.
TEST(SortOutput, AFailedCloseOfAnEmptiedFileFailsTheRun) {
  Request r;
  Outputs out(r);
  // out2 is the last file closed in its group, because out3 does not exist and is passed over.
  g_files["out2"].fail_close = true;
  EXPECT_EQ(kzr5octl(r.ctx), -1);
  EXPECT_TRUE(r.reported("Error occurred during file (out2) close.(not named)")) << r.messages();
  EXPECT_EQ(r.ctx->header.result_code, 210);
}

// The file becomes a standard stream, so its calls count under "<std>". It is still closed
// although it was never opened, and the other listed files are left alone.
TEST(SortOutput, StandardOutputIsNeitherOpenedNorEmptied) {
  Request r;
  Outputs out(r);
  r.ctx->output_to_stdout = 1;
  ASSERT_EQ(kzr5octl(r.ctx), 0);
  EXPECT_EQ(out.files[0].std_stream, 2);
  EXPECT_EQ(out.files[0].handle, 1);
  EXPECT_EQ(g_files["<std>"].opens, 0);
  EXPECT_EQ(g_files["<std>"].closes, 1);
  EXPECT_EQ(g_files["out2"].opens, 0);
}

// A failed open is reported with the plug-in's text, while a failing output phase ends the run
// before any block reaches a writer.
TEST(SortOutput, OpenFailureAndFailingOutputPhase) {
  {
    Request r;
    Outputs out(r);
    g_files["out1"].fail_open = true;
    EXPECT_EQ(kzr5octl(r.ctx), -1);
    EXPECT_TRUE(r.reported("Error occurred during file (out1) open.(boom)"));
    EXPECT_EQ(r.ctx->header.result_code, 208);
  }
  {
    Request r;
    Outputs out(r);
    r.ctx->output_block_proc = failing_input;
    EXPECT_EQ(kzr5octl(r.ctx), -1);
    EXPECT_TRUE(g_writes.empty());
  }
}

TEST(BlockHandover, StatesAndThePutSidePosition) {
  Request r;
  // No files are needed; this supplies the buffer and the recording input phase.
  Inputs in(r, {});
  r.ctx->input_by_caller = 1;
  // The caller's put position lies 8 bytes into the 12 bytes of data. The hand-over has to go back
  // to the data start, or the input phase would see just the last 4 bytes.
  in.buffer.current = in.buffer.data_start + 8;
  in.buffer.data_end = in.buffer.data_start + 12;
  RunBlockDescriptor* back = kzr7itnm(r.ctx, &in.buffer);
  ASSERT_EQ(back, &in.buffer);
  EXPECT_EQ(back->state, 'r');
  EXPECT_EQ(g_taken, (std::vector<std::string>{std::string(12, '\0')}));  // from the data start
  r.ctx->input_block_proc = failing_input;
  // The phases report failure through the block's status; both hand-overs turn that into a null
  // pointer for their callers.
  EXPECT_EQ(kzr7itnm(r.ctx, &in.buffer), nullptr);
  r.ctx->output_block_proc = failing_input;
  EXPECT_EQ(kzr7iblk(r.ctx, &in.buffer), nullptr);
}

}  // namespace
