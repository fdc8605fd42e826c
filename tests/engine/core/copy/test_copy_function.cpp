// The copy function (kzr1cprg, kzr5cpcl, kzr4copy) on hand-built requests
// whose files are served by a plug-in in memory: variable-length records
// repacked without the input buffer's padding (the native plug-in has no
// variable records), with skipping and with reconstruction; an output group
// with a line delimiter of its own writing from a buffer of its own beside
// a group that writes the shared buffer; kzr4copy's answers when the output
// fills; and the separator search in 2-byte units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/core/copy/copy_function.h"
#include "engine/core/input/put_rebuilt.h"
#include "engine/core/input/put_record.h"
#include "engine/core/output/output_write.h"
#include "engine/core/sort_test_support.h"
#include "platform/sysinfo.h"

namespace test_copy_function {
namespace {

using sort_test::Request;

// --- A plug-in in memory -------------------------------------------------------
// Input file i reads the records of inputs[i] in the engine's input form
// (variable: length word and data padded to 4); output file i collects
// what is written to it in outputs[i]. The file's index lies in its first
// plug-in byte.

struct Memory {
  uint8_t form = 'v';
  std::vector<std::vector<std::string>> inputs;
  std::vector<size_t> next;
  std::vector<std::string> outputs;
};
Memory g;

inline uint32_t index_of(const FileControlBlock* file) { return file->plugin_reserved[0]; }

PluginResult mem_open(PluginAttributes*, FileGroup*, FileControlBlock* file, PluginStatusBlock*) {
  file->state = 1;
  return 0;
}

PluginResult mem_close(PluginAttributes*, FileControlBlock* file, PluginStatusBlock*, RecordInfo*) {
  file->state = 2;
  return 0;
}

PluginResult mem_read(PluginAttributes*, RecordInfo*, FileControlBlock* file, PluginStatusBlock*) {
  RunBlockDescriptor* block = file->io_block;
  const uint32_t i = index_of(file);
  uint8_t* p = block->data_start;
  uint32_t count = 0;
  while (g.next[i] < g.inputs[i].size()) {
    const std::string& r = g.inputs[i][g.next[i]];
    const size_t step = g.form == 'v' ? 4 + ((r.size() + 3) & ~size_t{3}) : r.size();
    if (p + step > block->buffer_end) break;
    if (g.form == 'v') {
      uint32_t length = static_cast<uint32_t>(r.size());
      std::memcpy(p, &length, 4);
      std::memset(p + 4, 0xEE, step - 4);  // padding the copy must not pass on
      std::memcpy(p + 4, r.data(), r.size());
    } else {
      std::memcpy(p, r.data(), r.size());
    }
    p += step;
    count++;
    g.next[i]++;
  }
  block->data_end = p;
  if (g.form != 'r') block->record_count = count;
  return static_cast<PluginResult>(p - block->data_start);
}

PluginResult mem_write(PluginAttributes*, RecordInfo*, FileControlBlock* file, PluginStatusBlock*) {
  RunBlockDescriptor* block = file->io_block;
  g.outputs[index_of(file)].append(reinterpret_cast<const char*>(block->data_start),
                                   static_cast<size_t>(block->data_end - block->data_start));
  return static_cast<PluginResult>(block->data_end - block->data_start);
}

PluginEntryTable g_table = [] {
  PluginEntryTable t{};
  t.library_name = "memory";
  t.kzrfopen = mem_open;
  t.kzrfclose = mem_close;
  t.kzrfread = mem_read;
  t.kzrfwrite = mem_write;
  return t;
}();

// A copy request over the memory plug-in: `inputs` input files of one
// group each, `outputs` output groups of one file each.
class CopyRequest {
 public:
  CopyRequest(uint8_t form, uint32_t record_length, const std::vector<std::vector<std::string>>& inputs,
              size_t outputs = 1) {
    g = Memory{};
    g.form = form;
    g.inputs = inputs;
    g.next.assign(inputs.size(), 0);
    g.outputs.assign(outputs, std::string());
    ctx = request_.ctx;
    ctx->start_ns = clock_monotonic_ns();
    ctx->function = FUNC_COPY;
    ctx->attributes.record_form = form;
    ctx->record_length = record_length;
    ctx->given_record_length = record_length;
    ctx->output_record_length = record_length;
    if (form == 'r') {
      separator_[0] = '\n';
      ctx->attributes.separator = separator_;
      ctx->attributes.separator_length = 1;
      ctx->text_specs_checked = 1;
    }
    status_.type_code = 16;

    in_groups_.resize(inputs.size());
    in_files_.resize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
      join(&in_groups_[i], &in_files_[i], static_cast<uint8_t>(i));
      if (i > 0) in_groups_[i - 1].next = &in_groups_[i];
    }
    ctx->input_groups = inputs.empty() ? nullptr : &in_groups_[0];
    ctx->input_group_count = static_cast<uint32_t>(inputs.size());
    slots_.assign(inputs.size(), 0);
    ctx->input_slots = slots_.data();

