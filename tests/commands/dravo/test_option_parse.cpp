// dravo's command line read into the classic parameter records: which
// fields each accepted command line fills, and which message, usage text
// and exit code each bad one gives.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "commands/dravo/request_defaults.h"
#include "dravo_fixture.h"

namespace {

using dravotest::DravoTest;

// What a command line leaves in the records after prepare_request.
struct Parsed {
  uint8_t function = 's';
  uint8_t recform = 0;
  uint8_t optionfunc = 0x80;      // engine messages to standard error, always
  uint8_t fileoprat = 0;
  uint8_t msglevel = 0;
  uint32_t reclen = 0;
  uint32_t memsize = 0;
  uint8_t linedlmt = 0;
  uint8_t fieldmode = 0;
  uint8_t output_option = 0;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs = {"out"};
  // position, length, type, order, options, options2
  std::vector<std::tuple<uint32_t, uint32_t, int, int, int, int>> keys;

  bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Parsed& p) {
  os << "function=" << int(p.function) << " recform=" << int(p.recform)
     << " optionfunc=" << int(p.optionfunc) << " fileoprat=" << int(p.fileoprat)
     << " msglevel=" << int(p.msglevel) << " reclen=" << p.reclen << " memsize=" << p.memsize
     << " linedlmt=" << int(p.linedlmt) << " fieldmode=" << int(p.fieldmode)
     << " output_option=" << int(p.output_option) << " inputs=";
  for (const auto& s : p.inputs) os << s << ",";
  os << " outputs=";
  for (const auto& s : p.outputs) os << s << ",";
  os << " keys=";
  for (const auto& k : p.keys) {
    os << "{" << std::get<0>(k) << "," << std::get<1>(k) << "," << std::get<2>(k) << ","
       << std::get<3>(k) << "," << std::get<4>(k) << "," << std::get<5>(k) << "}";
  }
  return os;
}

Parsed parsed_from(CommandContext* ctx) {
  Parsed p;
  const DRVOPRIM& prim = *ctx->prim;
  p.function = prim.function;
  p.recform = prim.recform;
  p.optionfunc = prim.optionfunc;
  p.fileoprat = prim.fileoprat;
  p.msglevel = prim.msglevel;
  p.reclen = prim.reclen;
  p.memsize = prim.memsize;
  p.linedlmt = prim.linedlmt;
  p.fieldmode = prim.fieldmode;
  p.output_option = ctx->file->output_option;
  p.inputs.clear();
  for (uint32_t i = 0; i < ctx->file->input_list->count; ++i) p.inputs.push_back(ctx->file->input_list->names[i]);
  p.outputs.clear();
  for (uint32_t i = 0; i < ctx->file->output_list->count; ++i) {
    p.outputs.push_back(ctx->file->output_list->entries[i]->file.path);
  }
  if (const DRVOKEY* keys = keys_for_engine(ctx)) {
    for (uint32_t i = 0; i < keys->count; ++i) {
      const KeyEntry& k = keys->keys[i];
      p.keys.emplace_back(k.position, k.length, k.type, k.order, k.options, k.options2);
    }
  }
  return p;
}

Parsed with(std::function<void(Parsed&)> change) {
  Parsed p;
  change(p);
  return p;
}

TEST_F(DravoTest, AcceptedCommandLinesFillTheRecords) {
  struct Row {
    std::vector<std::string> words;
    Parsed expected;
  };
  const Row rows[] = {
      // The road of one request; -s is also the default function.
      {{"-s", "-z", "80", "-1.8asc", "-o", "out", "in1", "in2"},
       with([](Parsed& p) {
         p.reclen = 80;
         p.keys = {{1, 8, 161, 0x10, 0, 0}};
         p.inputs = {"in1", "in2"};
       })},
      {{"-o", "out", "in"}, with([](Parsed& p) { p.inputs = {"in"}; })},
      // An operand inside the word, behind blanks, or as the next word.
      {{"-z80", "-oout", "in"}, with([](Parsed& p) { p.reclen = 80; p.inputs = {"in"}; })},
      {{"-z 80", "-o  out", "in"}, with([](Parsed& p) { p.reclen = 80; p.inputs = {"in"}; })},
      {{"-z", "80 ", "-o", "out", "in"}, with([](Parsed& p) { p.reclen = 80; p.inputs = {"in"}; })},
      {{"-z", "2147483647", "-o", "out", "in"},
       with([](Parsed& p) { p.reclen = 2147483647; p.inputs = {"in"}; })},
      // The next word is the operand whatever it holds.
      {{"-o", "-s", "in"}, with([](Parsed& p) { p.outputs = {"-s"}; p.inputs = {"in"}; })},
      // Several outputs are divided output; no input reads standard input.
      {{"-o", "a", "-o", "b", "-o", "c", "in"},
       with([](Parsed& p) { p.outputs = {"a", "b", "c"}; p.output_option = 2; p.inputs = {"in"}; })},
      {{"-o", "out"}, with([](Parsed& p) { p.fileoprat = 0x40; })},
      // Key items.
      {{"-1.8asc,10.4zdlr", "-o", "out", "in"},
       with([](Parsed& p) {
         p.keys = {{1, 8, 161, 0x10, 0, 0}, {10, 4, 162, 0x20, 0, 0}};
         p.inputs = {"in"};
       })},
      {{"-1.4asc5.2ebc", "-0.2bit 7.1vok", "-o", "out", "in"},
       with([](Parsed& p) {
         p.keys = {{1, 4, 161, 0x10, 0, 0}, {5, 2, 177, 0x10, 0, 0}, {0, 2, 193, 0x10, 0, 0},
                   {7, 1, 218, 0x10, 0, 0}};
         p.inputs = {"in"};
       })},
      {{"-1.2ascbdijnmNw", "-3.4pdlra", "-5.6ut8r", "-7.8uc2", "-o", "out", "in"},
       with([](Parsed& p) {
         p.keys = {{1, 2, 161, 0x10, 0x7F, 0x02}, {3, 4, 197, 0x10, 0, 0}, {5, 6, 215, 0x20, 0, 0},
                   {7, 8, 213, 0x10, 0, 0}};
         p.inputs = {"in"};
       })},
      // Record form, message level, memory, line delimiter, fixed fields.
      {{"-Z", "f", "-o", "out", "in"}, with([](Parsed& p) { p.recform = 'f'; p.inputs = {"in"}; })},
      {{"-l", "0", "-o", "out", "in"}, with([](Parsed& p) { p.msglevel = 1; p.inputs = {"in"}; })},
      {{"-l5  ", "-o", "out", "in"}, with([](Parsed& p) { p.msglevel = 6; p.inputs = {"in"}; })},
      {{"-y", "4096", "-o", "out", "in"}, with([](Parsed& p) { p.memsize = 4194304; p.inputs = {"in"}; })},
      {{"-y", "2097151", "-o", "out", "in"},
       with([](Parsed& p) { p.memsize = 0x7FFFFC00; p.inputs = {"in"}; })},
      {{"-y", "2097152", "-o", "out", "in"},
       with([](Parsed& p) { p.memsize = 0x7FFFFC00; p.inputs = {"in"}; })},
      {{"-y", "2147483647", "-o", "out", "in"},
       with([](Parsed& p) { p.memsize = 0x7FFFFC00; p.inputs = {"in"}; })},
      {{"-y", "0", "-y", "8", "-o", "out", "in"}, with([](Parsed& p) { p.memsize = 8192; p.inputs = {"in"}; })},
      {{"-L", "lf", "-o", "out", "in"}, with([](Parsed& p) { p.linedlmt = 1; p.inputs = {"in"}; })},
      {{"-Lcrlf", "-o", "out", "in"}, with([](Parsed& p) { p.linedlmt = 2; p.inputs = {"in"}; })},
      {{"-L", "cl", "-o", "out", "in"}, with([](Parsed& p) { p.linedlmt = 3; p.inputs = {"in"}; })},
      {{"-T", "fix", "-o", "out", "in"}, with([](Parsed& p) { p.fieldmode = 244; p.inputs = {"in"}; })},
      {{"-Tfix  ", "-o", "out", "in"}, with([](Parsed& p) { p.fieldmode = 244; p.inputs = {"in"}; })},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const auto& w : row.words) line += "[" + w + "] ";
    SCOPED_TRACE(line);
    ASSERT_EQ(prepare(row.words), kPrepareRun) << errors_;
    EXPECT_EQ(errors_, "");
    EXPECT_EQ(parsed_from(ctx_), row.expected);
  }
}

