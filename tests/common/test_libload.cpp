// Library loading by logical name: the product folder from the registry,
// the loading module's folder in its place, never the search path or the
// current directory, the fixed path buffer, and the choice of the newest
// COBOL file system run-time.
//
// The loader looks beside the module that holds it. So most cases run the
// loader inside a probe module copied into a fresh folder: that folder is
// "beside the loading module". The stand-in libraries report a number
// (dvx_test_module_id: 3, 7, or 100 for the one without a version entry)
// and, except the last, a run-time version (COBFS_GET_VER: 3 or 7).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/libload.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/testenv.h"

namespace test_libload {
namespace {

using testenv::ScopedEnv;
using testenv::TempDir;
using testenv::write_file;

constexpr char kSuiteKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr char kQuellanKey[] = "SOFTWARE\\Talvera\\Quellan";
constexpr char kCobolKey[] = "SOFTWARE\\Talvera\\COBOL";
constexpr char kOrbalisKey[] = "SOFTWARE\\Talvera\\Orbalis DN";

const char* const kVersion3 = DVX_TEST_MODULE_COBFS3;
const char* const kVersion7 = DVX_TEST_MODULE_COBFS7;
const char* const kNoVersion = DVX_TEST_MODULE_NOVER;

// The loader inside a probe module placed in a folder of the test's choice.
struct Probe {
  void* handle = nullptr;
  void* (*lib_load)(const char*) = nullptr;
  int (*locate)(char*, size_t*) = nullptr;
};

class LibLoadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (void* h : loaded_) dl_close(h);
  }

  // A new folder below the test's folder (its path).
  std::string folder(const std::string& rel) {
    std::string path = dir_.file(rel);
    std::filesystem::create_directories(path);
    return path;
  }

  // Copies a stand-in library into a folder under the given file name.
  void place(const char* module, const std::string& in_folder, const char* file) {
    std::filesystem::create_directories(in_folder);
    std::filesystem::copy_file(module, in_folder + "/" + file);
  }

  Probe probe_in(const std::string& in_folder) {
    place(DVX_TEST_MODULE_PROBE, in_folder, "probe.so");
    Probe p;
    p.handle = dl_open_path((in_folder + "/probe.so").c_str());
    EXPECT_NE(p.handle, nullptr) << dl_last_error();
    if (!p.handle) return p;
    loaded_.push_back(p.handle);
    p.lib_load = reinterpret_cast<void* (*)(const char*)>(dl_symbol(p.handle, "probe_lib_load"));
    p.locate = reinterpret_cast<int (*)(char*, size_t*)>(dl_symbol(p.handle, "probe_locate_cobol_runtime"));
    return p;
  }

  // Loads through the probe's loader; the handle is released at the end.
  void* load(const Probe& p, const char* name) {
    void* h = p.lib_load(name);
    if (h) loaded_.push_back(h);
    return h;
  }

  // Where a loaded library came from: its folder and its number; "" and -1
  // when nothing was loaded.
  static std::string folder_of(void* handle) {
    if (!handle) return "";
    return dl_module_folder(dl_symbol(handle, "dvx_test_module_id"));
  }
  static int id_of(void* handle) {
    if (!handle) return -1;
    auto id = reinterpret_cast<int (*)()>(dl_symbol(handle, "dvx_test_module_id"));
    return id ? id() : -1;
  }

  void set(const char* key, const char* name, const std::string& value) {
    ASSERT_EQ(reg_write_string(REG_MACHINE, key, name, value.c_str()), REG_OK);
  }

  // The run-time the probe's loader picks: its path, or "<result n>".
  std::string located(const Probe& p) {
    char buf[1024];
    size_t size = sizeof buf;
    int result = p.locate(buf, &size);
    if (result != 0) return "<result " + std::to_string(result) + ">";
    EXPECT_EQ(size, std::string(buf).size());
    return buf;
  }

  TempDir dir_;
  std::string store_ = dir_.file("registry.ini");
  ScopedEnv hklm_{"DRAVONIX_HKLM", store_.c_str()};
  ScopedEnv hkcu_{"DRAVONIX_HKCU", dir_.file("user.ini").c_str()};
  std::vector<void*> loaded_;
};

