// The per-output block writers with hand-built output groups: lines
// re-delimited (kzr3multioutt), the group's own selection, the
// reconstruction writers of every record form, the writer choice, and the
// line search's bounds (no line may be looked for past the end of the
// block's data; UTF-16 separators only at whole characters).
//
// The group's plug-in is a recording stand-in that keeps each file's bytes
// in memory; file division itself is tested with the native plug-in in
// test_output_divide.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/output/output_rebuild_writers.h"
#include "engine/core/output/output_write.h"
#include "engine/core/output_test_support.h"

namespace test_output_write {
namespace {

using output_test::Block;
using output_test::Bytes;
using output_test::raw;
using output_test::Request;

// ---- The recording plug-in ----

struct Recorder {
  std::map<const FileControlBlock*, Bytes> content;  // bytes written per file
  int writes = 0;                                    // write calls
  std::vector<uint32_t> records_per_write;           // the I/O block's record count at each write
};
Recorder* g_rec = nullptr;

PluginResult rec_write(PluginAttributes*, RecordInfo*, FileControlBlock* file, PluginStatusBlock*) {
  RunBlockDescriptor* b = file->io_block;
  g_rec->writes += 1;
  g_rec->records_per_write.push_back(b->record_count);
  g_rec->content[file].append(reinterpret_cast<const char*>(b->data_start),
                              reinterpret_cast<const char*>(b->data_end));
  b->record_count = 0;
  return static_cast<PluginResult>(b->data_end - b->data_start);
}
PluginResult rec_open(PluginAttributes*, FileGroup*, FileControlBlock* file, PluginStatusBlock*) {
  file->state = 1;
  return 0;
}
PluginResult rec_close(PluginAttributes*, FileControlBlock* file, PluginStatusBlock*, RecordInfo*) {
  file->state = 2;
  return 0;
}

// One output group with one file and an I/O block of its own.
class Output {
 public:
  Output(Request& rq, size_t io_capacity) : io(io_capacity) {
    entries.kzrfwrite = rec_write;
    entries.kzrfopen = rec_open;
    entries.kzrfclose = rec_close;
    file.open_mode = OPEN_MODE_WRITE;
    file.path = path;
    file.io_block = &io.desc;
    group.file = &file;
    group.file_list = &file;
    group.status = &status;
    group.entries = &entries;
    rq.ctx->output_group = &group;
    g_rec = &recorder;
  }
  ~Output() { g_rec = nullptr; }
  Bytes written() { return recorder.content[&file]; }

