// The registry store: reads that tell a missing store, key and value, an
// empty value and one too long for the buffer apart; subkeys in the
// registry's order; writes that keep the rest of the file and replace it
// atomically; where the stores are found.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/fileio.h"
#include "platform/registry.h"
#include "support/testenv.h"

namespace test_registry {
namespace {

using testenv::read_file;
using testenv::ScopedEnv;
using testenv::TempDir;
using testenv::write_file;

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string machine_ = dir_.file("machine.ini");
  std::string user_ = dir_.file("user.ini");
  ScopedEnv hklm_{"DRAVONIX_HKLM", machine_.c_str()};
  ScopedEnv hkcu_{"DRAVONIX_HKCU", user_.c_str()};

  std::string read_sz(RegRoot root, const char* key, const char* name, int* status, size_t size = 64) {
    std::vector<char> buf(size + 1, 'x');
    size_t length = 12345;
    *status = reg_read_string(root, key, name, buf.data(), size, &length);
    if (*status == REG_OK) {
      EXPECT_EQ(length, std::strlen(buf.data()));
    }
    return std::string(buf.data());
  }
};

TEST_F(RegistryTest, WrittenValuesReadBackAndLandInTheStoreFormat) {
  ASSERT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Product_Directory", "/opt/dvx"),
            REG_OK);
  ASSERT_EQ(reg_write_dword(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Trace", 4000000000u), REG_OK);
  ASSERT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Quellan", "Product_Directory", ""), REG_OK);
  // Replacing a value changes its line in place.
  ASSERT_EQ(reg_write_string(REG_MACHINE, "software\\talvera\\DRAVOMAT", "PRODUCT_DIRECTORY", "/opt/new"),
            REG_OK);

  EXPECT_EQ(read_file(machine_),
            "[SOFTWARE\\Talvera\\Dravomat]\n"
            "PRODUCT_DIRECTORY=sz:/opt/new\n"
            "Trace=dword:4000000000\n"
            "\n"
            "[SOFTWARE\\Talvera\\Quellan]\n"
            "Product_Directory=sz:\n");

  int status = 0;
  EXPECT_EQ(read_sz(REG_MACHINE, "Software\\Talvera\\Dravomat", "product_directory", &status), "/opt/new");
  EXPECT_EQ(status, REG_OK);
  uint32_t dword = 0;
  EXPECT_EQ(reg_read_dword(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "trace", &dword), REG_OK);
  EXPECT_EQ(dword, 4000000000u);
  // The user root is a store of its own.
  EXPECT_EQ(reg_open_key(REG_USER, "SOFTWARE\\Talvera\\Dravomat"), REG_NO_STORE);
  ASSERT_EQ(reg_write_string(REG_USER, "Software\\Talvera\\Dravomat", "HISTORY_DIR", "/home/u/h"), REG_OK);
  EXPECT_EQ(read_sz(REG_USER, "Software\\Talvera\\Dravomat", "HISTORY_DIR", &status), "/home/u/h");
  EXPECT_EQ(read_sz(REG_MACHINE, "Software\\Talvera\\Dravomat", "HISTORY_DIR", &status), "");
  EXPECT_EQ(status, REG_NO_VALUE);
}

TEST_F(RegistryTest, ReadsTellEveryKindOfAbsenceApart) {
  int status = 0;
  EXPECT_EQ(reg_open_key(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat"), REG_NO_STORE);
  read_sz(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver", &status);
  EXPECT_EQ(status, REG_NO_STORE);

  write_file(machine_,
             "; machine configuration\n"
             "[SOFTWARE\\Talvera\\Dravomat]\n"
             "Empty=sz:\n"
             "Six=sz:abcdef\n"
             "Count=dword:7\n");
  struct Case {
    const char* key;
    const char* name;
    size_t size;
    int status;
    const char* text;
  } cases[] = {
      {"SOFTWARE\\Talvera\\Missing", "Six", 64, REG_NO_KEY, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Seven", 64, REG_NO_VALUE, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Empty", 64, REG_OK, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Empty", 1, REG_OK, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Six", 7, REG_OK, "abcdef"},
      {"SOFTWARE\\Talvera\\Dravomat", "Six", 6, REG_TOO_LONG, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Six", 0, REG_TOO_LONG, ""},
      {"SOFTWARE\\Talvera\\Dravomat", "Count", 64, REG_WRONG_TYPE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name + " size " + std::to_string(c.size));
    std::vector<char> buf(c.size + 1, 'x');
    buf[c.size] = '\0';
    size_t length = 999;
    status = reg_read_string(REG_MACHINE, c.key, c.name, buf.data(), c.size, &length);
    EXPECT_EQ(status, c.status);
    if (c.size > 0) {
      EXPECT_STREQ(buf.data(), c.text);
    }
    if (status == REG_OK) {
      EXPECT_EQ(length, std::strlen(c.text));
    }
    if (status == REG_TOO_LONG) {
      EXPECT_EQ(length, 6u);
    }
  }
  uint32_t dword = 0;
  EXPECT_EQ(reg_read_dword(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Six", &dword), REG_WRONG_TYPE);
  EXPECT_EQ(reg_read_dword(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Count", &dword), REG_OK);
  EXPECT_EQ(dword, 7u);

  EXPECT_EQ(reg_error_number(REG_NO_STORE), 2);
  EXPECT_EQ(reg_error_number(REG_NO_KEY), 2);
  EXPECT_EQ(reg_error_number(REG_OK), 0);
}

TEST_F(RegistryTest, HandWrittenStoresReadTheFirstOccurrence) {
  // CR LF line ends, comments, blanks, an untyped value, a hexadecimal
  // dword, a second section of the same key, a malformed dword, no line end
  // at the very end.
  write_file(machine_,
             "# written by hand\r\n"
             "[ SOFTWARE\\Talvera\\COBOL\\ ]\r\n"
             "  RTS_Product_Directory = sz:/opt/cobol/ \r\n"
             "Plain=/usr/lib/x\r\n"
             "Mask=dword:0x1F\r\n"
             "Bad=dword:12abc\r\n"
             "[software\\talvera\\cobol]\r\n"
             "RTS_Product_Directory=sz:/second\r\n"
             "Late=sz:only here");
  int status = 0;
  // The value keeps its trailing blank: only the line end is not part of it.
  EXPECT_EQ(read_sz(REG_MACHINE, "SOFTWARE\\Talvera\\COBOL", "RTS_Product_Directory", &status), "/opt/cobol/ ");
  EXPECT_EQ(read_sz(REG_MACHINE, "SOFTWARE\\Talvera\\COBOL", "Plain", &status), "/usr/lib/x");
  EXPECT_EQ(read_sz(REG_MACHINE, "SOFTWARE\\Talvera\\COBOL", "late", &status), "only here");
  uint32_t dword = 0;
  EXPECT_EQ(reg_read_dword(REG_MACHINE, "SOFTWARE\\Talvera\\COBOL", "Mask", &dword), REG_OK);
  EXPECT_EQ(dword, 0x1Fu);
  EXPECT_EQ(reg_read_dword(REG_MACHINE, "SOFTWARE\\Talvera\\COBOL", "Bad", &dword), REG_NO_VALUE);
}

TEST_F(RegistryTest, SubkeysComeInTheRegistrysOrderAndIntermediateKeysExist) {
  write_file(machine_,
             "[SOFTWARE\\Talvera\\Orbalis DN\\b]\n"
             "[SOFTWARE\\Talvera\\Orbalis DN\\A_x]\n"
             "[SOFTWARE\\Talvera\\Orbalis DN\\2.1]\n"
             "[SOFTWARE\\Talvera\\Orbalis DN\\Ab\\Deeper\\Still]\n"
             "[SOFTWARE\\Talvera\\Orbalis DN\\10]\n"
             "[software\\talvera\\orbalis dn\\B\\Other]\n"
             "[SOFTWARE\\Talvera\\Orbalis DNX]\n");
  std::vector<std::string> names{"left over"};
  ASSERT_EQ(reg_enum_subkeys(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN", &names), REG_OK);
  // Upper-case order: '_' (0x5F) comes after 'B' (0x42), so "Ab" precedes
  // "A_x"; "b" and "B" are one key, spelt as first met.
  EXPECT_EQ(names, (std::vector<std::string>{"10", "2.1", "Ab", "A_x", "b"}));

  // "Ab" and "Ab\Deeper" exist only because a deeper section names them.
  EXPECT_EQ(reg_open_key(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN\\Ab"), REG_OK);
  EXPECT_EQ(reg_open_key(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN\\Ab\\Deeper"), REG_OK);
  EXPECT_EQ(reg_open_key(REG_MACHINE, "SOFTWARE"), REG_OK);
  EXPECT_EQ(reg_open_key(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis"), REG_NO_KEY);
  ASSERT_EQ(reg_enum_subkeys(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN\\Ab", &names), REG_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Deeper"}));
  ASSERT_EQ(reg_enum_subkeys(REG_MACHINE, "SOFTWARE\\Talvera", &names), REG_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Orbalis DN", "Orbalis DNX"}));
  ASSERT_EQ(reg_enum_subkeys(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN\\10", &names), REG_OK);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(reg_enum_subkeys(REG_MACHINE, "SOFTWARE\\Nobody", &names), REG_NO_KEY);
  // A value read in an implicit key finds the key but not the value.
  int status = 0;
  read_sz(REG_MACHINE, "SOFTWARE\\Talvera\\Orbalis DN\\Ab", "Product_Directory", &status);
  EXPECT_EQ(status, REG_NO_VALUE);
}

TEST_F(RegistryTest, WritesKeepEveryOtherLineAndLeaveNoTemporaryFile) {
  const std::string before =
      "; kept comment\n"
      "[SOFTWARE\\Talvera\\Dravomat]\n"
      "DLL_Name=sz:/opt/lib/dvxsort.so\n"
      "Ver=sz:V05.0L10\n"
      "\n"
      "# another comment\n"
      "[SOFTWARE\\Talvera\\Quellan]\n"
      "Product_Directory=sz:/opt/q\n";
  write_file(machine_, before);
  ASSERT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Product_Directory", "/opt/lib"),
            REG_OK);
  ASSERT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver", "V05.0L11"), REG_OK);
  EXPECT_EQ(read_file(machine_),
            "; kept comment\n"
            "[SOFTWARE\\Talvera\\Dravomat]\n"
            "DLL_Name=sz:/opt/lib/dvxsort.so\n"
            "Ver=sz:V05.0L11\n"
            "Product_Directory=sz:/opt/lib\n"
            "\n"
            "# another comment\n"
            "[SOFTWARE\\Talvera\\Quellan]\n"
            "Product_Directory=sz:/opt/q\n");
  ASSERT_EQ(reg_delete_value(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "product_directory"), REG_OK);
  ASSERT_EQ(reg_delete_value(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver"), REG_OK);
  ASSERT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver", "V05.0L10"), REG_OK);
  EXPECT_EQ(read_file(machine_), before);
  EXPECT_EQ(reg_delete_value(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Nothing"), REG_OK);
  EXPECT_EQ(reg_delete_value(REG_MACHINE, "SOFTWARE\\Nobody", "Nothing"), REG_OK);

  // Only the store itself is left in its folder: no temporary files.
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"machine.ini"});
}

// A store with CR LF lines (or a stray CR before one) keeps each line's
// own line end through a rewrite, so no other value changes (found by the
// registry fuzz target).
TEST_F(RegistryTest, WritesKeepEachLinesOwnLineEnd) {
  write_file(machine_, "[K]\r\nx=sz:a\r\r\ny=sz:b\ncomment\r\n");
  int status = 0;
  EXPECT_EQ(read_sz(REG_MACHINE, "K", "x", &status), "a\r");
  ASSERT_EQ(reg_write_string(REG_MACHINE, "K", "y", "c"), REG_OK);
  EXPECT_EQ(read_file(machine_), "[K]\r\nx=sz:a\r\r\ny=sz:c\ncomment\r\n");
  EXPECT_EQ(read_sz(REG_MACHINE, "K", "x", &status), "a\r");
  ASSERT_EQ(reg_write_dword(REG_MACHINE, "K", "z", 7), REG_OK);
  EXPECT_EQ(read_file(machine_), "[K]\r\nx=sz:a\r\r\ny=sz:c\nz=dword:7\ncomment\r\n");

  // A last line without LF keeps the CR at its end out of its value, also
  // when a value is added behind it.
  write_file(machine_, "[K]\nx=sz:a\r\r");
  EXPECT_EQ(read_sz(REG_MACHINE, "K", "x", &status), "a\r");
  ASSERT_EQ(reg_write_string(REG_MACHINE, "L", "y", "b"), REG_OK);
  EXPECT_EQ(read_sz(REG_MACHINE, "K", "x", &status), "a\r");
  EXPECT_EQ(read_file(machine_), "[K]\nx=sz:a\r\r\n\n[L]\ny=sz:b\n");
}

TEST_F(RegistryTest, AFailedWriteLeavesTheStoreAsItWas) {
  const std::string before = "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n";
  write_file(machine_, before);
  // The disk fills up while the new store is being written.
  FileOps full = *file_ops_system();
  full.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  const FileOps* old = file_ops_install(&full);
  int status = reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver", "V06");
  file_ops_install(old);
  EXPECT_EQ(status, REG_WRITE_FAILED);
  EXPECT_EQ(reg_error_number(status), 1013);
  EXPECT_EQ(read_file(machine_), before);
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"machine.ini"});

  // What a line of the store cannot carry is refused, not written wrongly.
  EXPECT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "Ver", "two\nlines"),
            REG_WRITE_FAILED);
  EXPECT_EQ(reg_write_string(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat", "A=B", "x"), REG_WRITE_FAILED);
  EXPECT_EQ(reg_write_string(REG_MACHINE, "", "Ver", "x"), REG_WRITE_FAILED);
  EXPECT_EQ(read_file(machine_), before);
}

TEST(RegistryStorePath, EnvironmentThenConfigFolderThenHome) {
  TempDir dir;
  {
    ScopedEnv hklm("DRAVONIX_HKLM", "/some/machine.ini");
    ScopedEnv hkcu("DRAVONIX_HKCU", "/some/user.ini");
    EXPECT_EQ(reg_store_path(REG_MACHINE), "/some/machine.ini");
    EXPECT_EQ(reg_store_path(REG_USER), "/some/user.ini");
  }
  ScopedEnv hkcu("DRAVONIX_HKCU", nullptr);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(reg_store_path(REG_USER), dir.path() + "/dravonix/registry.ini");
    // The first write creates the store's folder.
    ASSERT_EQ(reg_write_dword(REG_USER, "Software\\Talvera\\Dravomat", "SaveAtEnd", 1), REG_OK);
    EXPECT_EQ(read_file(dir.path() + "/dravonix/registry.ini"),
              "[Software\\Talvera\\Dravomat]\nSaveAtEnd=dword:1\n");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(reg_store_path(REG_USER), "/home/someone/.config/dravonix/registry.ini");
  }
  // Without DRAVONIX_HKLM: the store beside the program's folder when there
  // is one, else the system's.
  ScopedEnv hklm("DRAVONIX_HKLM", nullptr);
  static const int anchor = 0;
  std::string beside = std::filesystem::path(dl_module_folder(&anchor) + "/../etc/dravonix/registry.ini")
                           .lexically_normal()
                           .string();
  std::string expected = std::filesystem::exists(beside) ? beside : "/etc/dravonix/registry.ini";
  EXPECT_EQ(reg_store_path(REG_MACHINE), expected);
}

TEST(RegistryPathValues, RelativeValuesAreTakenFromTheStoresFolder) {
  TempDir dir;
  const std::string parent = std::filesystem::path(dir.path()).parent_path().string();
  ScopedEnv hklm("DRAVONIX_HKLM", dir.file("registry.ini").c_str());
  struct Row {
    const char* value;
    std::string expected;
  } rows[] = {
      {"/opt/d/lib", "/opt/d/lib"},
      {"\\opt\\d", "\\opt\\d"},  // absolute in the other spelling: left to the caller as it was
      {"lib", dir.file("lib")},
      {"sub\\dvxsort.dll", dir.file("sub/dvxsort.dll")},
      {"./lib/", dir.file("lib")},
      {"../lib/./dravonix", parent + "/lib/dravonix"},
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(reg_resolve_path(REG_MACHINE, r.value), r.expected);
  }
  EXPECT_EQ(reg_resolve_path(REG_MACHINE, nullptr), "");

  // A store named relative to the current directory: from that folder,
  // whatever the current directory becomes later.
  std::filesystem::create_directories(dir.file("etc"));
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string cwd = std::filesystem::current_path();  // as the system names it
  ScopedEnv relative("DRAVONIX_HKLM", "etc/registry.ini");
  EXPECT_EQ(reg_resolve_path(REG_MACHINE, "../lib"), cwd + "/lib");
  std::filesystem::current_path(old);
}

// Code in a shared object outside the program's folder (the load stub
// library, the engine) finds the store of the tree it lies in:
// ../etc/dravonix/registry.ini from its folder, then ../../etc/...
TEST(RegistryStorePath, ASharedObjectFindsTheStoreOfItsTree) {
  ScopedEnv hklm("DRAVONIX_HKLM", nullptr);
  static const int anchor = 0;
  if (std::filesystem::exists(dl_module_folder(&anchor) + "/../etc/dravonix/registry.ini")) {
    GTEST_SKIP() << "the test program has a store of its own beside it";
  }
  TempDir tree;
  struct Probe {
    void* handle;
    size_t (*store)(char*, size_t);
    size_t (*resolve)(const char*, char*, size_t);
  };
  auto place = [&](const std::string& folder) {
    std::filesystem::create_directories(tree.file(folder));
    const std::string path = tree.file(folder + "/probe.so");
    std::filesystem::copy_file(DVX_TEST_MODULE_STORE_PROBE, path);
    Probe p{dl_open_path(path.c_str()), nullptr, nullptr};
    EXPECT_NE(p.handle, nullptr) << dl_last_error();
    p.store = reinterpret_cast<size_t (*)(char*, size_t)>(dl_symbol(p.handle, "probe_store_path"));
    p.resolve = reinterpret_cast<size_t (*)(const char*, char*, size_t)>(dl_symbol(p.handle, "probe_resolve_path"));
    return p;
  };
  auto store_of = [](const Probe& p) {
    char buf[4096];
    p.store(buf, sizeof buf);
    return std::string(buf);
  };
  const Probe lib = place("lib");                // <prefix>/lib/libdravonix.so
  const Probe engine = place("lib/dravonix");    // <prefix>/lib/dravonix/dvxsort.so
  ASSERT_TRUE(lib.store && engine.store && engine.resolve);

  EXPECT_EQ(store_of(lib), "/etc/dravonix/registry.ini");
  EXPECT_EQ(store_of(engine), "/etc/dravonix/registry.ini");

  const std::string store = tree.file("etc/dravonix/registry.ini");
  std::filesystem::create_directories(tree.file("etc/dravonix"));
  write_file(store, "[SOFTWARE\\Talvera\\Dravomat]\nProduct_Directory=sz:../../lib/dravonix\n");
  EXPECT_EQ(store_of(lib), store);
  EXPECT_EQ(store_of(engine), store);
  char buf[4096];
  engine.resolve("../../lib/dravonix/dvxsort.so", buf, sizeof buf);
  EXPECT_EQ(std::string(buf), tree.file("lib/dravonix/dvxsort.so"));

  // The nearer store wins.
  std::filesystem::create_directories(tree.file("lib/etc/dravonix"));
  write_file(tree.file("lib/etc/dravonix/registry.ini"), "");
  EXPECT_EQ(store_of(engine), tree.file("lib/etc/dravonix/registry.ini"));
  EXPECT_EQ(store_of(lib), store);

  dl_close(lib.handle);
  dl_close(engine.handle);
}

}  // namespace
}  // namespace test_registry
