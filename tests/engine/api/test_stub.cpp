// The engine load stub: which interface words it accepts, where it finds
// the engine library, what it puts into DRVOFUNC and DRVOREC on each way
// out, and that drvoclse ends the request, unloads the engine and empties
// the table. The engine is played by small stand-in libraries that record
// how they were called.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "engine/api/stub/stub_level.h"
#include "engine/api/stub/stub_load.h"
#include "fake_engine.h"
#include "support/testenv.h"

namespace test_stub {
namespace {

namespace fs = std::filesystem;
using testenv::ScopedEnv;
using testenv::TempDir;

// ---- interface words -------------------------------------------------------

TEST(InterfaceWord, AcceptedWordsAndTheirLayoutLevels) {
  struct Row {
    uint32_t word;
    int level;
  } rows[] = {
      {0x01100000, 0},   {0x10100000, 1},   {0x11100000, 8},   {0x11200000, 3},
      {0x11300000, 4},   {0x11400000, 5},   {0x11500000, 6},   {0x11510000, 8},
      {0x11600000, 9},   {0x20100000, 100}, {0x20200000, 102},
      // only the high 16 bits count
      {0x1160ABCD, 9},   {0x1110FFFF, 8},   {0x20200001, 102},
      // refused
      {0x11700000, -1},  {0x00000000, -1},  {0xFFFFFFFF, -1},  {0x20300000, -1},
      {0x11610000, -1},  {0x0000FFFF, -1},  {0x21600000, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.word);
    EXPECT_EQ(interface_level_index(r.word), r.level);
    EXPECT_EQ(check_interface_level(r.word), r.level < 0 ? -1 : 0);
  }
  // No word yields levels 2 or 7; the extended family is the top nibble 2.
  EXPECT_TRUE(interface_word_is_extended(0x20100000));
  EXPECT_TRUE(interface_word_is_extended(0x2FFF0000));
  EXPECT_FALSE(interface_word_is_extended(0x11600000));
}

// ---- fixture ---------------------------------------------------------------

// True when the shared object at path is loaded in this process.
bool library_loaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

bool table_is_empty(const DRVOFUNC& func) {
  static const DRVOFUNC zero{};
  return std::memcmp(&func, &zero, sizeof func) == 0;
}

class StubTest : public testing::Test {
 protected:
  StubTest() : hklm_("DRAVONIX_HKLM", store_path().c_str()) {}

  std::string store_path() const { return dir_.file("registry.ini"); }

  // Writes the machine store: the product key with the given value lines.
  void write_product_key(const std::vector<std::string>& lines) {
    std::string text = "[SOFTWARE\\Talvera\\Dravomat]\n";
    for (const std::string& line : lines) text += line + "\n";
    testenv::write_file(store_path(), text);
  }
  void use_engine(const std::string& dll_name) { write_product_key({"DLL_Name=sz:" + dll_name}); }

  // A copy of a stand-in engine at a new path (folders created).
  std::string copy_engine(const char* from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }

  int32_t open(uint32_t word) {
    return drvoopen(word, &func_, &prim_, &rec_, key(), &file_, &log_);
  }
  int32_t close(uint32_t word) { return drvoclse(word, &func_, &prim_, &rec_); }
  DRVOKEY* key() { return reinterpret_cast<DRVOKEY*>(key_storage_); }