  Recorder recorder;
  Block io;
  char path[16] = "out.dat";
  FileControlBlock file{};
  PluginStatusBlock status{};
  PluginEntryTable entries{};
  FileGroup group{};
};

uint8_t kLf[] = {'\n', 0};
uint8_t kCrLf[] = {'\r', '\n', 0};

void text_request(SortContext* ctx, uint8_t code_set = CODESET_ASCII) {
  ctx->attributes.record_form = RECORD_FORM_TEXT;
  ctx->attributes.code_set = code_set;
  ctx->attributes.separator = kLf;
  ctx->attributes.separator_length = 1;
}

// Hands one engine block to the writer as the driver does.
int32_t hand(WriteBlockProc writer, SortContext* ctx, Output& out, Block& engine, const Bytes& data,
             uint32_t records) {
  engine.load(data, records);
  engine.desc.output_group = &out.group;
  return writer(ctx, &ctx->attributes, &out.group, &engine.desc, static_cast<uint32_t>(data.size()));
}
int32_t flush(WriteBlockProc writer, SortContext* ctx, Output& out, Block& engine) {
  engine.empty();
  return writer(ctx, &ctx->attributes, &out.group, &engine.desc, 0);
}

// ---- kzr3multioutt ----

// LF lines, a CR LF delimiter and an I/O block of 7 bytes: the lines are
// re-delimited, block boundaries are invisible in the file, the engine
// block's record count is used up, and the file counts per block.
TEST(WritersMultioutt, RedelimitsAcrossBlocks) {
  Request rq;
  text_request(rq.ctx);
  Output out(rq, 7);
  out.group.info.delimiter = kCrLf;
  out.group.info.delimiter_length = 2;
  Block engine(64);
  ASSERT_EQ(hand(kzr3multioutt, rq.ctx, out, engine, "b\na\nc\n", 3), 0);
  EXPECT_EQ(engine.desc.record_count, 0u);
  ASSERT_EQ(hand(kzr3multioutt, rq.ctx, out, engine, "dd\n", 1), 0);
  ASSERT_EQ(flush(kzr3multioutt, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "b\r\na\r\nc\r\ndd\r\n");
  EXPECT_EQ(out.file.records_counted, 4u);
  EXPECT_EQ(out.recorder.records_per_write, (std::vector<uint32_t>{2, 2}));
  EXPECT_EQ(out.file.blocks, 2u);  // write calls
  EXPECT_TRUE(out.io.guard_intact());
  // A second flush finds nothing to write.
  ASSERT_EQ(flush(kzr3multioutt, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.recorder.writes, 2);
}

// UTF-16 LE: the characters U+0A42 U+4300 hold the bytes 0A 00 at an odd
// offset; only the separator at a whole character ends the line.
TEST(WritersMultioutt, Utf16SeparatorOnlyAtWholeCharacters) {
  static uint8_t separator[] = {0x0A, 0x00, 0};
  static uint8_t delimiter[] = {0x0D, 0x00, 0x0A, 0x00};
  for (auto writer : {kzr3multioutt, kzr3multioutt_sel}) {
    Request rq;
    text_request(rq.ctx, CODESET_UCS2_LE);
    rq.ctx->attributes.separator = separator;
    rq.ctx->attributes.separator_length = 2;
    Output out(rq, 64);
    out.group.info.delimiter = delimiter;
    out.group.info.delimiter_length = 4;
    Block engine(64);
    const Bytes line = raw({0x42, 0x0A, 0x00, 0x43});
    const Bytes second = raw({0x41, 0x00});
    ASSERT_EQ(hand(writer, rq.ctx, out, engine, line + raw({0x0A, 0x00}) + second + raw({0x0A, 0x00}), 2), 0);
    ASSERT_EQ(flush(writer, rq.ctx, out, engine), 0);
    EXPECT_EQ(out.written(), line + raw({0x0D, 0x00, 0x0A, 0x00}) + second + raw({0x0D, 0x00, 0x0A, 0x00}));
    EXPECT_EQ(out.file.records_counted, 2u);
  }
}

// A line whose separator is missing before the end of the block's data
// (even though bytes behind the data would complete it) is an internal
// fault, message 43 with the writer's name and 114.
struct MissingSeparatorCase {
  WriteBlockProc writer;
  const char* name;
};

TEST(WritersLineSearch, StopsAtTheEndOfTheData) {
  static uint8_t constant[] = {'-'};
  static ReconstructionTable* table = nullptr;
  const MissingSeparatorCase cases[] = {
      {kzr3multioutt, "kzr3multioutt"},
      {kzr3multioutt_sel, "kzr3multioutt_sel"},
      {multiout_rcon_text, "multiout_rcon_text"},
      {multiout_rcon_split, "multiout_rcon_split"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request rq;
    text_request(rq.ctx);
    rq.ctx->split_line = [](SortContext*, const uint8_t*, FieldSpan*, uint32_t) -> int64_t { return 1; };
    Output out(rq, 64);
    table = rq.alloc<ReconstructionTable>(sizeof(ReconstructionTable) + sizeof(ReconstructionEntry));
    table->count = 1;
    table->entries[0].kind = RECON_CONSTANT;
    table->entries[0].source.constant = constant;
    table->entries[0].length = 1;
    out.group.reconstruction_table = table;
    out.group.info.record_length = 8;
    Block engine(64);
    // "ab\ncd" with "\n" right behind the data: the data ends without it.
    engine.load("ab\ncd\n", 2);
    engine.desc.data_end -= 1;
    EXPECT_EQ(c.writer(rq.ctx, &rq.ctx->attributes, &out.group, &engine.desc, 5), -1);
    EXPECT_EQ(rq.ctx->header.result_code, 250);
    EXPECT_TRUE(rq.reported(std::string("Logical error occurred at Dravonix.(") + c.name + "-114)"));
  }
}

// ---- Output selection ----

int64_t drop_x_fixed(SortContext* ctx, const uint8_t* record, const SelectionTable*, uint32_t, uint64_t) {
  return record[0] == 'x' ? ctx->output_record_length : 0;
}
int64_t drop_x_line(SortContext*, const uint8_t* record, const SelectionTable*, uint32_t, uint64_t) {
  if (record[0] != 'x') return 0;
  return static_cast<const uint8_t*>(std::memchr(record, '\n', 64)) - record + 1;
}
int64_t drop_x_variable(SortContext*, const uint8_t* record, const SelectionTable*, uint32_t, uint64_t) {
  uint32_t length;
  std::memcpy(&length, record, 4);
  return record[4] == 'x' ? length + 4 : 0;
}

SelectionTable* any_selection(Request& rq) {
  auto* table = rq.alloc<SelectionTable>(sizeof(SelectionTable) + sizeof(SelectionEntry));
  table->count = 1;
  return table;
}

TEST(WritersSelection, FixedRecordsDroppedAndCounted) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 4;
  rq.ctx->select_output = drop_x_fixed;
  Output out(rq, 8);
  out.group.selection_table = any_selection(rq);
  Block engine(64);
  ASSERT_EQ(hand(multiout_sel_fixed, rq.ctx, out, engine, "aaaaxbbbccccxdddeeee", 5), 0);
  EXPECT_EQ(engine.desc.record_count, 0u);
  EXPECT_EQ(out.group.output_record_number, 5u);
  EXPECT_EQ(out.group.dropped_by_select, 2u);
  // A block whose every record is dropped writes nothing.
  const int writes = out.recorder.writes;
  ASSERT_EQ(hand(multiout_sel_fixed, rq.ctx, out, engine, "xaaaxbbb", 2), 0);
  ASSERT_EQ(flush(multiout_sel_fixed, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "aaaacccceeee");
  EXPECT_EQ(out.recorder.writes, writes + 1);
  EXPECT_EQ(out.group.dropped_by_select, 4u);
  EXPECT_EQ(out.group.output_record_number, 7u);
  EXPECT_EQ(out.file.records_counted, 3u);
}

TEST(WritersSelection, AllDroppedFlushWritesNothing) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 4;
  rq.ctx->select_output = drop_x_fixed;
  Output out(rq, 64);
  out.group.selection_table = any_selection(rq);
  Block engine(64);
  ASSERT_EQ(hand(multiout_sel_fixed, rq.ctx, out, engine, "xaaaxbbbxccc", 3), 0);
  ASSERT_EQ(flush(multiout_sel_fixed, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.recorder.writes, 0);
  EXPECT_EQ(out.group.dropped_by_select, 3u);
}

TEST(WritersSelection, VariableAndTextRecords) {
  {
    Request rq;
    rq.ctx->attributes.record_form = RECORD_FORM_VARIABLE;
    rq.ctx->output_record_length = 8;
    rq.ctx->select_output = drop_x_variable;
    Output out(rq, 64);
    out.group.selection_table = any_selection(rq);
    Block engine(64);
    const Bytes data = raw({2, 0, 0, 0}) + "ab" + raw({1, 0, 0, 0}) + "x" + raw({3, 0, 0, 0}) + "cde";
    ASSERT_EQ(hand(multiout_sel_variable, rq.ctx, out, engine, data, 3), 0);
    ASSERT_EQ(flush(multiout_sel_variable, rq.ctx, out, engine), 0);
    EXPECT_EQ(out.written(), raw({2, 0, 0, 0}) + "ab" + raw({3, 0, 0, 0}) + "cde");
    EXPECT_EQ(out.group.dropped_by_select, 1u);
  }
  {
    Request rq;
    text_request(rq.ctx);
    rq.ctx->select_output = drop_x_line;
    Output out(rq, 64);
    out.group.selection_table = any_selection(rq);
    Block engine(64);
    ASSERT_EQ(hand(kzr3multioutt_sel, rq.ctx, out, engine, "one\nxtwo\nthree\n", 3), 0);
    ASSERT_EQ(flush(kzr3multioutt_sel, rq.ctx, out, engine), 0);
    EXPECT_EQ(out.written(), "one\nthree\n");
    EXPECT_EQ(out.group.dropped_by_select, 1u);
  }
}

// The selection routine is another module's: without it a group with a
// selection is refused.
TEST(WritersSelection, MissingRoutineIsRefused) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 4;
  Output out(rq, 64);
  out.group.selection_table = any_selection(rq);
  Block engine(64);
  EXPECT_EQ(hand(multiout_sel_fixed, rq.ctx, out, engine, "aaaa", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 62);
  EXPECT_TRUE(rq.reported(""));
}

// ---- Reconstruction ----

struct Item {
  uint8_t kind;
  uint32_t position;  // field offset or number
  uint32_t length;
  const char* constant;
};

ReconstructionTable* items(Request& rq, std::initializer_list<Item> list) {
  auto* table = rq.alloc<ReconstructionTable>(sizeof(ReconstructionTable) + list.size() * sizeof(ReconstructionEntry));
  table->count = static_cast<uint32_t>(list.size());
  uint32_t k = 0;
  for (const Item& item : list) {
    ReconstructionEntry& e = table->entries[k++];
    e.kind = item.kind;
    e.length = item.length;
    if (item.kind == RECON_CONSTANT) e.source.constant = reinterpret_cast<const uint8_t*>(item.constant);
    else e.source.position = item.position;
  }
  return table;
}

TEST(WritersReconstruction, FixedRecords) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 4;
  Output out(rq, 14);  // room for two 6-byte records; flushed when at most one is left
  out.group.info.record_length = 6;
  out.group.reconstruction_table =
      items(rq, {{RECON_FIELD, 2, 2, nullptr}, {RECON_CONSTANT, 0, 1, "-"}, {RECON_FIELD, 0, 3, nullptr}});
  Block engine(64);
  ASSERT_EQ(hand(multiout_rcon_fixed, rq.ctx, out, engine, "abcdefghijkl", 3), 0);
  ASSERT_EQ(flush(multiout_rcon_fixed, rq.ctx, out, engine), 0);
  // The items fill 6 bytes: "cd" "-" "abc".
  EXPECT_EQ(out.written(), "cd-abcgh-efgkl-ijk");
  EXPECT_EQ(out.file.records_counted, 3u);
  EXPECT_EQ(out.recorder.records_per_write, (std::vector<uint32_t>{2, 1}));
  EXPECT_TRUE(out.io.guard_intact());
}

TEST(WritersReconstruction, FixedFieldBeyondTheRecordIsRefused) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 4;
  Output out(rq, 64);
  out.group.info.record_length = 3;
  out.group.reconstruction_table = items(rq, {{RECON_FIELD, 2, 3, nullptr}});
  Block engine(64);
  EXPECT_EQ(hand(multiout_rcon_fixed, rq.ctx, out, engine, "abcd", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 67);
  EXPECT_TRUE(rq.reported("Reconstruction field did not exist on the input record."));
}

TEST(WritersReconstruction, VariableRecords) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_VARIABLE;
  rq.ctx->out_recon_reads_input = 1;
  rq.ctx->out_recon_max_position = 2;
  Output out(rq, 64);
  out.group.info.record_length = 16;
  out.group.reconstruction_table =
      items(rq, {{RECON_FIELD, 1, 2, nullptr}, {RECON_CONSTANT, 0, 1, "|"}, {RECON_TO_END, 2, 0, nullptr}});
  Block engine(64);
  const Bytes data = raw({5, 0, 0, 0}) + "abcde" + raw({3, 0, 0, 0}) + "xyz";
  ASSERT_EQ(hand(multiout_rcon_variable, rq.ctx, out, engine, data, 2), 0);
  ASSERT_EQ(flush(multiout_rcon_variable, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), raw({6, 0, 0, 0}) + "bc|cde" + raw({4, 0, 0, 0}) + "yz|z");
  EXPECT_EQ(engine.desc.record_count, 0u);

  // A record exactly as long as the highest position read is too short.
  EXPECT_EQ(hand(multiout_rcon_variable, rq.ctx, out, engine, raw({2, 0, 0, 0}) + "ab", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 67);
}

TEST(WritersReconstruction, VariableRefusesOtherKinds) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_VARIABLE;
  Output out(rq, 64);
  out.group.info.record_length = 16;
  out.group.reconstruction_table = items(rq, {{RECON_TYPED, 0, 2, nullptr}});
  Block engine(64);
  EXPECT_EQ(hand(multiout_rcon_variable, rq.ctx, out, engine, raw({3, 0, 0, 0}) + "abc", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 62);
}

TEST(WritersReconstruction, TextAtFixedPositions) {
  Request rq;
  text_request(rq.ctx);
  Output out(rq, 64);
  out.group.info.record_length = 10;
  out.group.info.delimiter = kCrLf;
  out.group.info.delimiter_length = 2;
  out.group.reconstruction_table =
      items(rq, {{RECON_FIELD, 2, 2, nullptr}, {RECON_CONSTANT, 0, 1, "-"}, {RECON_TO_END, 0, 0, nullptr}});
  Block engine(64);
  ASSERT_EQ(hand(multiout_rcon_text, rq.ctx, out, engine, "abcd\nwxyz0\n", 2), 0);
  ASSERT_EQ(flush(multiout_rcon_text, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "cd-abcd\r\nyz-wxyz0\r\n");
  EXPECT_EQ(out.file.records_counted, 2u);
}

// An item copying to the end of a long line may not fit behind the
// records already in the I/O block: the block is written first, never
// overrun.
TEST(WritersReconstruction, RecordThatDoesNotFitGoesToTheNextBlock) {
  Request rq;
  text_request(rq.ctx);
  Output out(rq, 12);
  out.group.info.record_length = 2;  // what the group claims; the to-end item makes more
  out.group.reconstruction_table = items(rq, {{RECON_TO_END, 0, 0, nullptr}});
  Block engine(64);
  ASSERT_EQ(hand(multiout_rcon_text, rq.ctx, out, engine, "ab\n0123456789\n", 2), 0);
  ASSERT_EQ(flush(multiout_rcon_text, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "ab\n0123456789\n");
  EXPECT_TRUE(out.io.guard_intact());
}

// Split fields: a comma splitter stands in for split_line.
int64_t split_commas(SortContext*, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  uint32_t field = 0;
  uint32_t start = 0;
  uint32_t at = 0;
  for (;; ++at) {
    if (line[at] == ',' || line[at] == '\n') {
      if (field < n) spans[field] = FieldSpan{start, at - start};
      ++field;
      start = at + 1;
      if (line[at] == '\n') break;
    }
  }
  return field < n ? -1 : at + 1;
}

TEST(WritersReconstruction, SplitFields) {
  static uint8_t field_separator[] = {';'};
  Request rq;
  text_request(rq.ctx);
  rq.ctx->text_field_mode = 243;
  rq.ctx->split_line = split_commas;
  rq.ctx->field_separator = field_separator;
  rq.ctx->field_separator_length = 1;
  Output out(rq, 64);
  FieldSpan spans[3];
  out.group.spans = spans;
  out.group.span_count = 3;
  out.group.info.record_length = 16;
  // Field 1 up to 3 bytes, a constant, field 2 to the end of the line.
  out.group.reconstruction_table =
      items(rq, {{RECON_FIELD, 1, 3, nullptr}, {RECON_CONSTANT, 0, 1, "#"}, {RECON_TO_END, 2, 0, nullptr}});
  Block engine(64);
  ASSERT_EQ(hand(multiout_rcon_split, rq.ctx, out, engine, "a,bcdef,g,h\nx,y,z\n", 2), 0);
  ASSERT_EQ(flush(multiout_rcon_split, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "bcd;#;g,h\ny;#;z\n");

  // Fewer fields than the table needs.
  EXPECT_EQ(hand(multiout_rcon_split, rq.ctx, out, engine, "a,b\n", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 67);
}

TEST(WritersReconstruction, SplitWithoutSplitterIsRefused) {
  Request rq;
  text_request(rq.ctx);
  Output out(rq, 64);
  out.group.reconstruction_table = items(rq, {{RECON_TO_END, 0, 0, nullptr}});
  Block engine(64);
  EXPECT_EQ(hand(multiout_rcon_split, rq.ctx, out, engine, "a\n", 1), -1);
  EXPECT_EQ(rq.ctx->header.result_code, 62);
}

TEST(WritersReconstruction, SelectionFirst) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  rq.ctx->output_record_length = 2;
  rq.ctx->select_output = drop_x_fixed;
  Output out(rq, 64);
  out.group.selection_table = any_selection(rq);
  out.group.info.record_length = 3;
  out.group.reconstruction_table = items(rq, {{RECON_FIELD, 1, 1, nullptr}, {RECON_FIELD, 0, 2, nullptr}});
  Block engine(64);
  ASSERT_EQ(hand(multiout_sel_rcon_fixed, rq.ctx, out, engine, "abxyde", 3), 0);
  ASSERT_EQ(flush(multiout_sel_rcon_fixed, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.written(), "babede");
  EXPECT_EQ(out.group.dropped_by_select, 1u);
  EXPECT_EQ(out.file.records_counted, 2u);
}

// ---- kzr3multiout and the writer choice ----

TEST(WritersMultiout, HandsTheEngineBlockOver) {
  Request rq;
  rq.ctx->attributes.record_form = RECORD_FORM_FIXED;
  Output out(rq, 0);
  Block engine(64);
  out.file.io_block = &engine.desc;  // a group without features writes the engine block itself
  ASSERT_EQ(hand(kzr3multiout, rq.ctx, out, engine, "abcdef", 3), 6);
  EXPECT_EQ(out.written(), "abcdef");
  EXPECT_EQ(out.file.records_counted, 3u);
  EXPECT_EQ(flush(kzr3multiout, rq.ctx, out, engine), 0);
  EXPECT_EQ(out.recorder.writes, 1);
}

TEST(WritersWriterChoice, ByTablesAndDelimiter) {
  struct Case {
    uint8_t form;
    uint8_t field_mode;
    bool selection;
    bool reconstruction;
    bool delimiter;
    WriteBlockProc expected;
  };
  const Case cases[] = {
      {'f', 0, false, false, false, kzr3multiout},
      {'r', 0, false, false, false, kzr3multiout},
      {'r', 0, false, false, true, kzr3multioutt},
      {'f', 0, false, false, true, kzr3multiout},
      {'r', 0, true, false, true, kzr3multioutt_sel},
      {'f', 0, true, false, false, multiout_sel_fixed},
      {'v', 0, true, false, false, multiout_sel_variable},
      {'f', 0, false, true, false, multiout_rcon_fixed},
      {'v', 0, false, true, false, multiout_rcon_variable},
      {'r', 244, false, true, true, multiout_rcon_text},
      {'r', 243, false, true, false, multiout_rcon_split},
      {'f', 0, true, true, false, multiout_sel_rcon_fixed},
      {'v', 0, true, true, false, multiout_sel_rcon_variable},
      {'r', 0, true, true, false, multiout_sel_rcon_text},
      {'r', 243, true, true, false, multiout_sel_rcon_split},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    Request rq;
    rq.ctx->attributes.record_form = c.form;
    rq.ctx->text_field_mode = c.field_mode;
    FileGroup group{};
    group.selection_table = c.selection ? any_selection(rq) : nullptr;
    group.reconstruction_table = c.reconstruction ? items(rq, {{RECON_TO_END, 0, 0, nullptr}}) : nullptr;
    group.info.delimiter_length = c.delimiter ? 2 : 0;
    group.info.delimiter = kCrLf;
    EXPECT_EQ(output_writer_choose(rq.ctx, &group), c.expected);
    EXPECT_EQ(group.write_block, c.expected);
    EXPECT_EQ(rq.ctx->extra_output_count, c.expected == kzr3multiout ? 0u : 1u);
  }
}

}  // namespace
}  // namespace test_output_write