TEST_F(LibLoadTest, SuiteLibrariesComeFromTheProductFolder) {
  std::string product = folder("product");
  std::string backslashed = product;
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  Probe p = probe_in(folder("engine"));
  ASSERT_TRUE(p.lib_load);
  place(kVersion7, product, "dvxntfs.so");
  place(kVersion3, dir_.file("engine"), "dvxntfs.so");  // must not be taken

  // With and without a separator at the end, in either spelling.
  for (const std::string& value : {product, product + "/", product + "\\", backslashed}) {
    set(kSuiteKey, "Product_Directory", value);
    void* h = load(p, "dvxntfs.dll");
    EXPECT_EQ(folder_of(h), product) << value;
    EXPECT_EQ(id_of(h), 7) << value;
  }
  // A suite library missing from the product folder is not looked for
  // anywhere else.
  EXPECT_EQ(load(p, "dvxbtrieve.dll"), nullptr);

  // A relative folder is taken from the folder of the store file (dir_),
  // never from the current directory, which holds the library under the
  // same relative names; a folder written for another system ("C:\Prog")
  // then names a folder beside the store that does not exist.
  place(kVersion3, dir_.file("rel/lib"), "dvxntfs.so");
  place(kVersion7, dir_.file("cwd/rel/lib"), "dvxntfs.so");
  place(kVersion7, dir_.file("cwd/C:/Prog"), "dvxntfs.so");
  std::string old_cwd = path_current_directory();
  ASSERT_EQ(::chdir(dir_.file("cwd").c_str()), 0);
  set(kSuiteKey, "Product_Directory", "rel/lib");
  void* relative = load(p, "dvxntfs.dll");
  set(kSuiteKey, "Product_Directory", "rel\\..\\rel\\lib\\");
  void* folded = load(p, "dvxntfs.dll");
  set(kSuiteKey, "Product_Directory", "C:\\Prog");
  void* foreign = load(p, "dvxntfs.dll");
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  EXPECT_EQ(folder_of(relative), dir_.file("rel/lib"));
  EXPECT_EQ(id_of(relative), 3);
  EXPECT_EQ(folder_of(folded), dir_.file("rel/lib"));
  EXPECT_EQ(foreign, nullptr);
}

TEST_F(LibLoadTest, WithoutAProductFolderTheLoadingModulesFolderIsUsed) {
  std::string engine = folder("engine");
  Probe p = probe_in(engine);
  ASSERT_TRUE(p.lib_load);
  place(kVersion7, engine, "dvxntfs.so");

  // No store, no key, no value, an empty value.
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), engine);
  set(kQuellanKey, "Product_Directory", "/elsewhere");
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), engine);
  set(kSuiteKey, "Ver", "V05.0L10");
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), engine);
  set(kSuiteKey, "Product_Directory", "");
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), engine);

  // Never from the current directory, even when the library lies there.
  std::string cwd_folder = folder("cwd");
  place(kVersion3, cwd_folder, "dvxcblidx.so");
  place(kVersion3, cwd_folder, "other.so");
  std::string old_cwd = path_current_directory();
  ASSERT_EQ(::chdir(cwd_folder.c_str()), 0);
  void* suite = load(p, "dvxcblidx.dll");
  void* other = load(p, "other.dll");
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  EXPECT_EQ(suite, nullptr);
  EXPECT_EQ(other, nullptr);
}

