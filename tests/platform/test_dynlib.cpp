// Shared objects: logical names mapped to files, loading by path only (a
// bare name is refused even when the file lies in the current directory),
// entry points, and the folder of the module that holds an address.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "support/testenv.h"

namespace test_dynlib {
namespace {

using testenv::TempDir;

TEST(DynlibNames, LogicalNamesMapToSharedObjectFiles) {
  // The expected names show the rule: the last part is lowercased and .dll becomes .so, a name
  // without a suffix gains .so, and one that already has .so, even with a version behind it, stays
  // as it is. Folders keep their case (Dravonix) while backslashes turn into slashes; an empty
  // name stays empty.
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"dvxntfs.dll", "dvxntfs.so"},
      {"DVXNTFS.DLL", "dvxntfs.so"},
      {"DvxBtrv.Dll", "dvxbtrv.so"},
      {"KLXFRM.dll", "klxfrm.so"},
      {"dvxsort", "dvxsort.so"},
      {"x.so", "x.so"},
      {"libfoo.so.1", "libfoo.so.1"},
      {"/opt/Dravonix/lib/DVXSORT.DLL", "/opt/Dravonix/lib/dvxsort.so"},
      {"\\opt\\Prog\\dvxntfs.dll", "/opt/Prog/dvxntfs.so"},
      {"/opt/lib/dvxsort.so", "/opt/lib/dvxsort.so"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dl_file_name(c.name), c.file) << c.name;

  // Exactly one slash separates folder and file, whether the folder ends in a slash, a backslash
  // or neither. An empty folder adds none, so the result is a bare name, which dl_open_path
  // refuses.
  struct Join {
    const char* folder;
    const char* file;
    const char* path;
  } joins[] = {
      {"/opt/prog", "a.so", "/opt/prog/a.so"},
      {"/opt/prog/", "a.so", "/opt/prog/a.so"},
      {"/opt/prog\\", "a.so", "/opt/prog/a.so"},
      {"\\opt\\prog", "a.so", "/opt/prog/a.so"},
      {"", "a.so", "a.so"},
  };
  for (const Join& j : joins) EXPECT_EQ(dl_join(j.folder, j.file), j.path) << j.folder;
}

TEST(DynlibLoad, LoadsByPathResolvesEntriesAndTellsTheModuleFolder) {
  void* handle = dl_open_path(DVX_TEST_MODULE_COBFS7);
  ASSERT_NE(handle, nullptr) << dl_last_error();
  void* entry = dl_symbol(handle, "COBFS_GET_VER");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(entry)(), 7);
  EXPECT_EQ(dl_symbol(handle, "no_such_entry"), nullptr);
  EXPECT_NE(dl_last_error(), "");
  // Asked while the handle is still open, because the entry's address belongs to the module only
  // as long as it is loaded.
  EXPECT_EQ(dl_module_folder(entry), path_folder(DVX_TEST_MODULE_COBFS7));
  EXPECT_EQ(dl_close(handle), 0);
  // Closing null counts as success, so a caller may close the result of a failed load.
  EXPECT_EQ(dl_close(nullptr), 0);

  // The module without a version entry loads all the same.
  void* nover = dl_open_path(DVX_TEST_MODULE_NOVER);
  ASSERT_NE(nover, nullptr);
  EXPECT_EQ(dl_symbol(nover, "COBFS_GET_VER"), nullptr);
  EXPECT_NE(dl_symbol(nover, "dvx_test_module_id"), nullptr);
  dl_close(nover);

  EXPECT_EQ(dl_open_path("/nonexistent/folder/dvxntfs.so"), nullptr);
  EXPECT_NE(dl_last_error(), "");
}

TEST(DynlibLoad, ModuleFolderOfTheProgramIsTheProgramsFolder) {
  // Static, so that its address lies in the program's own image and not on the stack, which
  // belongs to no module.
  static const int anchor = 0;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(dl_module_folder(&anchor), path_folder(exe.c_str()));
  EXPECT_EQ(dl_module_folder(nullptr), "");
}

TEST(DynlibLoad, BareNamesAreRefusedEvenFromTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::copy_file(DVX_TEST_MODULE_COBFS7, dir.file("planted.so"));
  std::string old_cwd = path_current_directory();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  void* bare = dl_open_path("planted.so");
  // Fetched before the next load, which could replace the message.
  std::string refusal = dl_last_error();
  void* relative = dl_open_path("./planted.so");
  // The current directory is shared by the whole process, so it is put back before the results are
  // checked.
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);

  EXPECT_EQ(bare, nullptr);
  EXPECT_NE(refusal.find("planted.so"), std::string::npos) << refusal;
  // The same file named as a path (it contains '/') is loaded.
  EXPECT_NE(relative, nullptr);
  dl_close(relative);
  EXPECT_EQ(dl_open_path(""), nullptr);
  EXPECT_EQ(dl_open_path(nullptr), nullptr);
}

}  // namespace
}  // namespace test_dynlib