TEST_F(DravoTest, KeyListsGrowAndEmptyListsGoAsNull) {
  std::vector<std::string> words = {"-o", "out"};
  std::string many = "-";
  for (int i = 0; i < 40; ++i) many += std::to_string(i) + ".1asc,";
  words.push_back(many);
  for (int i = 0; i < 20; ++i) words.push_back("in" + std::to_string(i));
  ASSERT_EQ(prepare(words), kPrepareRun) << errors_;
  ASSERT_EQ(ctx_->key->count, 40u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(ctx_->key->keys[i].position, i);
  ASSERT_EQ(ctx_->file->input_list->count, 20u);
  EXPECT_STREQ(ctx_->file->input_list->names[19], "in19");

  // Lists nobody filled reach the engine as null pointers; the key list too.
  ASSERT_EQ(prepare({"-o", "out", "in"}), kPrepareRun);
  EXPECT_EQ(keys_for_engine(ctx_), nullptr);
  EXPECT_EQ(ctx_->file->input_fs_codes, nullptr);
  EXPECT_EQ(ctx_->file->index_description, nullptr);
  EXPECT_EQ(ctx_->opt->summation, nullptr);
  EXPECT_EQ(ctx_->opt->selection, nullptr);
  EXPECT_EQ(ctx_->opt->reconstruction, nullptr);
  EXPECT_EQ(ctx_->opt->skip_list, nullptr);
  EXPECT_EQ(ctx_->file->output_name, nullptr);
  EXPECT_EQ(ctx_->file->message_file, nullptr);
}

TEST_F(DravoTest, BadCommandLinesGiveOneMessageTheUsageTextAndExitCode1) {
  struct Row {
    std::vector<std::string> words;
    std::string message;   // the line printed before the usage text
  };
  const Row rows[] = {
      // Grammar of the words.
      {{"-sz80", "-o", "out"}, "Syntax error (-sz80).\r\n"},
      {{"-s!", "-o", "out"}, "Syntax error (-s!).\r\n"},
      {{"-o"}, "Syntax error (-o).\r\n"},
      {{"-o", "out", "-z"}, "Syntax error (-z).\r\n"},
      {{"-o", "out", "-z  "}, "Syntax error (-z  ).\r\n"},
      {{"-", "-o", "out"}, "Invalid option (-) is specified.\r\n"},
      {{"-j", "x", "-o", "out"}, "Invalid option (-j) is specified.\r\n"},
      {{"-jx", "-o", "out"}, "Invalid option (-jx) is specified.\r\n"},
      // Numbers.
      {{"-z", "80x", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "80 x", "-o", "out"}, "Invalid option (-z) is specified.\r\n"},
      {{"-z", "x80", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "99999999999", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "2147483648", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "80", "-z", "80", "-o", "out"}, "Duplicate options (-z) are specified.\r\n"},
      {{"-y", "1", "-y", "2", "-o", "out"}, "Duplicate options (-y) are specified.\r\n"},
      {{"-y", "2147483648", "-o", "out"}, "Invalid value (-y) is specified.\r\n"},
      {{"-y", "12k", "-o", "out"}, "Invalid value (-y) is specified.\r\n"},
      {{"-y", "1 2", "-o", "out"}, "Invalid option (-y) is specified.\r\n"},
      // Single-valued options.
      {{"-Z", "x", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "fv", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "f", "-Z", "f", "-o", "out"}, "Duplicate options (-Z) are specified.\r\n"},
      {{"-l", "6", "-o", "out"}, "Invalid value (-l) is specified.\r\n"},
      {{"-l", "3x", "-o", "out"}, "Invalid option (-l) is specified.\r\n"},
      {{"-L", "xx", "-o", "out"}, "Invalid value (-L) is specified.\r\n"},
      {{"-L", "l", "-o", "out"}, "Invalid value (-L) is specified.\r\n"},
      {{"-T", "fix,", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fixed", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix,b d", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix,x", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "FIX", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      // Key items: the index of the failing item, counted from 0.
      {{"-1.8xyz", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.8asc", "-2.3xyz", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-1.8asc,2.3ascq", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-1.2UC2", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1,2asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.2as", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-99999999999.2asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      // Checks after the pass.
      {{"-s", "in"}, "Option (-o) is not specified.\r\n"},
      {{"-1.2asc,3.4col", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-Z", "v", "-o", "out", "in"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "v", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      // Argument files: the reader is not built yet.
      {{"-o", "out", "-a"}, "Syntax error (-a).\r\n"},
      {{"-a", "args", "-o", "out"}, "Invalid option (-a) is specified.\r\n"},
      {{"-o", "-aargs", "in"}, "Invalid option (-a) is specified.\r\n"},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const auto& w : row.words) line += "[" + w + "] ";
    SCOPED_TRACE(line);
    EXPECT_EQ(prepare(row.words), 1);
    EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), row.message);
    EXPECT_TRUE(usage_printed());
  }
}

TEST_F(DravoTest, OptionsNotBuiltYetAreRefusedByName) {
  const char* const flags[] = {"-c", "-f", "-m", "-r", "-u", "-v", "-w"};
  const char* const with_operand[] = {"-k", "-G", "-t", "-q", "-Q", "-D", "-g", "-X", "-I",
                                      "-F", "-R", "-x", "-e", "-p", "-M", "-P"};
  for (const char* flag : flags) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(prepare({flag, "-o", "out", "in"}), 1);
    EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), std::string("Invalid option (") + flag + ") is specified.\r\n");
    // Inside a word of flags the letter itself is named.
    EXPECT_EQ(prepare({std::string("-s") + (flag + 1), "-o", "out", "in"}), 1);
    EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), std::string("Invalid option (") + flag + ") is specified.\r\n");
  }
  for (const char* option : with_operand) {
    SCOPED_TRACE(option);
    EXPECT_EQ(prepare({"-o", "out", std::string(option) + "1", "in"}), 1);
    EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), std::string("Invalid option (") + option + ") is specified.\r\n");
  }
  // -T: the whole operand is read first, then what is not built is refused.
  for (const char* operand : {"flt", "fix,nw", "fix,b", "fix ,N", "flt,w"}) {
    SCOPED_TRACE(operand);
    EXPECT_EQ(prepare({"-T", operand, "-o", "out", "in"}), 1);
    EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Invalid option (-T) is specified.\r\n");
  }
}