TEST_F(LibLoadTest, OnlyExactSuiteNamesUseTheProductFolder) {
  std::string engine = folder("engine");
  std::string product = folder("product");
  Probe p = probe_in(engine);
  ASSERT_TRUE(p.lib_load);
  set(kSuiteKey, "Product_Directory", product);
  for (const char* file : {"dvxntfs.so", "dvxbtrv.so", "dvxsort.so"}) {
    place(kVersion3, engine, file);
    place(kVersion7, product, file);
  }
  struct Case {
    const char* name;
    std::string from;
  } cases[] = {
      {"dvxntfs.dll", product},
      {"dvxbtrv.dll", product},
      {"DVXNTFS.DLL", engine},  // not a suite name: beside the loading module
      {"DVXBTRV.DLL", engine},  // the Btrieve interface name of the file-system table
      {"dvxsort.dll", engine},
      {"dvxsort", engine},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(load(p, c.name)), c.from) << c.name;

  // A name with a folder part is a path and is used as it stands.
  std::string elsewhere = folder("elsewhere");
  place(kNoVersion, elsewhere, "mine.so");
  EXPECT_EQ(id_of(load(p, (elsewhere + "/mine.so").c_str())), 100);
  std::string backslashed = elsewhere + "\\MINE.DLL";
  EXPECT_EQ(id_of(load(p, backslashed.c_str())), 100);
  EXPECT_EQ(load(p, (elsewhere + "/missing.so").c_str()), nullptr);
  EXPECT_EQ(load(p, ""), nullptr);
  EXPECT_EQ(load(p, nullptr), nullptr);
}

TEST_F(LibLoadTest, APathTooLongForTheBufferLoadsNothing) {
  // folder + "/" + "dvxntfs.so" + NUL must fit 256 bytes.
  std::string base = dir_.path();
  ASSERT_LT(base.size(), 200u);
  auto folder_of_length = [&](size_t length) {
    std::string f = base;
    while (length - f.size() > 150) f += "/" + std::string(100, 'd');
    return f + "/" + std::string(length - f.size() - 1, 'e');
  };
  std::string fits = folder_of_length(244);   // 244 + 1 + 10 + 1 = 256
  std::string over = folder_of_length(245);   // 257
  ASSERT_EQ(fits.size(), 244u);
  ASSERT_EQ(over.size(), 245u);
  place(kVersion7, fits, "dvxntfs.so");
  place(kVersion7, over, "dvxntfs.so");
  std::string engine = folder("engine");
  Probe p = probe_in(engine);
  ASSERT_TRUE(p.lib_load);
  place(kVersion3, engine, "dvxntfs.so");  // no second try here either

  set(kSuiteKey, "Product_Directory", fits);
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), fits);
  set(kSuiteKey, "Product_Directory", fits + "/");  // the separator is there already
  EXPECT_EQ(folder_of(load(p, "dvxntfs.dll")), fits);
  set(kSuiteKey, "Product_Directory", over);
  EXPECT_EQ(load(p, "dvxntfs.dll"), nullptr);
  set(kSuiteKey, "Product_Directory", over + "/");
  EXPECT_EQ(load(p, "dvxntfs.dll"), nullptr);
  set(kSuiteKey, "Product_Directory", base + "/" + std::string(600, 'x'));
  EXPECT_EQ(load(p, "dvxntfs.dll"), nullptr);
}

TEST_F(LibLoadTest, RuntimeVersionOfALibrary) {
  std::string garbage = dir_.file("garbage.so");
  write_file(garbage, "not a shared object");
  EXPECT_EQ(cobol_runtime_version(kVersion7), 7);
  EXPECT_EQ(cobol_runtime_version(kVersion3), 3);
  EXPECT_EQ(cobol_runtime_version(kNoVersion), 0);
  EXPECT_EQ(cobol_runtime_version(garbage.c_str()), -1);
  EXPECT_EQ(cobol_runtime_version(dir_.file("missing.so").c_str()), -1);
  EXPECT_EQ(cobol_runtime_version("klxfrm.so"), -1);  // a bare name is never searched for

  void* entry = &entry;
  void* h = dl_open_path(kVersion7);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(kzr0saddr(&entry, h, "COBFS_GET_VER"), 0);
  EXPECT_NE(entry, nullptr);
  EXPECT_EQ(kzr0saddr(&entry, h, "NO_SUCH_ENTRY"), -1);
  EXPECT_EQ(entry, nullptr);
  entry = &entry;
  EXPECT_EQ(kzr0saddr(&entry, nullptr, "COBFS_GET_VER"), -1);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(kzr0sdelt(h), 0);
  EXPECT_EQ(kzr0sdelt(nullptr), 0);
}

