// What kzr5ex_init makes of the extended records, looked at in the request
// context after a successful set-up and run: the groups in table order with
// their files, limits, delimiters, index descriptions and their own
// output-division flags; the engine's copy of the keys and the default
// whole-record key; the byte-order mark each input expects; the options of
// the extended steps; the memory words written back to DRVOPRIM_EX.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/pool.h"
#include "engine/api/setup_harness.h"
#include "engine/api_ex/ex_direct.h"

namespace test_ex_runs {
namespace {

namespace fs = std::filesystem;
using ex_test::Direct;
using ex_test::index_key;
using ex_test::key_entry;
using setup_test::Environment;
using setup_test::message;

std::string records(const std::string& letters) {
  std::string out;
  for (char c : letters) out += std::string(4, c);
  return out;
}

TEST(ExRuns, TablesBecomeGroupsInTableOrder) {
  Environment env;
  testenv::write_file(env.file("a1"), records("db"));
  testenv::write_file(env.file("a2"), records("e"));
  testenv::write_file(env.file("b1"), records("ca"));
  Direct r;
  r.prim.reclen = 4;
  r.input({env.file("a1"), env.file("a2")}, 4);
  r.input({env.file("b1")}, 4);
  DVOUTFILE_ATTR& divided = r.output({env.file("p1"), env.file("p2"), env.file("p3")});
  divided.max_records = 2;
  r.output({env.file("q")});
  ASSERT_EQ(r.init(), 0) << r.printed();
  SortContext* ctx = r.context();
  EXPECT_EQ(ctx->state, 5);
  EXPECT_EQ(ctx->input_group_count, 3u);  // counts files
  EXPECT_EQ(ctx->output_file_count, 4u);

  const FileGroup* a = ctx->input_groups;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->next->next, nullptr);
  EXPECT_EQ(std::string(a->file->path), env.file("a1"));
  EXPECT_EQ(std::string(a->file->next->path), env.file("a2"));
  EXPECT_EQ(std::string(a->next->file->path), env.file("b1"));

  const FileGroup* p = ctx->output_group;
  const FileGroup* q = p->next;
  ASSERT_NE(q, nullptr);
  // Each output divides on its own: the three-file output has its flag,
  // the single file has none, whatever the shared status block last held.
  EXPECT_EQ(p->info.output_division, 2);
  EXPECT_EQ(q->info.output_division, 0);
  EXPECT_EQ(p->status, q->status);
  EXPECT_EQ(p->info.record_limit, 2u);
  EXPECT_EQ(q->info.record_limit, 0u);
  EXPECT_EQ(ctx->whole_record_key, 1);
  EXPECT_EQ(r.term(), 0) << r.printed();

  EXPECT_EQ(testenv::read_file(env.file("p1")), records("ab"));
  EXPECT_EQ(testenv::read_file(env.file("p2")), records("cd"));
  EXPECT_EQ(testenv::read_file(env.file("p3")), records("e"));
  EXPECT_EQ(testenv::read_file(env.file("q")), records("abcde"));
}

TEST(ExRuns, OutputAttributesAreKeptPerGroup) {
  Environment env;
  testenv::write_file(env.file("in"), "b\na\n");
  Direct r;
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.reclen = 16;
  r.prim.cdmode = 240;  // UTF-16 LE: two-byte delimiters
  r.input({env.file("in")}, 16);
  DVOUTFILE_ATTR& crlf = r.output({env.file("o1")});
  crlf.linedlmt = 3;
  crlf.file_oprat = 0x04;
  DVOUTFILE_ATTR& indexed = r.output({env.file("o2")});
  indexed.index = r.index(0x01, {index_key(0, 4, 161), index_key(4, 2, 194, 0x20, 0x20 | 0x40 | 0x02)});
  // Only the set-up matters here: the UTF-16 input is not valid text.
  (void)r.init();
  SortContext* ctx = r.context();
  ASSERT_NE(ctx, nullptr);
  const FileGroup* o1 = ctx->output_group;
  ASSERT_NE(o1, nullptr);
  ASSERT_EQ(o1->info.delimiter_length, 4u);
  EXPECT_EQ(std::memcmp(o1->info.delimiter, "\r\0\n\0", 4), 0);
  EXPECT_EQ(o1->info.output_flags, 0x04);
  const FileGroup* o2 = o1->next;
  ASSERT_NE(o2, nullptr);
  EXPECT_EQ(o2->info.delimiter_length, 0u);
  const IndexKeyDescription* index = o2->info.index_keys;
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->flags, 0x01);
  ASSERT_EQ(index->count, 2u);
  EXPECT_EQ(index->items[1].position, 4u);
  EXPECT_EQ(index->items[1].type, 194);
  EXPECT_EQ(index->items[1].order, 0x20);
  EXPECT_EQ(index->items[1].flags, 0x20 | 0x40 | 0x02);
}