TEST_F(DravoTest, TheFirstOptionErrorEndsThePass) {
  EXPECT_EQ(prepare({"-z", "x", "-Z", "q", "-1.2xyz"}), 1);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Invalid value (-z) is specified.\r\n");
  EXPECT_EQ(ctx_->prim->recform, 0);
  EXPECT_EQ(ctx_->key->count, 0u);
}

TEST_F(DravoTest, LaterChecksEachReportTheirOwnFault) {
  // The col key without -x and -T with -Z are two separate checks after
  // the pass: both are reported, then the usage text once.
  EXPECT_EQ(prepare({"-3.4col", "-T", "fix", "-Z", "f", "-o", "out", "in"}), 1);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")),
            "The mistake is found in the key-field(0) specification.\r\n"
            "Invalid option (-Z) is specified.\r\n");
}

TEST_F(DravoTest, HelpPrintsTheUsageTextAndExitsZero) {
  EXPECT_EQ(prepare({"-h"}), 0);
  EXPECT_EQ(errors_.substr(0, 7), "Usage: ");  // no complaint that -o is missing

  // With anything else on the line the checks run, and still exit 0.
  EXPECT_EQ(prepare({"-h", "-s"}), 0);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Option (-o) is not specified.\r\n");
  // One word that carries the h counts as -h alone.
  EXPECT_EQ(prepare({"-sh"}), 0);
  EXPECT_EQ(errors_.substr(0, 7), "Usage: ");
  EXPECT_EQ(prepare({"-h", "-z", "x"}), 0);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Invalid value (-z) is specified.\r\n");
  EXPECT_EQ(prepare({"-h", "-o", "out", "in"}), 0);
  EXPECT_TRUE(usage_printed());
}

