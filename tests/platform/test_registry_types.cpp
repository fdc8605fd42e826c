// More of the registry store: binary values and their store lines,
// values of any type read as bytes, default (unnamed) values, creating a
// key, and the classes view that lays the user's file types over the
// machine's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_types.h"
#include "support/testenv.h"

namespace test_registry_types {
namespace {

using testenv::read_file;
using testenv::write_file;

// Runs the registry calls against two ini files in a temporary folder, one for each root, so a
// test can write a store by hand and read it through the calls, or write through the calls and
// compare the file's exact text. The members depend on their order: the folder first, then the
// paths inside it, then the environment variables that point the registry at those paths until the
// test ends. Each test starts with no store, and the tables run one call per row.
class RegistryTypesTest : public ::testing::Test {
 protected:
  testenv::TempDir dir_;
  std::string machine_ = dir_.file("machine.ini");
  std::string user_ = dir_.file("user.ini");
  testenv::ScopedEnv hklm_{"DRAVONIX_HKLM", machine_.c_str()};
  testenv::ScopedEnv hkcu_{"DRAVONIX_HKCU", user_.c_str()};
};

TEST_F(RegistryTypesTest, BinaryValuesRoundTripThroughHexLines) {
  const unsigned char mask[8] = {0x80, 0x40, 0, 0, 0, 0, 0, 0xff};
  ASSERT_EQ(reg_write_binary(REG_USER, "Software\\V", "tree_mask", mask, sizeof mask), REG_OK);
  // Null data with length 0 stores a value that is present but empty, so reading it later gives
  // REG_OK with length 0, not REG_NO_VALUE.
  ASSERT_EQ(reg_write_binary(REG_USER, "Software\\V", "none", nullptr, 0), REG_OK);
  EXPECT_EQ(read_file(user_), "[Software\\V]\ntree_mask=hex:80,40,00,00,00,00,00,ff\nnone=hex:\n");

  unsigned char buf[8] = {};
  size_t length = 0;
  // Key and name are spelled in another case than they were written, which shows that lookup
  // ignores case for both.
  ASSERT_EQ(reg_read_binary(REG_USER, "software\\v", "TREE_MASK", buf, sizeof buf, &length), REG_OK);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::memcmp(buf, mask, 8), 0);
  // Seven bytes is one too few. The call fails but still sets length to the full 8, so a caller
  // can learn the size it needs.
  EXPECT_EQ(reg_read_binary(REG_USER, "Software\\V", "tree_mask", buf, 7, &length), REG_TOO_LONG);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(reg_read_binary(REG_USER, "Software\\V", "none", buf, sizeof buf, &length), REG_OK);
  EXPECT_EQ(length, 0u);
  // A binary value is no string and no number.
  char text[16];
  uint32_t dword = 0;
  EXPECT_EQ(reg_read_string(REG_USER, "Software\\V", "tree_mask", text, sizeof text, nullptr), REG_WRONG_TYPE);
  EXPECT_EQ(reg_read_dword(REG_USER, "Software\\V", "tree_mask", &dword), REG_WRONG_TYPE);
}

TEST_F(RegistryTypesTest, HandWrittenHexLines) {
  // Blanks around the bytes and upper-case digits are accepted. A lone digit, a non-hex character
  // or a comma with nothing after it makes the whole value read as absent, even though 0a before
  // it is well formed.
  write_file(user_,
             "[K]\n"
             "spaced=hex: 0A , ff,00 \n"
             "odd=hex:0a,f\n"
             "bad=hex:0g\n"
             "trailing=hex:0a,\n");
  struct Case {
    const char* name;
    int status;
    // Held as std::string because the bytes may include a zero; the "spaced" row passes its length
    // of 3 so the final 00 is kept.
    std::string bytes;
  } cases[] = {
      {"spaced", REG_OK, std::string("\x0a\xff\x00", 3)},
      {"odd", REG_NO_VALUE, ""},
      {"bad", REG_NO_VALUE, ""},
      {"trailing", REG_NO_VALUE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[8];
    size_t length = 0;
    EXPECT_EQ(reg_read_binary(REG_USER, "K", c.name, buf, sizeof buf, &length), c.status);
    if (c.status == REG_OK) {
      EXPECT_EQ(std::string(buf, length), c.bytes);
    }
  }
}

TEST_F(RegistryTypesTest, ReadValueAnswersTypeAndBytes) {
  write_file(machine_, "[K]\ns=sz:abc\nd=dword:0x01020304\nb=hex:01,02\ne=sz:\n");
  struct Case {
    const char* name;
    // The size offered to the call. A string needs room for its terminator: "abc" fits in 4 bytes
    // but not in 3, and the empty string still takes 1.
    size_t size;
    int status;
    uint32_t type;
    // A dword comes back lowest byte first, so 0x01020304 reads as 04 03 02 01.
    std::string bytes;
  } cases[] = {
      {"s", 16, REG_OK, REG_TYPE_SZ, std::string("abc\0", 4)},
      {"s", 4, REG_OK, REG_TYPE_SZ, std::string("abc\0", 4)},
      {"s", 3, REG_TOO_LONG, REG_TYPE_SZ, ""},
      {"e", 1, REG_OK, REG_TYPE_SZ, std::string("\0", 1)},
      {"d", 4, REG_OK, REG_TYPE_DWORD, "\x04\x03\x02\x01"},
      {"b", 260, REG_OK, REG_TYPE_BINARY, "\x01\x02"},
      {"missing", 16, REG_NO_VALUE, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.size));
    // One byte more than the call is told about, filled with 'x', so that a write past c.size
    // shows up.
    std::vector<char> buf(c.size + 1, 'x');
    uint32_t type = 0;
    size_t length = 0;
    EXPECT_EQ(reg_read_value(REG_MACHINE, "K", c.name, &type, buf.data(), c.size, &length), c.status);
    if (c.status == REG_OK) {
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(std::string(buf.data(), length), c.bytes);
      EXPECT_EQ(buf[c.size], 'x');  // nothing past the buffer
    }
  }
}

TEST_F(RegistryTypesTest, DefaultValueIsTheEmptyName) {
  ASSERT_EQ(reg_write_string(REG_MACHINE, "Software\\Classes\\.pdf", "", "Viewer.Pdf"), REG_OK);
  ASSERT_EQ(reg_write_string(REG_MACHINE, "Software\\Classes\\.pdf", "Content Type", "application/pdf"), REG_OK);
  EXPECT_EQ(read_file(machine_),
            "[Software\\Classes\\.pdf]\n@=sz:Viewer.Pdf\nContent Type=sz:application/pdf\n");
  char buf[32];
  // A null name and an empty one both reach the value stored on the @ line.
  ASSERT_EQ(reg_read_string(REG_MACHINE, "Software\\Classes\\.pdf", nullptr, buf, sizeof buf, nullptr), REG_OK);
  EXPECT_STREQ(buf, "Viewer.Pdf");
  ASSERT_EQ(reg_read_string(REG_MACHINE, "Software\\Classes\\.pdf", "", buf, sizeof buf, nullptr), REG_OK);
  EXPECT_STREQ(buf, "Viewer.Pdf");
  // Only the @ line goes. The key still holds Content Type, so the next read reports a missing
  // value and not a missing key.
  ASSERT_EQ(reg_delete_value(REG_MACHINE, "Software\\Classes\\.pdf", ""), REG_OK);
  EXPECT_EQ(reg_read_string(REG_MACHINE, "Software\\Classes\\.pdf", "", buf, sizeof buf, nullptr), REG_NO_VALUE);
}

TEST_F(RegistryTypesTest, CreateKeyAddsASectionOnlyWhenMissing) {
  ASSERT_EQ(reg_create_key(REG_USER, "Software\\A\\B"), REG_OK);  // no store yet
  EXPECT_EQ(read_file(user_), "[Software\\A\\B]\n");
  // No section carries this name, yet the longer path implies the key, so the file gains nothing;
  // the comparison below would show an extra section.
  ASSERT_EQ(reg_create_key(REG_USER, "software\\a"), REG_OK);  // exists as the parent of A\B
  ASSERT_EQ(reg_create_key(REG_USER, "Software\\C"), REG_OK);
  EXPECT_EQ(read_file(user_), "[Software\\A\\B]\n\n[Software\\C]\n");
  // A key needs a name, and a ']' inside it would clash with the bracket that closes the section
  // line.
  EXPECT_EQ(reg_create_key(REG_USER, ""), REG_WRITE_FAILED);
  EXPECT_EQ(reg_create_key(REG_USER, "Bad]Key"), REG_WRITE_FAILED);
}

TEST_F(RegistryTypesTest, ClassesViewPrefersTheUsersKeyWhole) {
  write_file(machine_,
             "[Software\\Classes\\.pdf]\n@=sz:Machine.Pdf\n"
             "[Software\\Classes\\.txt]\n@=sz:Machine.Text\nExtra=sz:m\n"
             "[Software\\Classes\\Machine.Pdf]\n");
  write_file(user_, "[Software\\Classes\\.txt]\n@=sz:User.Text\n");
  // The rows cover a key only the machine has, one both have, and one neither has. Only the last
  // gives REG_NO_KEY.
  struct Case {
    const char* key;
    const char* name;
    int status;
    const char* text;
  } cases[] = {
      {".pdf", "", REG_OK, "Machine.Pdf"},
      {".txt", "", REG_OK, "User.Text"},
      {".txt", "Extra", REG_NO_VALUE, ""},  // the user's key hides the machine's values
      {".htm", "", REG_NO_KEY, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    char buf[32];
    EXPECT_EQ(reg_classes_read_string(c.key, c.name, buf, sizeof buf, nullptr), c.status);
    if (c.status == REG_OK) {
      EXPECT_STREQ(buf, c.text);
    }
  }
  // A section without values still counts as a key, whereas User.Text occurs only as a value's
  // data and so cannot be opened.
  EXPECT_EQ(reg_classes_open_key("machine.pdf"), REG_OK);
  EXPECT_EQ(reg_classes_open_key("User.Text"), REG_NO_KEY);
}

}  // namespace
}  // namespace test_registry_types