    out_groups_.resize(outputs);
    out_files_.resize(outputs);
    for (size_t i = 0; i < outputs; ++i) {
      join(&out_groups_[i], &out_files_[i], static_cast<uint8_t>(i));
      out_groups_[i].file_list = &out_files_[i];
      out_groups_[i].write_block = kzr3multiout;
      out_files_[i].open_mode = OPEN_MODE_WRITE;
      if (i > 0) out_groups_[i - 1].next = &out_groups_[i];
    }
    ctx->output_group = &out_groups_[0];
  }

  FileGroup& output(size_t i) { return out_groups_[i]; }
  FileControlBlock& input_file(size_t i) { return in_files_[i]; }
  const std::string& written(size_t i) const { return g.outputs[i]; }
  uint64_t slot(size_t i) const { return slots_[i]; }
  bool reported(const std::string& text) const { return request_.reported(text); }

  int run() {
    if (kzr1cprg(ctx) != 0) return -1;
    return kzr5cpcl(ctx);
  }

  SortContext* ctx;

 private:
  void join(FileGroup* group, FileControlBlock* file, uint8_t index) {
    group->file = file;
    group->entries = &g_table;
    group->status = &status_;
    group->info.record_length = ctx->record_length;
    file->group = group;
    file->plugin_reserved[0] = index;
  }

  Request request_;
  uint8_t separator_[8] = {};
  PluginStatusBlock status_{};
  std::vector<FileGroup> in_groups_;
  std::vector<FileControlBlock> in_files_;
  std::vector<FileGroup> out_groups_;
  std::vector<FileControlBlock> out_files_;
  std::vector<uint64_t> slots_;
};

// The caller's form of variable records: length word and data, unpadded.
std::string unpadded(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) {
    uint32_t length = static_cast<uint32_t>(r.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out += r;
  }
  return out;
}

std::vector<std::string> variable_records(int n, int first = 0) {
  std::vector<std::string> out;
  for (int i = first; i < first + n; ++i) out.push_back(std::string(static_cast<size_t>(i % 11), 'a' + i % 26));
  return out;
}

TEST(CopyFunction, VariableRecordsLoseTheirPadding) {
  const auto first = variable_records(5);
  const auto second = variable_records(200000, 5);  // several buffers
  CopyRequest r('v', 16, {first, {}, second});
  ASSERT_EQ(r.run(), 0) << r.ctx->header.result_code;
  std::vector<std::string> all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_TRUE(r.written(0) == unpadded(all));
  EXPECT_EQ(r.ctx->input_count, all.size());
  EXPECT_EQ(r.ctx->output_count, all.size());
  EXPECT_EQ(r.slot(0), 5u);
  EXPECT_EQ(r.slot(1), 0u);
  EXPECT_EQ(r.slot(2), 200000u);
  EXPECT_EQ(r.output(0).file->records_counted, all.size());
  EXPECT_GT(r.output(0).file->blocks, 1u);
}

TEST(CopyFunction, VariableRecordsSkipped) {
  const auto first = variable_records(6);
  const auto second = variable_records(3, 6);
  CopyRequest r('v', 16, {first, second});
  r.ctx->per_input_values_given = 1;
  r.input_file(0).skip_records = 4;
  r.input_file(1).skip_records = 1;
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.written(0), unpadded({first[4], first[5], second[1], second[2]}));
  EXPECT_EQ(r.ctx->input_count, 4u);
  EXPECT_EQ(r.slot(0), 2u);
  EXPECT_EQ(r.slot(1), 2u);
}