TEST_F(DravoTest, Ucs2ByteOrderTurnsUc2KeysBigEndian) {
  set_env("DRAVO_UCS2TYPE", "BIG_ENDIAN");
  ASSERT_EQ(prepare({"-1.2uc2,3.4ut8", "-o", "out", "in"}), kPrepareRun);
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_BIG_ENDIAN);
  EXPECT_EQ(ctx_->key->keys[0].type, 214);
  EXPECT_EQ(ctx_->key->keys[1].type, 215);

  // The debug twin is looked at first; another text means the default.
  set_env("DVDBG_UCS2TYPE", "big_endian");
  ASSERT_EQ(prepare({"-1.2uc2", "-o", "out", "in"}), kPrepareRun);
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_DEFAULT);
  EXPECT_EQ(ctx_->key->keys[0].type, 213);
  set_env("DVDBG_UCS2TYPE", "LITTLE_ENDIAN");
  ASSERT_EQ(prepare({"-1.2uc2", "-o", "out", "in"}), kPrepareRun);
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_LITTLE_ENDIAN);
  EXPECT_EQ(ctx_->key->keys[0].type, 213);
}

TEST_F(DravoTest, StartUpRefusesAnotherInstalledVersion) {
  for (const char* store : {"Ver=sz:V05.0L11", "Ver=sz:v05.0l10", "Ver=sz:V05.0L10 ", "Ver=sz:",
                            "DLL_Name=sz:x"}) {
    SCOPED_TRACE(store);
    testenv::write_file(this->store(), std::string("[SOFTWARE\\Talvera\\Dravomat]\n") + store + "\n");
    EXPECT_EQ(prepare({"-o", "out", "in"}), 1);
    EXPECT_EQ(errors_, "Error occurred during dvxsort.dll loading.\r\n");
  }
}

}  // namespace
