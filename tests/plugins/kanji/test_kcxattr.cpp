// The attribute stand-in (kcxattr.so) through its three entry points: the
// records of the built-in table and of a user attribute file, characters
// without attributes left out, and the error numbers in the handle block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "standin_harness.h"
#include "support/testenv.h"

namespace test_kcxattr {
namespace {

using standin::hex;

typedef int (*OpenFn)(void*, const char*);
typedef int (*GetFn)(void*, void*, int, const uint8_t*);
typedef int (*CloseFn)(void*);

constexpr size_t kHandleBlock = 656;
constexpr size_t kRecord = 22;

class Kcxattr : public ::testing::Test {
 protected:
  standin::Library lib{"kcxattr.so"};
  OpenFn open = lib.entry<OpenFn>("kzwjopat");
  GetFn get = lib.entry<GetFn>("kzwjgtat");
  CloseFn close = lib.entry<CloseFn>("kzwjclat");
  alignas(8) uint8_t block[kHandleBlock] = {};
  testenv::TempDir dir;

  int32_t block_error() const {
    int32_t e;
    std::memcpy(&e, block, sizeof e);
    return e;
  }
  // The records of the characters (2 bytes each, hex), one hex line each.
  std::vector<std::string> records(const char* characters) {
    std::string chars;
    unsigned v = 0;
    int used = 0;
    for (const char* p = characters; std::sscanf(p, " %2x%n", &v, &used) == 1; p += used)
      chars += static_cast<char>(v);
    std::vector<uint8_t> out(kRecord * (chars.size() / 2 + 1), 0xEE);
    const int n = get(block, out.data(), static_cast<int>(chars.size() / 2),
                      reinterpret_cast<const uint8_t*>(chars.data()));
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
      lines.push_back(hex(std::string(out.begin() + i * kRecord, out.begin() + (i + 1) * kRecord)));
    }
    if (n < 0) lines.push_back("failed");
    return lines;
  }
  std::string user_file(const std::string& text) {
    std::string path = dir.file("userattr.txt");
    testenv::write_file(path, text);
    return path;
  }
};

// Records: 00 00, character, strokes, radical, class, on reading, kun
// reading (Vokkana half-width kana, blank-padded).
const char kMountain[] = "00 00 BB B3 00 03 00 2E 01 01 8C BD 40 40 40 40 A9 A4 40 40 40 40";  // 山 ｻﾝ ﾔﾏ
const char kOne[] = "00 00 B0 EC 00 01 00 01 01 01 82 92 40 40 40 40 9E 95 40 40 40 40";       // 一 ｲﾁ ﾋﾄ

TEST_F(Kcxattr, GivesOneRecordPerKnownCharacterInOrder) {
  ASSERT_EQ(open(block, nullptr), 0);
  EXPECT_EQ(block_error(), 0);
  // 山, 猫 (not in the built-in table), 一, 山 again
  EXPECT_EQ(records("BB B3 C7 AD B0 EC BB B3"), (std::vector<std::string>{kMountain, kOne, kMountain}));
  EXPECT_TRUE(records("").empty());
  EXPECT_TRUE(records("40 40 A4 AB").empty()) << "blanks and kana have no attributes";
  EXPECT_EQ(close(block), 0);
}

TEST_F(Kcxattr, UserAttributeFileAddsAndReplacesCharacters) {
  const std::string path = user_file(
      "# radical strokes on kun\r\n"
      "峠 46 9 - ﾄｳｹﾞ\r\n"
      "\r\n"
      "; the mountain with another count\n"
      "山\t46\t4\tｻﾝ\tﾔﾏ\n");
  ASSERT_EQ(open(block, path.c_str()), 0);
  // 峠 (added: no on reading, kun ﾄｳｹﾞ with its voiced mark), 山 (replaced), 一 (built in)
  EXPECT_EQ(records("C6 BD BB B3 B0 EC"),
            (std::vector<std::string>{"00 00 C6 BD 00 09 00 2E 01 01 40 40 40 40 40 40 95 83 89 BE 40 40",
                                      "00 00 BB B3 00 04 00 2E 01 01 8C BD 40 40 40 40 A9 A4 40 40 40 40", kOne}));
  EXPECT_EQ(close(block), 0);
}

TEST_F(Kcxattr, ReportsItsErrorsInTheHandleBlock) {
  struct Row {
    const char* name;
    const char* text;  // the user file; nullptr: no such file
    int32_t error;
  };
  const Row rows[] = {
      {"missing user file", nullptr, 102},
      {"line without readings", "山 46 3\n", 103},
      {"radical not a number", "山 x 3 ｻﾝ ﾔﾏ\n", 103},
      {"reading longer than six bytes", "山 46 3 ｻﾝｻﾝｻﾝｻ ﾔﾏ\n", 103},
      {"reading in kanji", "山 46 3 山 ﾔﾏ\n", 103},
      {"two characters", "山山 46 3 ｻﾝ ﾔﾏ\n", 103},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::memset(block, 0, sizeof block);
    const std::string path = row.text != nullptr ? user_file(row.text) : dir.file("none.txt");
    EXPECT_EQ(open(block, path.c_str()), -1);
    EXPECT_EQ(block_error(), row.error);
    EXPECT_EQ(records("BB B3"), std::vector<std::string>{"failed"}) << "nothing is open";
    EXPECT_EQ(block_error(), 104);
  }

  std::memset(block, 0, sizeof block);
  EXPECT_EQ(close(block), -1);
  EXPECT_EQ(block_error(), 104);
  ASSERT_EQ(open(block, ""), 0) << "an empty name is no user file";
  EXPECT_EQ(open(block, nullptr), -1);
  EXPECT_EQ(block_error(), 106);
  uint8_t record[kRecord];
  EXPECT_EQ(get(block, record, -1, nullptr), -1);
  EXPECT_EQ(block_error(), 105);
  EXPECT_EQ(close(block), 0);
  EXPECT_EQ(block_error(), 0);
}

}  // namespace
}  // namespace test_kcxattr