  TempDir dir_;
  ScopedEnv hklm_;
  DRVOFUNC func_{};
  DRVOPRIM prim_{};
  DRVOREC rec_{};
  uint64_t key_storage_[4] = {};    // a DRVOKEY with room for no key
  DRVOFILE file_{};
  FakeEngineLog log_{};
  SortContextPublished context_{};  // stands for the engine's request context
};

// ---- drvoopen: the way in ----------------------------------------------------

TEST_F(StubTest, ClassicWordRunsKzr5initWithTheCallersSevenArguments) {
  use_engine(DVX_TEST_ENGINE_FULL);
  ASSERT_EQ(open(0x1160ABCD), 0);  // low 16 bits are ignored, and passed on as given

  EXPECT_EQ(log_.init_calls, 1);
  EXPECT_EQ(log_.ex_init_calls, 0);
  EXPECT_EQ(log_.word, 0x1160ABCDu);
  EXPECT_EQ(log_.func, &func_);
  EXPECT_EQ(log_.prim, &prim_);
  EXPECT_EQ(log_.rec, &rec_);
  EXPECT_EQ(log_.key, key());
  EXPECT_EQ(log_.file, &file_);
  // The table as the initialiser found it: checked entries, term, module.
  EXPECT_EQ(log_.func_at_init.put, log_.own_chkp);
  EXPECT_EQ(log_.func_at_init.get, log_.own_chkg);
  EXPECT_EQ(log_.func_at_init.merge, log_.own_chkm);
  EXPECT_EQ(log_.func_at_init.term, log_.own_term);
  EXPECT_NE(log_.func_at_init.init, nullptr);
  EXPECT_NE(log_.func_at_init.module, nullptr);
  EXPECT_EQ(log_.func_at_init.spare1, nullptr);
  EXPECT_EQ(log_.func_at_init.spare2, nullptr);
  EXPECT_EQ(rec_.result_code, 0);
  EXPECT_TRUE(library_loaded(DVX_TEST_ENGINE_FULL));

  // No request handle: no terminator call, the engine is unloaded, result 0.
  func_.spare1 = &func_;  // all 32 slots are cleared, spares too
  EXPECT_EQ(close(0x11600000), 0);
  EXPECT_EQ(log_.term_calls, 0);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_FULL));
}

TEST_F(StubTest, ExtendedWordsLoadKzr5exInitAndOnlyTheyNeedIt) {
  use_engine(DVX_TEST_ENGINE_FULL);
  ASSERT_EQ(open(0x20100000), 0);
  EXPECT_EQ(log_.ex_init_calls, 1);
  EXPECT_EQ(log_.init_calls, 0);
  EXPECT_EQ(close(0x20100000), 0);

  // A library without kzr5ex_init serves classic words only.
  use_engine(DVX_TEST_ENGINE_NOEX);
  log_ = FakeEngineLog{};
  EXPECT_EQ(open(0x20200000), -2);
  EXPECT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_NOEX));

  rec_.result_code = 0;
  EXPECT_EQ(open(0x11600000), 0);
  EXPECT_EQ(log_.init_calls, 1);
  EXPECT_EQ(close(0x11600000), 0);
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_NOEX));
}

TEST_F(StubTest, AMissingEntryClearsEverySlotAndFreesTheLibrary) {
  // kzr5term is resolved last: init and the checked entries were filled
  // before it turned out missing.
  use_engine(DVX_TEST_ENGINE_NOTERM);
  EXPECT_EQ(open(0x11600000), -2);
  EXPECT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
  EXPECT_EQ(log_.init_calls, 0);
  EXPECT_TRUE(table_is_empty(func_));  // module slot too: no handle to free twice
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_NOTERM));

  // Nothing loaded and no request: drvoclse has nothing to close.
  EXPECT_EQ(close(0x11600000), -1);
  EXPECT_EQ(rec_.result_code, DRVO_RC_NOTHING_TO_CLOSE);
}

TEST_F(StubTest, RefusedWordsAndMissingRecordsStartNothing) {
  use_engine(DVX_TEST_ENGINE_FULL);
  for (uint32_t word : {0x11700000u, 0x1170FFFFu, 0u, 0x30000000u}) {
    SCOPED_TRACE(word);
    rec_.result_code = 0;
    EXPECT_EQ(open(word), -2);
    EXPECT_EQ(rec_.result_code, DRVO_RC_WORD_REFUSED);
    EXPECT_TRUE(table_is_empty(func_));
  }
  EXPECT_EQ(log_.init_calls + log_.ex_init_calls, 0);
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_FULL));

  // A missing DRVOFUNC, DRVOPRIM or DRVOREC: -2 and nothing written.
  rec_.result_code = 77;
  EXPECT_EQ(drvoopen(0x11600000, nullptr, &prim_, &rec_, nullptr, nullptr, &log_), -2);
  EXPECT_EQ(drvoopen(0x11600000, &func_, nullptr, &rec_, nullptr, nullptr, &log_), -2);
  EXPECT_EQ(drvoopen(0x11600000, &func_, &prim_, nullptr, nullptr, nullptr, &log_), -2);
  EXPECT_EQ(rec_.result_code, 77);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_EQ(log_.init_calls, 0);
}