// One placement of a stand-in run-time for the selection cases.
struct Placement {
  const char* module;  // stand-in library
  const char* where;   // "engine" (beside the loader) or a folder below the test folder
  const char* file;    // file name there
};

// A registry value of the selection cases; "@x" in the text stands for the
// test folder's subfolder x.
struct Setting {
  std::string key;
  const char* name;
  std::string value;
};

struct SelectionCase {
  const char* title;
  std::vector<Placement> places;
  std::vector<Setting> settings;
  std::string expected;  // path below the test folder, or "<result n>"
};

TEST_F(LibLoadTest, NewestCobolRuntimeIsChosenWithTheTieRules) {
  const std::string orb = std::string(kOrbalisKey) + "\\";
  const SelectionCase cases[] = {
      {"no candidate at all", {}, {}, "<result 1>"},
      {"without a version entry the only candidate still wins",
       {{kNoVersion, "engine", "klxfrm.so"}}, {}, "engine/klxfrm.so"},
      {"the COBOL product folder beats an older run-time beside the loader",
       {{kVersion3, "engine", "klxfrm.so"}, {kVersion7, "cobol", "klxfrm.so"}},
       {{kCobolKey, "RTS_Product_Directory", "@cobol"}}, "cobol/klxfrm.so"},
      {"among the fixed places only a strictly higher version replaces",
       {{kVersion7, "engine", "klxfrm.so"}, {kVersion7, "cobol", "klxfrm.so"},
        {kVersion7, "engine", "kmxfrm.so"}},
       {{kCobolKey, "RTS_Product_Directory", "@cobol\\"}}, "engine/klxfrm.so"},
      {"an equal version under version subkey 4.0 beats the one beside the loader",
       {{kVersion7, "engine", "klxfrm.so"}, {kVersion7, "v40/x86", "kmxfrm.so"}},
       {{orb + "4.0", "RTS_Product_Directory", "@v40\\"}}, "v40/x86/kmxfrm.so"},
      {"of equal versions the higher subkey version wins (2.1 then 3.0)",
       {{kVersion7, "v21", "kmxfrm.so"}, {kVersion7, "v30/x86", "kmxfrm.so"}},
       {{orb + "2.1", "Product_Directory", "@v21"}, {orb + "3.0", "RTS_Product_Directory", "@v30"}},
       "v30/x86/kmxfrm.so"},
      {"10 comes first in the registry's order and stays ahead of 2.1",
       {{kVersion7, "v10/x86", "kmxfrm.so"}, {kVersion7, "v21", "kmxfrm.so"}},
       {{orb + "10", "RTS_Product_Directory", "@v10"}, {orb + "2.1", "Product_Directory", "@v21"}},
       "v10/x86/kmxfrm.so"},
      {"a higher version beats a higher subkey version",
       {{kVersion7, "v20", "kmxfrm.so"}, {kVersion3, "v35/x86", "kmxfrm.so"}},
       {{orb + "2.0", "Product_Directory", "@v20"}, {orb + "3.5", "RTS_Product_Directory", "@v35"}},
       "v20/kmxfrm.so"},
      {"below 3.0 the subkey's Product_Directory is used, without x86",
       {{kVersion3, "v29/x86", "kmxfrm.so"}, {kVersion7, "v29", "kmxfrm.so"}},
       {{orb + "2.9", "Product_Directory", "@v29"}, {orb + "2.9", "RTS_Product_Directory", "@v29"}},
       "v29/kmxfrm.so"},
      {"a name that is not a version ends the list",
       {{kVersion3, "v40/x86", "kmxfrm.so"}, {kVersion7, "cfg", "kmxfrm.so"}},
       {{orb + "4.0", "RTS_Product_Directory", "@v40"}, {orb + "Config", "Product_Directory", "@cfg"}},
       "v40/x86/kmxfrm.so"},
      {"relative folders are taken from the store's folder",
       {{kVersion3, "rel", "klxfrm.so"}, {kVersion7, "rel/x86", "kmxfrm.so"},
        {kVersion3, "engine", "kmxfrm.so"}},
       {{kCobolKey, "RTS_Product_Directory", "rel/"}, {orb + "4.0", "RTS_Product_Directory", "rel"}},
       "rel/x86/kmxfrm.so"},
      {"unloadable files and subkeys without a folder are passed over",
       {{nullptr, "engine", "klxfrm.so"}, {kNoVersion, "v20", "kmxfrm.so"},
        {kVersion7, "v50/x86", "kmxfrm.so"}},
       {{orb + "2.0", "Product_Directory", "@v20"}, {orb + "5.0", "Product_Directory", "@v50"}},
       "v20/kmxfrm.so"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    ScopedEnv hklm("DRAVONIX_HKLM", (dir.path() + "/registry.ini").c_str());
    std::string engine = dir.file("engine");
    for (const Placement& pl : c.places) {
      std::string f = dir.file(pl.where);
      std::filesystem::create_directories(f);
      if (pl.module) {
        std::filesystem::copy_file(pl.module, f + "/" + pl.file);
      } else {
        write_file(f + "/" + pl.file, "not a shared object");
      }
    }
    for (const Setting& s : c.settings) {
      std::string value = s.value[0] == '@' ? dir.file(s.value.substr(1)) : s.value;
      ASSERT_EQ(reg_write_string(REG_MACHINE, s.key.c_str(), s.name, value.c_str()), REG_OK);
    }
    std::filesystem::create_directories(engine);
    std::filesystem::copy_file(DVX_TEST_MODULE_PROBE, engine + "/probe.so");
    void* handle = dl_open_path((engine + "/probe.so").c_str());
    ASSERT_NE(handle, nullptr) << dl_last_error();
    Probe p;
    p.locate = reinterpret_cast<int (*)(char*, size_t*)>(dl_symbol(handle, "probe_locate_cobol_runtime"));
    std::string expected = c.expected[0] == '<' ? c.expected : dir.file(c.expected);
    // From inside the case's folder, so that a relative folder would find
    // its library if it were used.
    std::string old_cwd = path_current_directory();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::string got = located(p);
    ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
    EXPECT_EQ(got, expected);
    dl_close(handle);
  }
}

TEST_F(LibLoadTest, CobolFileSystemLoadsTheChosenRuntimeOrFallsBackToQuellan) {
  std::string engine = folder("engine");
  Probe p = probe_in(engine);
  ASSERT_TRUE(p.lib_load);

  // No candidate and no Quellan folder: nothing is loaded.
  EXPECT_EQ(load(p, "COBOL File System"), nullptr);
  EXPECT_EQ(load(p, "cobol file system"), nullptr);

  // No candidate: the Quellan product folder's klxfrm.
  std::string quellan = folder("quellan");
  place(kNoVersion, quellan, "klxfrm.so");
  set(kQuellanKey, "Product_Directory", quellan + "\\");
  void* h = load(p, "COBOL File System");
  EXPECT_EQ(folder_of(h), quellan);
  EXPECT_EQ(id_of(h), 100);

  // A candidate: the chosen run-time, Quellan not consulted.
  std::string v40 = folder("v40/x86");
  place(kVersion7, v40, "kmxfrm.so");
  set(std::string(kOrbalisKey).append("\\4.0").c_str(), "RTS_Product_Directory", dir_.file("v40"));
  h = load(p, "COBOL File System");
  EXPECT_EQ(folder_of(h), v40);
  EXPECT_EQ(id_of(h), 7);

  // The caller's buffer must hold the path and its NUL.
  std::string path = v40 + "/kmxfrm.so";
  std::vector<char> buf(path.size() + 1);
  size_t size = path.size();
  EXPECT_EQ(p.locate(buf.data(), &size), 2);
  size = path.size() + 1;
  EXPECT_EQ(p.locate(buf.data(), &size), 0);
  EXPECT_EQ(size, path.size());
  EXPECT_EQ(std::string(buf.data()), path);
}

}  // namespace
}  // namespace test_libload
