// The steps of dravo around pass 2, driven on a started context whose state
// is set directly, so each rule meets exactly the state it tests: the
// checks of the option combination, argument-file expansion, and the last
// touches to the records before the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/dravo/argument_pass.h"
#include "commands/dravo/option_checks.h"
#include "commands/dravo/request_defaults.h"
#include "dravo_fixture.h"

namespace test_option_checks {
namespace {

using dravotest::DravoTest;

class CheckTest : public DravoTest {
 protected:
  void SetUp() override { start(); }

  // Runs the checks as for a command line of `words` words.
  int check(int words = 5) {
    testenv::CaptureFd capture(2);
    int status = check_options(ctx_, words);
    errors_ = capture.text();
    return status;
  }
  void add_output(const char* name) { ASSERT_EQ(add_output_file(ctx_, name), STEP_OK); }
  void add_input(const char* name) { ASSERT_EQ(add_input_file(ctx_, name), STEP_OK); }
  void add_input_code(uint8_t code) {
    auto* slot = static_cast<uint8_t*>(list_next_slot(ctx_, LIST_INPUT_FS_CODES));
    *slot = code;
    list_commit(ctx_, LIST_INPUT_FS_CODES);
  }
};

TEST_F(CheckTest, ExclusiveOptionsNameTheFirstPairInRuleOrder) {
  struct Row {
    std::vector<uint8_t CommandContext::*> flags;
    const char* message;
  } rows[] = {
      {{&CommandContext::sort_given, &CommandContext::merge_given}, "(-s), (-m)"},
      {{&CommandContext::sort_given, &CommandContext::copy_given}, "(-s), (-c)"},
      {{&CommandContext::merge_given, &CommandContext::copy_given}, "(-m), (-c)"},
      {{&CommandContext::summation_given, &CommandContext::fifo_given}, "(-g), (-f)"},
      {{&CommandContext::summation_given, &CommandContext::suppress_given}, "(-g), (-u)"},
      // -f with -u comes before anything of -c.
      {{&CommandContext::copy_given, &CommandContext::suppress_given, &CommandContext::fifo_given},
       "(-f), (-u)"},
      {{&CommandContext::copy_given, &CommandContext::summation_given}, "(-c), (-g)"},
      {{&CommandContext::copy_given, &CommandContext::reverse_given, &CommandContext::overwrite_given},
       "(-c), (-r)"},
      {{&CommandContext::copy_given, &CommandContext::overwrite_given}, "(-c), (-v)"},
      {{&CommandContext::merge_given, &CommandContext::overwrite_given}, "(-m), (-v)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    start();
    add_output("out");
    add_input("in");
    for (auto flag : row.flags) ctx_->*flag = 1;
    EXPECT_EQ(check(), STEP_ERROR);
    EXPECT_EQ(errors_, std::string("Exclusive options ") + row.message + " are specified.\r\n");
  }
}

TEST_F(CheckTest, OutputIsRequiredUnlessStandardOutputOrALoneHelp) {
  add_input("in");
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Option (-o) is not specified.\r\n");

  ctx_->stdout_given = 1;
  EXPECT_EQ(check(), STEP_OK);

  start();
  ctx_->help_given = 1;
  EXPECT_EQ(check(1), STEP_OK);
  ctx_->argument_file_used = 1;   // the one word came out of an argument file
  EXPECT_EQ(check(1), STEP_ERROR);
  EXPECT_EQ(errors_, "Option (-o) is not specified.\r\n");
}

TEST_F(CheckTest, TextRecordsNeedTheNativeFileSystem) {
  add_output("out");
  add_input("in");
  ctx_->file->output_fs_code = 18;
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Option (-Z) is not specified.\r\n");

  ctx_->file->output_fs_code = 0;
  add_input_code(16);
  add_input_code(25);
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Option (-Z) is not specified.\r\n");

  ctx_->prim->recform = 'f';
  EXPECT_EQ(check(), STEP_OK);
}

TEST_F(CheckTest, TextStreamAndInputChecksReportTheFirstFault) {
  struct Row {
    const char* what;
    void (*set)(CommandContext*);
    const char* message;   // "" passes
  } rows[] = {
      {"n with wide characters", [](CommandContext* c) { c->prim->keyoption = 0x10; c->prim->keyoption2 = 0x02; },
       "Invalid option (-T) is specified.\r\n"},
      {"EBCDIC text", [](CommandContext* c) { c->prim->cdmode = 236; c->prim->fieldmode = 243; },
       "Invalid option (-q) is specified.\r\n"},
      {"standard output on COBOL", [](CommandContext* c) { c->stdout_given = 1; c->file->output_fs_code = 25; c->prim->recform = 'f'; },
       "Invalid option (-F) is specified.\r\n"},
      {"merge without inputs", [](CommandContext* c) { c->merge_given = 1; },
       "Invalid option (-m) is specified.\r\n"},
      {"variable records from standard input", [](CommandContext* c) { c->prim->recform = 'v'; c->file->output_fs_code = 25; },
       "Invalid option (-Z) is specified.\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start();
    add_output("out");
    row.set(ctx_);
    EXPECT_EQ(check(), STEP_ERROR);
    EXPECT_EQ(errors_, row.message);
  }

  // Standard input on a foreign file system.
  start();
  add_output("out");
  add_input_code(25);
  ctx_->prim->recform = 'f';
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Invalid option (-F) is specified.\r\n");

  // Standard input of native text is fine and asked for in fileoprat.
  start();
  add_output("out");
  EXPECT_EQ(check(), STEP_OK);
  EXPECT_EQ(ctx_->prim->fileoprat, 0x40);
}

TEST_F(CheckTest, AMergeCountsItsInputs) {
  add_output("out");
  for (const char* name : {"a", "b", "c"}) add_input(name);
  ctx_->merge_given = 1;
  EXPECT_EQ(check(), STEP_OK);
  EXPECT_EQ(ctx_->prim->input_string, 3u);
}

TEST_F(CheckTest, ColFieldsGetTheCollatingTable) {
  uint8_t table[256];
  add_output("out");
  add_input("in");
  auto* key = static_cast<KeyEntry*>(list_next_slot(ctx_, LIST_KEYS));
  key->type = 161;
  list_commit(ctx_, LIST_KEYS);
  key = static_cast<KeyEntry*>(list_next_slot(ctx_, LIST_KEYS));
  key->type = 202;
  list_commit(ctx_, LIST_KEYS);
  auto* condition = static_cast<SelectionCondition*>(list_next_slot(ctx_, LIST_SELECTIONS));
  condition->operand1_type = 202;
  list_commit(ctx_, LIST_SELECTIONS);

  // Without -x both are reported, each with its index.
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_,
            "The mistake is found in the key-field(1) specification.\r\n"
            "The mistake is found in the selection-field(0) specification.\r\n");

  ctx_->collating_table = table;
  EXPECT_EQ(check(), STEP_OK);
  EXPECT_EQ(ctx_->key->keys[0].extra.collating_table, nullptr);
  EXPECT_EQ(ctx_->key->keys[1].extra.collating_table, table);
  EXPECT_EQ(ctx_->opt->selection->conditions[0].collating_table, table);
}

TEST_F(CheckTest, VariableRecordsNeedAForeignFileSystemOnEverySide) {
  add_output("out");
  add_input("a");
  add_input("b");
  ctx_->prim->recform = 'v';
  ctx_->file->output_fs_code = 25;
  add_input_code(25);
  add_input_code(16);
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Invalid option (-Z) is specified.\r\n");

  input_fs_codes(ctx_)->codes[1] = 19;
  EXPECT_EQ(check(), STEP_OK);
  ctx_->file->output_fs_code = 16;
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Invalid option (-Z) is specified.\r\n");
}

TEST_F(CheckTest, ABtrieveInputGetsTheOwnerBlockInOutputSlotZero) {
  ctx_->prim->recform = 'f';
  ctx_->btrieve_input = 1;
  add_input_code(20);
  add_input_code(25);
  add_input("a");
  add_input("b");
  add_output("out");
  add_output("second");
  EXPECT_EQ(check(), STEP_ERROR);
  EXPECT_EQ(errors_, "Invalid option (-o) is specified.\r\n");

  start();
  ctx_->prim->recform = 'f';
  ctx_->btrieve_input = 1;
  add_input_code(20);
  auto** owner = static_cast<const char**>(list_next_slot(ctx_, LIST_OWNER_NAMES));
  *owner = "USR1";
  list_commit(ctx_, LIST_OWNER_NAMES);
  add_output("out");
  for (int i = 0; i < 12; ++i) add_input("in");
  EXPECT_EQ(check(), STEP_OK) << errors_;

  // The output name moves to DRVOFILE; slot 0 carries the owner names,
  // with room for one per input and its count left as -F set it.
  EXPECT_STREQ(ctx_->file->output_name, "out");
  const OutputList* list = ctx_->file->output_list;
  ASSERT_EQ(list->count, 1u);
  ASSERT_EQ(list->entries[0], ctx_->owner_block);
  const NameList* names = list->entries[0]->btrieve.owner_names;
  ASSERT_EQ(names, owner_names(ctx_));
  EXPECT_EQ(names->count, 1u);
  EXPECT_STREQ(names->names[0], "USR1");
  EXPECT_GE(ctx_->lists[LIST_OWNER_NAMES].room, 12u);
  for (int i = 1; i < 12; ++i) EXPECT_EQ(names->names[i], nullptr);
}

// ---- argument files ----------------------------------------------------------

// A reader that hands out fixed tokens for any name, and records the names.
std::vector<std::string> g_read_names;
std::vector<std::string> g_tokens;
std::vector<char*> g_token_ptrs;

int fixed_reader(CommandContext* ctx, const char* name) {
  g_read_names.push_back(name);
  g_token_ptrs.clear();
  for (std::string& t : g_tokens) g_token_ptrs.push_back(t.data());
  ctx->arg_token_count = static_cast<uint32_t>(g_token_ptrs.size());
  ctx->arg_tokens = g_token_ptrs.data();
  return STEP_OK;
}

TEST_F(DravoTest, ArgumentFilesAreReplacedByTheirTokens) {
  g_read_names.clear();
  g_tokens = {"-z", "80", "-aNOTAGAIN", "in2"};
  EXPECT_EQ(prepare({"-s", "-a", "first", "-o", "out", "-asecond", "in"}, fixed_reader), 1);
  // Both files were read; the "-a" among the tokens was not expanded again
  // but reached pass 2, where it stands for nothing more to do, so the
  // line failed only on the second -z.
  EXPECT_EQ(g_read_names, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Duplicate options (-z) are specified.\r\n");
  EXPECT_TRUE(ctx_->argument_file_used);

  g_read_names.clear();
  g_tokens = {"-z", "80", "in2"};
  EXPECT_EQ(prepare({"-s", "-afirst", "-o", "out", "in"}, fixed_reader), kPrepareRun) << errors_;
  EXPECT_EQ(ctx_->prim->reclen, 80u);
  ASSERT_EQ(ctx_->file->input_list->count, 2u);
  EXPECT_STREQ(ctx_->file->input_list->names[0], "in2");
  EXPECT_STREQ(ctx_->file->input_list->names[1], "in");

  // A lone -h from an argument file is not the lone -h of the command line.
  g_tokens = {"-h"};
  EXPECT_EQ(prepare({"-aargs"}, fixed_reader), 0);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Option (-o) is not specified.\r\n");
}

TEST_F(DravoTest, AnArgumentFileWithoutTokensEndsTheCommand) {
  g_tokens.clear();
  EXPECT_EQ(prepare({"-a", "empty", "-o", "out"}, fixed_reader), 1);
  EXPECT_EQ(errors_, "Invalid option (-a) is specified.\r\n");   // no usage text
}

TEST_F(DravoTest, ArgumentFilesFromDisk) {
  testenv::write_file(dir_.file("args"), "-s\r\n-z 80\r\n-o \"out file\"\r\n\x1a");
  ASSERT_EQ(prepare({"-a", dir_.file("args"), "in"}), kPrepareRun) << errors_;
  EXPECT_EQ(ctx_->prim->reclen, 80u);
  EXPECT_STREQ(ctx_->file->output_list->entries[0]->file.path, "out file");
  EXPECT_STREQ(ctx_->file->input_list->names[0], "in");

  // The reader's failures end the command without the usage text.
  struct Row {
    std::vector<std::string> words;
    std::string errors;
  } rows[] = {
      {{"-a", dir_.file("none")}, "File(" + dir_.file("none") + ") does not exist.\r\n"},
      {{"-a" + dir_.path()}, "Invalid format of file (" + dir_.path() + ").\r\n"},
      {{"-a", dir_.file("nested")}, "Duplicate options (-a) are specified.\r\n"},
      {{"-a", dir_.file("blank")}, "Invalid option (-a) is specified.\r\n"},
  };
  testenv::write_file(dir_.file("nested"), "-s -afile");
  testenv::write_file(dir_.file("blank"), " \r\n\t\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.errors);
    EXPECT_EQ(prepare(row.words), 1);
    EXPECT_EQ(errors_, row.errors);
  }
  // A bare -a at the end is a command-line error: usage text.
  EXPECT_EQ(prepare({"-o", "out", "-a"}), 1);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Syntax error (-a).\r\n");
  EXPECT_TRUE(usage_printed());
}

// ---- the last touches ----------------------------------------------------------

TEST_F(CheckTest, DefaultsAndTheFieldSeparatorInTheCodeSet) {
  add_output("a");
  add_output("b");
  ASSERT_EQ(complete_records(ctx_), STEP_OK);
  EXPECT_EQ(ctx_->prim->function, 's');
  EXPECT_EQ(ctx_->file->output_option, 2);

  struct Row {
    uint8_t code_set;
    const char* typed;
    std::vector<uint8_t> bytes;   // terminator included
  } rows[] = {
      {242, "a,", {0, 'a', 0, ',', 0, 0}},
      {240, "a,", {'a', 0, ',', 0, 0, 0}},
      {240, "\xC3\xA9", {0xE9, 0, 0, 0}},
      {242, "\xF0\x9F\x98\x80", {0xD8, 0x3D, 0xDE, 0x00, 0, 0}},
      {241, "\xC3\xA9|", {0xC3, 0xA9, '|', 0}},
      {241, "\xFF", {0xEF, 0xBF, 0xBD, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.code_set));
    start();
    ctx_->prim->cdmode = row.code_set;
    ctx_->prim->fldsep = row.typed;
    ASSERT_EQ(complete_records(ctx_), STEP_OK);
    ASSERT_NE(ctx_->prim->fldsep, row.typed);
    EXPECT_EQ(std::vector<uint8_t>(ctx_->prim->fldsep, ctx_->prim->fldsep + row.bytes.size()), row.bytes);
  }

  // Any other code set keeps the text as typed; one output is not divided.
  start();
  add_output("a");
  const char* typed = "\xFF;";
  ctx_->prim->cdmode = 237;
  ctx_->prim->fldsep = typed;
  ctx_->prim->function = 'c';
  ASSERT_EQ(complete_records(ctx_), STEP_OK);
  EXPECT_EQ(ctx_->prim->fldsep, typed);
  EXPECT_EQ(ctx_->prim->function, 'c');
  EXPECT_EQ(ctx_->file->output_option, 0);
}

}  // namespace
}  // namespace test_option_checks