TEST(ExRuns, KeysAreTheEnginesOwnCopies) {
  Environment env;
  testenv::write_file(env.file("in"), std::string(40, 'r'));
  Direct r;
  static const uint8_t table[256] = {1, 2, 3};
  KeyEntry col = key_entry(4, 2, 202);
  col.extra.collating_table = table;
  r.keys({key_entry(0, 2, 161), key_entry(3, 0x0F, 193), col});
  r.input({env.file("in")}, 10);
  r.output({env.file("out")});
  ASSERT_EQ(r.init(), 0) << r.printed();
  SortContext* ctx = r.context();
  const DRVOKEY* keys = ctx->user_keys;
  ASSERT_NE(keys, nullptr);
  ASSERT_NE(keys, r.key);
  ASSERT_EQ(keys->count, 3u);
  EXPECT_EQ(ctx->user_key_count, 3u);
  EXPECT_EQ(keys->keys[1].length, 1u);  // a bit key reads one byte under its mask
  ASSERT_NE(keys->keys[1].extra.mask, nullptr);
  EXPECT_EQ(keys->keys[1].extra.mask[0], 0x0F);
  ASSERT_NE(keys->keys[2].extra.collating_table, nullptr);
  EXPECT_NE(keys->keys[2].extra.collating_table, table);
  EXPECT_EQ(keys->keys[2].extra.collating_table[2], 3);
  EXPECT_EQ(ctx->whole_record_key, 0);
}

TEST(ExRuns, DefaultWholeRecordKey) {
  struct Case {
    uint8_t cdmode;
    uint8_t optionfunc;
    uint8_t type;
    uint8_t order;
  };
  const Case cases[] = {{0, 0, 161, 0x10}, {236, 0x40, 177, 0x20}, {240, 0x40, 213, 0x20},
                        {242, 0, 214, 0x10}, {241, 0, 215, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cdmode));
    Environment env;
    testenv::write_file(env.file("in"), std::string(40, 'r'));
    Direct r;
    r.prim.cdmode = c.cdmode;
    r.prim.optionfunc = c.optionfunc;
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    const DRVOKEY* keys = r.context()->user_keys;
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->count, 1u);
    EXPECT_EQ(keys->keys[0].position, 0u);
    EXPECT_EQ(keys->keys[0].length, 10u);
    EXPECT_EQ(keys->keys[0].type, c.type);
    EXPECT_EQ(keys->keys[0].order, c.order);
    EXPECT_EQ(r.context()->whole_record_key, 1);
  }
}

TEST(ExRuns, ByteOrderMarkExpectedOnlyWithTheOption) {
  struct Case {
    const char* option;
    uint8_t cdmode;
    uint8_t kind;
  };
  const Case cases[] = {{nullptr, 241, 4}, {"ON", 240, 1}, {"ON", 242, 2}, {"OFF", 241, 0}, {"ON", 237, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cdmode));
    Environment env;
    env.set("DRAVO_UNICODEBOM", c.option);
    testenv::write_file(env.file("in"), std::string(8, 'r'));
    Direct r;
    r.prim.cdmode = c.cdmode;
    r.prim.reclen = 4;
    r.input({env.file("in")}, 4);
    r.output({env.file("out")});
    (void)r.init();
    ASSERT_NE(r.context(), nullptr);
    ASSERT_NE(r.context()->input_groups, nullptr);
    EXPECT_EQ(r.context()->input_groups->file->input_bom_kind, c.kind);
  }
}