TEST_F(StubTest, InitialiserResultsPassThroughAsZeroOneOrMinusOne) {
  use_engine(DVX_TEST_ENGINE_FULL);
  struct Case {
    int32_t init_result;
    int32_t open_result;
  } cases[] = {{0, 0}, {1, 1}, {-1, -1}, {-2, -1}, {2, -1}, {115, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init_result);
    log_ = FakeEngineLog{};
    log_.init_result = c.init_result;
    EXPECT_EQ(open(0x11600000), c.open_result);
    EXPECT_EQ(log_.init_calls, 1);
    EXPECT_EQ(close(0x11600000), 0);
  }
}

// ---- where the engine comes from --------------------------------------------

TEST_F(StubTest, DllNameThatCannotBeUsedGivesResultCode2) {
  const std::string engine = copy_engine(DVX_TEST_ENGINE_FULL, dir_.file("prod/dvxsort.so"));
  struct Case {
    const char* what;
    std::string store;  // whole store text; "" means no store file at all
  } cases[] = {
      {"no store", ""},
      {"no key", "[SOFTWARE\\Talvera\\Other]\nDLL_Name=sz:" + engine + "\n"},
      {"no value", "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n"},
      {"empty value", "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:\n"},
      {"a number", "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=dword:7\n"},
      {"no such file", "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:" + dir_.file("none.so") + "\n"},
      {"not a library", "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:" + store_path() + "\n"},
      {"relative product folder without the library",
       "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:dvxsort.dll\nProduct_Directory=sz:none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(store_path(), ec);
    if (!c.store.empty()) testenv::write_file(store_path(), c.store);
    rec_.result_code = 0;
    EXPECT_EQ(open(0x11600000), -2);
    EXPECT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
    EXPECT_TRUE(table_is_empty(func_));
    EXPECT_EQ(log_.init_calls, 0);
  }
}

// A path of exactly `length` characters ending in /<file>, made of folders
// under base.
std::string path_of_length(const std::string& base, size_t length, const std::string& file) {
  std::string path = base;
  while (path.size() + 1 + file.size() < length) {
    size_t room = length - path.size() - 1 - file.size() - 1;  // one more '/'
    size_t n = std::min<size_t>(room, 200);
    if (room - n == 1) --n;  // never leave room for an empty folder name
    path += "/" + std::string(n, 'd');
  }
  return path + "/" + file;
}

TEST_F(StubTest, DllNameOf259CharactersLoadsAnd260DoNot) {
  std::string fits = path_of_length(dir_.path(), 259, "engine.so");
  std::string too_long = path_of_length(dir_.path(), 260, "engine.so");
  ASSERT_EQ(fits.size(), 259u);
  ASSERT_EQ(too_long.size(), 260u);
  copy_engine(DVX_TEST_ENGINE_FULL, fits);
  copy_engine(DVX_TEST_ENGINE_FULL, too_long);

  use_engine(fits);
  EXPECT_EQ(open(0x11600000), 0);
  EXPECT_EQ(close(0x11600000), 0);

  use_engine(too_long);  // the file exists; the value does not fit 260 bytes
  EXPECT_EQ(open(0x11600000), -2);
  EXPECT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
}

TEST_F(StubTest, BareNamesComeFromTheProductFolderOrBesideTheStub) {
  const std::string prod = dir_.file("prod");
  copy_engine(DVX_TEST_ENGINE_FULL, prod + "/dvxsort.so");
  copy_engine(DVX_TEST_ENGINE_FULL, prod + "/sub/dvxsort.so");  // must not be taken
  copy_engine(DVX_TEST_ENGINE_FULL, dir_.file("sub/dvxsort.so"));
  std::string backslashed = prod;
  for (char& c : backslashed) c = c == '/' ? '\\' : c;

  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;  // file that must be loaded
  } cases[] = {
      {"product folder", {"DLL_Name=sz:DVXSORT.DLL", "Product_Directory=sz:" + prod}, prod + "/dvxsort.so"},
      {"folder with trailing slash", {"DLL_Name=sz:dvxsort", "Product_Directory=sz:" + prod + "/"},
       prod + "/dvxsort.so"},
      {"backslashes", {"DLL_Name=sz:dvxsort.dll", "Product_Directory=sz:" + backslashed},
       prod + "/dvxsort.so"},
      // Relative paths are taken from the folder of the store file (dir_),
      // as an installed tree writes them; never from the product folder.
      {"relative name with a folder", {"DLL_Name=sz:sub\\dvxsort.dll", "Product_Directory=sz:" + prod},
       dir_.file("sub/dvxsort.so")},
      {"relative product folder", {"DLL_Name=sz:dvxsort.dll", "Product_Directory=sz:prod"}, prod + "/dvxsort.so"},
      {"relative path with ..", {"DLL_Name=sz:./prod/../sub/dvxsort.so", "Product_Directory=sz:prod"},
       dir_.file("sub/dvxsort.so")},
      // No product folder: beside the module that holds the stub (the test
      // program here), where the build put this stand-in.
      {"beside the stub", {"DLL_Name=sz:DVXTEST_ENGINE_BESIDE.DLL"}, DVX_TEST_ENGINE_BESIDE},
      {"empty product folder", {"DLL_Name=sz:dvxtest_engine_beside", "Product_Directory=sz:"},
       DVX_TEST_ENGINE_BESIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_product_key(c.lines);
    log_ = FakeEngineLog{};
    ASSERT_EQ(open(0x11600000), 0);
    EXPECT_EQ(log_.init_calls, 1);
    EXPECT_TRUE(library_loaded(c.expected));
    EXPECT_EQ(close(0x11600000), 0);
    EXPECT_FALSE(library_loaded(c.expected));
  }
}

TEST_F(StubTest, ALibraryInTheCurrentDirectoryIsNeverLoaded) {
  // The current directory holds the engine under every name the store
  // gives; the store's own folder (dir_) holds none of them.
  const std::string cwd = dir_.file("cwd");
  copy_engine(DVX_TEST_ENGINE_FULL, cwd + "/dvxtest_cwdonly.so");
  copy_engine(DVX_TEST_ENGINE_FULL, cwd + "/prod/dvxsort.so");
  const std::vector<std::vector<std::string>> stores = {
      {"DLL_Name=sz:dvxtest_cwdonly.dll"},
      {"DLL_Name=sz:prod/dvxsort.so"},
      {"DLL_Name=sz:dvxsort.dll", "Product_Directory=sz:prod"},
  };
  const std::string old = fs::current_path();
  fs::current_path(cwd);
  for (const std::vector<std::string>& lines : stores) {
    SCOPED_TRACE(lines[0]);
    write_product_key(lines);
    rec_.result_code = 0;
    EXPECT_EQ(open(0x11600000), -2);
    EXPECT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
  }
  fs::current_path(old);
}

// ---- drvoclse: the way out ----------------------------------------------------

TEST_F(StubTest, CloseWithARequestCallsTheTerminatorAndEmptiesTheTable) {
  use_engine(DVX_TEST_ENGINE_FULL);
  log_.handle_to_set = &context_;
  log_.term_result = 1;
  ASSERT_EQ(open(0x11600000), 0);
  ASSERT_EQ(rec_.request_handle, &context_);

  EXPECT_EQ(close(0x11600000), 1);  // the terminator's result
  EXPECT_EQ(log_.term_calls, 1);
  EXPECT_EQ(log_.term_prim, &prim_);
  EXPECT_EQ(log_.term_rec, &rec_);
  EXPECT_EQ(rec_.request_handle, nullptr);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_FULL));
}