// Reconstruction of variable records: data bytes 2..3, then a constant.
TEST(CopyFunction, VariableRecordsRebuilt) {
  const std::vector<std::string> records = {"abcdef", "wxyz", "0123456789"};
  CopyRequest r('v', 16, {records, records});
  static const uint8_t kConstant[] = {'#'};
  alignas(8) uint8_t table_bytes[sizeof(ReconstructionTable) + 2 * sizeof(ReconstructionEntry)] = {};
  auto* table = reinterpret_cast<ReconstructionTable*>(table_bytes);
  table->count = 2;
  table->entries[0].kind = RECON_FIELD;
  table->entries[0].source.position = 2;
  table->entries[0].length = 2;
  table->entries[1].kind = RECON_CONSTANT;
  table->entries[1].source.constant = kConstant;
  table->entries[1].length = 1;
  r.ctx->reconstruction_table = table;
  r.ctx->reconstruct_on = 1;
  r.ctx->recon_reads_input = 1;
  r.ctx->recon_max_position = 3;
  r.ctx->output_record_length = 3;
  ASSERT_EQ(r.run(), 0);
  const std::string once = unpadded({"cd#", "yz#", "23#"});
  EXPECT_EQ(r.written(0), once + once);
  EXPECT_EQ(r.ctx->output_count, 6u);
  EXPECT_EQ(r.ctx->record_sequence, 0u);  // the copy makes no SortRecord

  // A record too short for the items reading byte 3 is refused.
  CopyRequest short_one('v', 16, {{"abc"}});
  short_one.ctx->reconstruction_table = table;
  short_one.ctx->reconstruct_on = 1;
  short_one.ctx->recon_reads_input = 1;
  short_one.ctx->recon_max_position = 3;
  short_one.ctx->output_record_length = 3;
  EXPECT_EQ(short_one.run(), -1);
  EXPECT_EQ(short_one.ctx->header.result_code, 67);
}

// Two outputs of text lines: the first writes the shared buffer as it was
// read; the second has a CR LF delimiter of its own and so a buffer of its
// own, into which its writer copies the lines.
TEST(CopyFunction, OutputWithABufferOfItsOwn) {
  std::vector<std::string> lines;
  std::string text;
  std::string crlf;
  for (int i = 0; i < 100000; ++i) {
    std::string line = "line " + std::to_string(i);
    lines.push_back(line + "\n");
    text += line + "\n";
    crlf += line + "\r\n";
  }
  CopyRequest r('r', 16, {lines}, 2);
  static const uint8_t kCrLf[] = {'\r', '\n'};
  r.output(1).info.delimiter = kCrLf;
  r.output(1).info.delimiter_length = 2;
  r.output(1).write_block = kzr3multioutt;
  r.ctx->extra_output_count = 1;
  ASSERT_EQ(r.run(), 0);
  EXPECT_NE(r.output(1).file->io_block, r.output(0).file->io_block);
  EXPECT_EQ(r.output(0).file->io_block, r.ctx->input_block);  // the copy writes what it read
  EXPECT_TRUE(r.written(0) == text);
  EXPECT_TRUE(r.written(1) == crlf);
  EXPECT_EQ(r.ctx->input_count, 100000u);
  EXPECT_EQ(r.output(0).file->records_counted, 100000u);
  EXPECT_EQ(r.output(1).file->records_counted, 100000u);
}

// More groups needing a buffer of their own than the sizing reserved.
TEST(CopyFunction, TooManyOwnBuffers) {
  CopyRequest r('r', 16, {{"a\n"}}, 2);
  r.output(1).write_block = kzr3multioutt;
  r.ctx->extra_output_count = 0;
  EXPECT_EQ(kzr1cprg(r.ctx), -1);
  EXPECT_TRUE(r.reported("kzr23prg-115"));
}

