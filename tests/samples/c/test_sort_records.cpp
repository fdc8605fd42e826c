// The C sample as a user's program: built against the load stub library
// libdravonix.so, it sorts the lines it puts and prints what it gets,
// finding the machine store through the library when it has none of its
// own; without a loadable engine it explains result code 2 itself (the
// stub prints nothing). And the library a user links: exactly the two
// entry points of the interface exported, and its SONAME.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/testenv.h"

namespace test_sort_records {
namespace {

constexpr char kSample[] = "dvx_sample_sort_records";

TEST(CSample, SortsThePutRecordsThroughTheStoreTheStubLibraryFinds) {
  e2e::Workspace ws;
  testenv::ScopedEnv no_store("DRAVONIX_HKLM", nullptr);
  e2e::RunResult r = ws.run(kSample, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "apple 7\nkiwi  7\nfig   5\npear  3\n");
  EXPECT_EQ(r.err, "");
}

TEST(CSample, ExplainsAnEngineThatCannotBeLoaded) {
  e2e::Workspace ws;
  const std::vector<std::string> stores = {
      "",  // no store file at all
      "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n",
      "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:lib/dvxsort.so\n",
  };
  for (const std::string& store : stores) {
    SCOPED_TRACE(store);
    if (!store.empty()) ws.write("registry.ini", store);
    testenv::ScopedEnv hklm("DRAVONIX_HKLM", ws.path(store.empty() ? "none.ini" : "registry.ini").c_str());
    e2e::RunResult r = ws.run(kSample, {});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    // The sample's own line only: the stub reports through its results.
    EXPECT_EQ(r.err,
              "sort_records: the engine could not be loaded: no machine store names a loadable engine "
              "(etc/dravonix/registry.ini of the installation, or DRAVONIX_HKLM)\n");
  }
}

// The names of the defined dynamic symbols of an ELF file (version
// definitions left out) and its DT_SONAME.
struct DynamicView {
  std::vector<std::string> defined;
  std::string soname;
};

DynamicView read_dynamic(const std::string& bytes) {
  DynamicView view;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return view;
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return view;
  auto section = [&](size_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, bytes.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
    return sh;
  };
  auto text_at = [&](const Elf64_Shdr& strings, size_t offset) {
    return std::string(bytes.data() + strings.sh_offset + offset);
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = section(i);
    const Elf64_Shdr strings = section(sh.sh_link);
    if (sh.sh_type == SHT_DYNSYM) {
      for (size_t k = 1; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
        Elf64_Sym sym;
        std::memcpy(&sym, bytes.data() + sh.sh_offset + k * sizeof sym, sizeof sym);
        if (sym.st_shndx == SHN_UNDEF || sym.st_shndx == SHN_ABS) continue;
        view.defined.push_back(text_at(strings, sym.st_name));
      }
    } else if (sh.sh_type == SHT_DYNAMIC) {
      for (size_t k = 0; k < sh.sh_size / sizeof(Elf64_Dyn); ++k) {
        Elf64_Dyn dyn;
        std::memcpy(&dyn, bytes.data() + sh.sh_offset + k * sizeof dyn, sizeof dyn);
        if (dyn.d_tag == DT_SONAME) view.soname = text_at(strings, dyn.d_un.d_val);
      }
    }
  }
  std::sort(view.defined.begin(), view.defined.end());
  return view;
}

TEST(StubLibrary, ExportsOnlyTheInterfaceEntryPointsUnderItsSoname) {
  const DynamicView view = read_dynamic(testenv::read_file(DVX_STUB_LIBRARY));
  EXPECT_EQ(view.defined, (std::vector<std::string>{"drvoclse", "drvoopen"}));
  EXPECT_EQ(view.soname, "libdravonix.so.1");
}

}  // namespace
}  // namespace test_sort_records