TEST_F(StubTest, CloseReleasesARequestWhoseInitialiserFailed) {
  use_engine(DVX_TEST_ENGINE_FULL);
  log_.handle_to_set = &context_;
  log_.init_result = -1;
  log_.term_result = -1;
  ASSERT_EQ(open(0x11600000), -1);
  EXPECT_EQ(close(0x11600000), -1);
  EXPECT_EQ(log_.term_calls, 1);
  EXPECT_EQ(rec_.request_handle, nullptr);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_FULL));
}

TEST_F(StubTest, CloseRefusalsWriteTheirCodes) {
  // Missing records: -1, nothing written.
  rec_.result_code = 77;
  EXPECT_EQ(drvoclse(0x11600000, nullptr, &prim_, &rec_), -1);
  EXPECT_EQ(drvoclse(0x11600000, &func_, nullptr, &rec_), -1);
  EXPECT_EQ(drvoclse(0x11600000, &func_, &prim_, nullptr), -1);
  EXPECT_EQ(rec_.result_code, 77);

  // A refused word, even with a request open.
  use_engine(DVX_TEST_ENGINE_FULL);
  log_.handle_to_set = &context_;
  ASSERT_EQ(open(0x11600000), 0);
  EXPECT_EQ(close(0x11700000), -1);
  EXPECT_EQ(rec_.result_code, DRVO_RC_WORD_REFUSED);
  EXPECT_EQ(log_.term_calls, 0);
  EXPECT_EQ(rec_.request_handle, &context_);
  EXPECT_EQ(close(0x11600000), 0);

  // After a load that failed there is neither a request nor an engine.
  use_engine(dir_.file("none.so"));
  ASSERT_EQ(open(0x11600000), -2);
  ASSERT_EQ(rec_.result_code, DRVO_RC_NO_ENGINE);
  EXPECT_EQ(close(0x11600000), -1);
  EXPECT_EQ(rec_.result_code, DRVO_RC_NOTHING_TO_CLOSE);
}