// kzr4copy with room for 3 fixed records in the output and 5 in the input:
// 0 (output full), then after a restart 1 (input used up); with exactly 3
// more, 2 (both).
TEST(CopyFunction, Kzr4copyAnswers) {
  CopyRequest r('f', 4, {});
  SortContext* ctx = r.ctx;
  ctx->reconstruct_on = 1;
  ctx->put_record = put_rebuilt_fixed;
  alignas(8) uint8_t table_bytes[sizeof(ReconstructionTable) + sizeof(ReconstructionEntry)] = {};
  auto* table = reinterpret_cast<ReconstructionTable*>(table_bytes);
  table->count = 1;
  table->entries[0].kind = RECON_FIELD;
  table->entries[0].length = 4;
  ctx->reconstruction_table = table;

  alignas(8) uint8_t in_area[64];
  alignas(8) uint8_t out_area[12];
  std::memcpy(in_area, "aaaabbbbccccddddeeee", 20);
  RunBlockDescriptor in{};
  in.data_start = in.current = in_area;
  in.data_end = in_area + 20;
  in.record_count = 5;
  RunBlockDescriptor out{};
  out.data_start = out_area;
  out.buffer_end = out_area + 12;

  EXPECT_EQ(kzr4copy(ctx, &in, &out), COPY_OUTPUT_FULL);
  EXPECT_EQ(out.record_count, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data_start), out.data_end - out.data_start), "aaaabbbbcccc");
  EXPECT_EQ(kzr4copy(ctx, nullptr, &out), COPY_INPUT_USED);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data_start), out.data_end - out.data_start), "ddddeeee");

  // The output continues with room for one more: one more input record
  // fills it and uses the input up.
  std::memcpy(in_area, "xxxx", 4);
  in.current = in_area;
  in.data_end = in_area + 4;
  in.record_count = 1;
  EXPECT_EQ(kzr4copy(ctx, &in, nullptr), COPY_BOTH_DONE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data_start), out.data_end - out.data_start), "ddddeeeexxxx");
}

// The separator search of UTF-16 text looks at even offsets only.
TEST(CopyFunction, SeparatorSearchByUnits) {
  const uint8_t lf_le[] = {0x0A, 0x00};
  const std::string line("\x41\x0A\x00\x4E\x0A\x00", 6);  // U+0A41 U+4E00 LF
  const auto* p = reinterpret_cast<const uint8_t*>(line.data());
  EXPECT_EQ(line_search::find(p, p + 6, lf_le, 2, 2), p + 4);
  EXPECT_EQ(line_search::find(p, p + 6, lf_le, 2, 1), p + 1);
  EXPECT_EQ(line_search::count(p, p + 6, lf_le, 2, 2), 1u);
  const uint8_t crlf[] = {'\r', '\n'};
  const std::string bytes = "a\rb\r\nc\r\n\r";
  const auto* q = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(line_search::count(q, q + bytes.size(), crlf, 2, 1), 2u);
  EXPECT_EQ(line_search::past_lines(q, q + bytes.size(), 1, crlf, 2, 1), q + 5);
  EXPECT_EQ(line_search::past_lines(q, q + bytes.size(), 3, crlf, 2, 1), q + bytes.size());
}

// The word-at-a-time count of one byte against a plain count: every
// length and start offset up to a few words, long runs of nothing but the
// byte (each byte lane near its limit), and bytes with the high bit set.
TEST(CopyFunction, ByteCountMatchesAPlainCount) {
  std::string data(20000, '\n');
  for (size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(0x80 + i % 100);
  const std::string all(10000, '\n');
  for (const std::string* text : {static_cast<const std::string*>(&data), &all}) {
    const auto* base = reinterpret_cast<const uint8_t*>(text->data());
    for (size_t from = 0; from < 9; ++from) {
      for (size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{31}, size_t{33}, size_t{2015}, size_t{2016},
                            size_t{2017}, text->size() - 9}) {
        const uint64_t plain =
            static_cast<uint64_t>(std::count(text->begin() + static_cast<long>(from),
                                             text->begin() + static_cast<long>(from + length), '\n'));
        EXPECT_EQ(line_search::count_byte(base + from, base + from + length, '\n'), plain) << from << " " << length;
      }
    }
  }
  const uint8_t high[] = {0xFF, 0x7F, 0x80, 0xFF, 0x00, 0xFF, 0x01, 0xFE, 0xFF};
  EXPECT_EQ(line_search::count_byte(high, high + 9, 0xFF), 4u);
  EXPECT_EQ(line_search::count_byte(high, high + 9, 0x00), 1u);
}

}  // namespace
}  // namespace test_copy_function
