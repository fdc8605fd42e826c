// The sort control's engine edition, dvxdrvo.so, loaded by its own load
// stub: what it exports, what it loads when the machine store names no
// engine, and its fallback to the edition's plug-in copies, which are
// looked for beside the edition only.
//
// Each case lays out an installation folder of its own: a copy of the
// edition, the plug-ins it should find there, and a machine store.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>

#include "common/capture_fd.h"
#include "dravonix/drvo.h"
#include "support/testenv.h"

namespace test_ocx_edition {
namespace {

namespace fs = std::filesystem;

class Installation {
 public:
  // files: the build's libraries to copy, each as (build name, name there).
  Installation(std::initializer_list<std::pair<const char*, const char*>> files, bool name_engine = false) {
    for (const auto& [from, to] : files)
      fs::copy_file(std::string(DVX_TEST_LIB_DIR) + "/" + from, dir_.file(to));
    std::string store = "[SOFTWARE\\Talvera\\Dravomat]\nProduct_Directory=sz:" + dir_.path() + "\nVer=sz:TESTVER\n";
    if (name_engine) store += "DLL_Name=sz:dvxdrvo.dll\n";
    testenv::write_file(dir_.file("hklm.ini"), store);
    env_.emplace_back("DRAVONIX_HKLM", dir_.file("hklm.ini").c_str());
    env_.emplace_back("DRAVONIX_HKCU", dir_.file("hkcu.ini").c_str());
    env_.emplace_back("LC_ALL", "C");
    env_.emplace_back("TEMP", dir_.path().c_str());
    testenv::write_file(dir_.file("in.txt"), "pear\napple\nfig\n");
  }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  testenv::TempDir dir_;
  std::list<testenv::ScopedEnv> env_;
};

struct Outcome {
  int32_t opened = 0;
  int32_t result = 0;
  std::string printed;
};

// A whole-line sort of in.txt into out.txt under the given interface word.
Outcome sort_lines(const Installation& inst, uint32_t word = DRVO_WORD_1160) {
  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};
  prim.function = 's';
  prim.fieldmode = 244;
  prim.linedlmt = 1;
  prim.reclen = 100;
  const std::string in = inst.file("in.txt");
  const std::string out = inst.file("out.txt");
  alignas(NameList) unsigned char block[sizeof(NameList) + sizeof(const char*)] = {};
  auto* inputs = reinterpret_cast<NameList*>(block);
  inputs->count = 1;
  inputs->names[0] = in.c_str();
  file.input_list = inputs;
  file.output_name = out.c_str();

  Outcome run;
  testenv::CaptureFd err(2);
  run.opened = drvoopen(word, &func, &prim, &rec, nullptr, &file, &opt);
  run.result = rec.result_code;
  if (run.opened != -2) drvoclse(word, &func, &prim, &rec);
  run.printed = err.text();
  return run;
}

TEST(OcxEdition, NoEngineNamedLoadsTheEditionItself) {
  Installation inst({{"dvxdrvo.so", "dvxdrvo.so"}, {"dvxntfs.so", "dvxntfs.so"}});
  Outcome run = sort_lines(inst);
  ASSERT_EQ(run.opened, 0) << run.printed;
  EXPECT_EQ(testenv::read_file(inst.file("out.txt")), "apple\nfig\npear\n");
}

TEST(OcxEdition, ANativeRequestFallsBackToTheCopyBesideTheEdition) {
  Installation inst({{"dvxdrvo.so", "dvxdrvo.so"}, {"dvxntfs.so", "dvxocxfa01.so"}}, /*name_engine=*/true);
  Outcome run = sort_lines(inst);
  ASSERT_EQ(run.opened, 0) << run.printed;
  EXPECT_EQ(testenv::read_file(inst.file("out.txt")), "apple\nfig\npear\n");
}

TEST(OcxEdition, WithNeitherPluginTheMessageNamesTheCopyTried) {
  Installation inst({{"dvxdrvo.so", "dvxdrvo.so"}});
  Outcome run = sort_lines(inst);
  EXPECT_EQ(run.opened, -1);
  EXPECT_EQ(run.result, 65);
  EXPECT_NE(run.printed.find("Error occurred in file system(dvxocxfa01.so)."), std::string::npos) << run.printed;
  EXPECT_FALSE(fs::exists(inst.file("out.txt")));
}

TEST(OcxEdition, AnExtendedWordFindsNoInitialiser) {
  Installation inst({{"dvxdrvo.so", "dvxdrvo.so"}, {"dvxntfs.so", "dvxntfs.so"}});
  Outcome run = sort_lines(inst, 0x20100000);
  EXPECT_EQ(run.opened, -2);
  EXPECT_EQ(run.result, DRVO_RC_NO_ENGINE);
}

}  // namespace
}  // namespace test_ocx_edition