TEST(ExRuns, EnvironmentSteps) {
  {
    SCOPED_TRACE("error code, check level from the environment before the caller's, text encodings");
    Environment env;
    env.set("DRAVO_ERRCODE", "255");
    env.set("DRAVO_CHKLEVEL", "1");
    testenv::write_file(env.file("in"), std::string(40, 'r'));
    Direct r;
    r.prim.chklevel = 3;
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.context()->error_exit_code, 255u);
    EXPECT_EQ(r.context()->check_api_calls, 1);
    EXPECT_EQ(r.context()->check_level_bit1, 0);
    EXPECT_EQ(r.func.put, nullptr);  // the checked entries stay (the stub put them there)
    EXPECT_EQ(r.context()->input_text_encoding, 3);
    EXPECT_EQ(r.context()->output_text_encoding, 3);
    EXPECT_EQ(r.context()->year_pivot, 60);
    // Without a memory area the caller learns the context and the limit.
    EXPECT_EQ(r.prim.memarea, static_cast<void*>(r.context()));
    EXPECT_EQ(r.prim.memsize, pool_limit(r.context()));
  }
  struct Bad {
    const char* variable;
    const char* value;
    const char* named;
  };
  const Bad bad[] = {{"DRAVO_ERRCODE", "256", "DRAVO_ERRCODE"},
                     {"DVDBG_CHKLEVEL", "8", "DRAVO_CHKLEVEL"},
                     {"DRAVO_TMPDIR", "/w1;;", "DRAVO_TMPDIR"},
                     {"DRAVO_COBFSYS_MODE", "bsam", "DRAVO_COBFSYS_MODE"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.variable);
    Environment env;
    env.set(b.variable, b.value);
    testenv::write_file(env.file("in"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 226);
    EXPECT_NE(r.printed().find(message(93, b.named)), std::string::npos) << r.printed();
  }
  {
    SCOPED_TRACE("a caller's chklevel of 9");
    Environment env;
    Direct r;
    r.prim.chklevel = 9;
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, 56);
    EXPECT_NE(r.printed().find(message(14, "chklevel")), std::string::npos) << r.printed();
  }
}

