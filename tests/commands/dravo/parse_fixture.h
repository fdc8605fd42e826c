// Command lines read in-process into the classic parameter records, for
// tables of cases: an accepted line is compared field by field with the
// records of a plain "-o out in" (so a field set by mistake shows too), a
// refused one by the message lines it prints before the usage text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/dravo/request_defaults.h"
#include "dravo_fixture.h"
#include "record_dump.h"
#include "support/testenv.h"

namespace dravotest {

// The words as "[word] [word] ", for the trace of a failing row.
inline std::string words_text(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& w : words) line += "[" + w + "] ";
  return line;
}

struct AcceptedRow {
  std::vector<std::string> words;
  std::map<std::string, std::string> changes;   // fields that differ from "-o out in"
  bool big_endian = false;                      // DRAVO_UCS2TYPE=BIG_ENDIAN
};

struct BadRow {
  std::vector<std::string> words;
  std::string message;   // the lines printed before the usage text
};

class ParseFixture : public DravoTest {
 protected:
  RecordDump records() const { return dump_records(*ctx_->prim, keys_for_engine(ctx_), *ctx_->file, *ctx_->opt); }

  // The records of "-o out in" with the given fields changed ("owners" is
  // there only with a Btrieve output).
  RecordDump expected(const std::map<std::string, std::string>& changes) {
    EXPECT_EQ(prepare({"-o", "out", "in"}), kPrepareRun);
    RecordDump d = records();
    for (const auto& [name, value] : changes) {
      EXPECT_TRUE(d.count(name) != 0 || name == "owners") << "no field " << name;
      d[name] = value;
    }
    return d;
  }

  // The message lines printed before the usage text.
  std::string message() const { return errors_.substr(0, errors_.find("Usage:")); }

  // Each row is accepted silently and leaves exactly its records.
  void expect_accepted(const std::vector<AcceptedRow>& rows) {
    for (const AcceptedRow& row : rows) {
      SCOPED_TRACE(words_text(row.words));
      const RecordDump want = expected(row.changes);
      testenv::ScopedEnv order("DRAVO_UCS2TYPE", row.big_endian ? "BIG_ENDIAN" : nullptr);
      ASSERT_EQ(prepare(row.words), kPrepareRun) << errors_;
      EXPECT_EQ(errors_, "");
      EXPECT_EQ(dump_text(records()), dump_text(want));
    }
  }

  // Each row ends with its messages, the usage text and exit code 1.
  void expect_refused(const std::vector<BadRow>& rows) {
    for (const BadRow& row : rows) {
      SCOPED_TRACE(words_text(row.words));
      EXPECT_EQ(prepare(row.words), 1);
      EXPECT_EQ(message(), row.message);
      EXPECT_TRUE(usage_printed());
    }
  }
};

}  // namespace dravotest