// Loader calls whose free always fails.
int g_close_calls = 0;
int failing_close(void*) {
  ++g_close_calls;
  return -1;
}

TEST_F(StubTest, AFailedUnloadGivesCode3AndLeavesTheTable) {
  use_engine(DVX_TEST_ENGINE_FULL);
  log_.handle_to_set = &context_;
  ASSERT_EQ(open(0x11600000), 0);

  const StubLoaderOps failing = {stub_loader_ops()->open, stub_loader_ops()->symbol, failing_close};
  const StubLoaderOps* old = stub_loader_install(&failing);
  const DRVOFUNC before = func_;
  int32_t result = close(0x11600000);
  stub_loader_install(old);

  EXPECT_EQ(result, -1);
  EXPECT_EQ(rec_.result_code, DRVO_RC_UNLOAD_FAILED);
  EXPECT_EQ(g_close_calls, 1);
  EXPECT_EQ(log_.term_calls, 1);               // the request was ended first
  EXPECT_EQ(rec_.request_handle, nullptr);
  EXPECT_EQ(std::memcmp(&func_, &before, sizeof func_), 0);  // table left as it was

  // drvodelt with a working free then releases it.
  EXPECT_EQ(drvodelt(0, &func_), 0);
  EXPECT_TRUE(table_is_empty(func_));
  EXPECT_FALSE(library_loaded(DVX_TEST_ENGINE_FULL));
}

TEST(StubDelete, EmptyTableIsClearedWithoutFreeing) {
  DRVOFUNC func{};
  func.spare2 = &func;
  EXPECT_EQ(drvodelt(0xFFFFFFFF, &func), 0);  // the word is not examined
  EXPECT_TRUE(table_is_empty(func));
}

// ---- the engine library's copy of the stub ------------------------------------

TEST(StubExport, AModuleBuiltFromTheStubObjectsExportsOpenAndClose) {
  void* module = dlopen(DVX_TEST_STUB_EXPORT, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto open = reinterpret_cast<decltype(&drvoopen)>(dlsym(module, "drvoopen"));
  auto close = reinterpret_cast<decltype(&drvoclse)>(dlsym(module, "drvoclse"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_NE(reinterpret_cast<void*>(open), reinterpret_cast<void*>(&drvoopen));

  // It is the stub: a refused word comes back as such.
  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  EXPECT_EQ(open(0x11700000, &func, &prim, &rec, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(rec.result_code, DRVO_RC_WORD_REFUSED);
  dlclose(module);
}

}  // namespace
}  // namespace test_stub