TEST(ExRuns, WorkFileListAndFolders) {
  {
    SCOPED_TRACE("the caller's list wins over DRAVO_TMPDIR; a folder in it is a work folder");
    Environment env;
    env.set("DRAVO_TMPDIR", "/nowhere-at-all");
    fs::create_directory(env.file("wdir"));
    testenv::write_file(env.file("in"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    r.work_files({env.file("wdir")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.context()->work_directory_count, 1u);
    EXPECT_EQ(std::string(r.context()->work_directories[0]), env.file("wdir"));
    EXPECT_EQ(r.context()->work_file_count, 0u);
    EXPECT_NE(r.context()->work_location_full, nullptr);
  }
  {
    SCOPED_TRACE("DVDBG_TMPDIR replaces the caller's list");
    Environment env;
    env.set("DVDBG_TMPDIR", "/w1/;/w2");
    testenv::write_file(env.file("in"), std::string(40, 'r'));
    Direct r;
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    r.work_files({env.file("name1")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    ASSERT_EQ(r.context()->work_directory_count, 2u);
    EXPECT_EQ(std::string(r.context()->work_directories[0]), "/w1");
    EXPECT_EQ(std::string(r.context()->work_directories[1]), "/w2");
    EXPECT_EQ(r.context()->work_file_count, 0u);
  }
}

TEST(ExRuns, GroupWithoutRecordLengthTakesTheRequestsLength) {
  Environment env;
  testenv::write_file(env.file("a"), "dddddddddddd");
  testenv::write_file(env.file("b"), "ccccccbbbbbb");
  Direct r;
  r.prim.reclen = 6;
  r.input({env.file("a")}, 0);  // no length in the attributes: reclen serves
  r.input({env.file("b")}, 6);
  r.output({env.file("out")});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->input_groups->info.record_length, 6u);
  EXPECT_EQ(r.context()->input_groups->info.given_record_length, 6u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "bbbbbbccccccdddddddddddd");
}

// Copy entries of an extended key table: two keys on one byte, a one-byte
// zoned key (its sign byte cannot come back from its image) and a
// character key. Entries at one offset are walked from the first key the
// caller names, so the byte travels in a copy entry only when the zoned
// key comes first; either way every record comes back whole.
TEST(ExRuns, CopyEntriesOfKeysOnOneByte) {
  struct Row {
    std::vector<KeyEntry> keys;
    std::vector<int> copies;  // how often each record byte is in a copy entry
  };
  const std::vector<Row> rows = {
      {{key_entry(5, 1, 162), key_entry(5, 1, 161)}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{key_entry(5, 1, 161), key_entry(5, 1, 162)}, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    Environment env;
    testenv::write_file(env.file("in"), "abcde2fghiabcde1jklm");
    Direct r;
    r.prim.reclen = 10;
    r.keys(row.keys);
    r.input({env.file("in")}, 10);
    r.output({env.file("out")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    const KeyTable* table = r.context()->key_table;
    std::vector<int> copies(10, 0);
    for (uint32_t i = 0; i < table->count; ++i) {
      const KeyDescriptor& d = table->entries[i];
      if (d.type != 236) continue;
      for (uint32_t b = d.field_offset; b < d.field_offset + d.length; ++b) copies.at(b)++;
    }
    EXPECT_EQ(copies, row.copies) << "first key type " << int(row.keys[0].type);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(testenv::read_file(env.file("out")), "abcde1jklmabcde2fghi");
  }
}

// An input's reconstruction and an output's own keep their limits apart:
// what the output's items read is checked against the input's rebuilt
// records, never against the input's raw ones, and the other way round.
TEST(ExRuns, ReconstructionLimitsAreKeptPerSide) {
  Environment env;
  testenv::write_file(env.file("in"), "ab3456789Xcd1256789Y");
  Direct r;
  r.prim.reclen = 10;
  r.input({env.file("in")}, 10).reconstruction = r.reconstruction({ex_test::recon_field(2, 4)});
  r.output({env.file("out")}).reconstruction =
      r.reconstruction({ex_test::recon_field(1, 2), ex_test::recon_constant("x", 1)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  const SortContext* ctx = r.context();
  EXPECT_EQ(ctx->recon_reads_input, 1);
  EXPECT_EQ(ctx->recon_max_position, 5u);
  EXPECT_EQ(ctx->out_recon_reads_input, 1);
  EXPECT_EQ(ctx->out_recon_max_position, 2u);
  EXPECT_EQ(ctx->output_group->info.record_length, 3u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "25x45x");
}

// Split text: an output's own items name fields of the rebuilt line; the
// output gets room for the fields it reads, the input side's count stays.
TEST(ExRuns, SplitTextOutputCountsItsOwnFields) {
  Environment env;
  testenv::write_file(env.file("in"), "p q r\nd e f\n");
  Direct r;
  r.prim.recform = 0;
  r.prim.fieldmode = 243;
  r.prim.reclen = 16;
  r.input({env.file("in")}, 16).reconstruction =
      r.reconstruction({ex_test::recon_field(2, 4), ex_test::recon_field(0, 4)});
  r.output({env.file("out")}).reconstruction = r.reconstruction({ex_test::recon_field(1, 4)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  const SortContext* ctx = r.context();
  EXPECT_EQ(ctx->reconstruction_field_count, 3u);
  EXPECT_EQ(ctx->output_recon_field_count, 2u);
  EXPECT_EQ(ctx->output_group->span_count, 2u);
  EXPECT_EQ(ctx->out_recon_reads_input, 0);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "d\np\n");
}

// Without a file record both sides pass through the caller.
TEST(ExRuns, NoFileRecordMeansRecordsPassThroughTheCaller) {
  Environment env;
  Direct r;
  r.prim.reclen = 2;
  r.prim.recoprat = 0x01 | 0x02;
  ASSERT_EQ(r.init(DRVO_WORD_2010, true), 0) << r.printed();
  EXPECT_EQ(r.context()->input_by_caller, 1);
  EXPECT_EQ(r.context()->output_by_caller, 1);
  EXPECT_EQ(r.context()->state, 1);
  for (const char* record : {"zz", "yy"}) {
    r.rec.record = const_cast<char*>(record);
    r.rec.record_length = 2;
    r.rec.request_status = DRVO_REQUEST_RECORD;
    ASSERT_EQ(drvoput(&r.rec), 0) << r.printed();
  }
  r.rec.request_status = DRVO_REQUEST_END;
  ASSERT_GE(drvoput(&r.rec), 0) << r.printed();
  std::string got;
  while (drvoget(&r.rec) == 0) got.append(static_cast<const char*>(r.rec.record), r.rec.record_length);
  EXPECT_EQ(got, "yyzz");
}

}  // namespace
}  // namespace test_ex_runs
