// The include-layer check: units of paths, the table of arrows and floors
// (the front end's included), and scans of small trees: an upward arrow
// among allowed ones, in either include form; circles inside the front end;
// permissions no include uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "layers/include_layers.h"
#include "support/testenv.h"

namespace test_include_layers {
namespace {

using include_layers::arrow_allowed;
using include_layers::find_bad_arrows;
using include_layers::layer_unit;

TEST(IncludeLayers, UnitOfAPath) {
  const struct {
    const char* path;
    // Expected unit; "" stands for a path without one. The two unlisted folders get there by
    // different ways: "gui/newconcern" matches no row at all, while "engine/core/newfloor" first
    // matches "engine/core" and is then emptied because engine/core is in kBuiltOfFloors.
    const char* unit;
  } cases[] = {
      {"platform/fileio.h", "platform"},
      {"include/dravonix/drvo.h", "include"},
      {"engine/context/sort_context.h", "engine/context"},
      {"engine/api/run/request_run.cpp", "engine/api/run"},
      {"engine/api/stub/stub_load.h", "engine/api/stub"},
      {"engine/api/loose.cpp", ""},  // the engine's entries live in their floors' folders
      {"engine/core/sort_control.cpp", "engine/core"},  // the core's top
      {"engine/core/storage/storage_prep.h", "engine/core/storage"},
      {"engine/core/merge/merge_phase.cpp", "engine/core/merge"},
      {"engine/core/newfloor/plan.cpp", ""},  // a folder of the core without a row
      {"plugins/native/ntfs_load.cpp", "plugins/native"},
      {"plugins/cobol/sub/part.h", "plugins/cobol"},
      {"commands/shared/exit_policy.h", "commands/shared"},
      {"gui/services/options.h", "gui/services"},
      {"gui/app/main.cpp", "gui/app"},
      {"gui/qt/main_window.cpp", "gui/qt"},
      {"gui/newconcern/rules.h", ""},  // a folder of the front end without a row
      {"tools/dravoopt/main.cpp", "tools"},
      {"plugins/loose.h", ""},       // no plug-in folder
      {"engineering/x.h", ""},       // a prefix of a name is not a folder
      {"bench/sort_bench.cpp", ""},  // not a checked folder
  };
  // The path is streamed into the message because the loop runs on after a mismatch, and the
  // values alone would not tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(layer_unit(c.path), c.unit) << c.path;
}

// Asks arrow_allowed about pairs of units, without any tree. A false here has one of two causes:
// the arrow points up or along a row, or it points down but kAllowed does not list it.
// "gui/select" to "commands/shared" is of the second kind, so being on a lower floor is not enough
// to be allowed.
TEST(IncludeLayers, OnlyDownwardArrowsAreAllowed) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"engine/core", "engine/context", true},
      {"engine/core/input", "engine/keys", true},
      {"engine/core", "engine/records", true},
      {"engine/core", "engine/api/run", false},
      {"engine/records", "engine/keys", true},
      {"engine/records", "engine/core", false},
      {"engine/keys", "engine/records", false},
      {"engine/context", "engine/keys", false},
      {"engine/context", "common", true},
      {"engine/api/run", "engine/core", true},
      {"engine/api/stub", "engine/api/setup", false},
      {"engine/api/stub", "platform", true},
      // Inside the engine's entries: the extended set-up over the classic
      // one, both over the request's run, the run over the shared set-up.
      {"engine/api/extended", "engine/api/classic", true},
      {"engine/api/classic", "engine/api/extended", false},
      {"engine/api/classic", "engine/api/run", true},
      {"engine/api/run", "engine/api/classic", false},
      {"engine/api/run", "engine/api/setup", true},
      {"engine/api/setup", "engine/api/run", false},
      {"engine/api/passing", "engine/api/run", false},
      {"engine/api/classic", "engine/api/stub", true},
      {"common", "platform", true},
      {"common", "engine/context", false},
      {"platform", "common", false},
      {"include", "common", false},
      {"commands/dravo", "commands/shared", true},
      {"commands/dravoex", "commands/dravo", false},
      {"commands/shared", "commands/dravo", false},
      {"commands/dravo", "engine/api/stub", false},  // they reach the engine through commands/shared
      {"commands/dravo", "engine/api/run", false},
      {"plugins/cobol", "common", true},
      {"plugins/native", "plugins/kanji", false},
      {"plugins/native", "engine/context", false},
      {"gui/run", "engine/api/stub", true},
      {"gui/run", "engine/core", false},
      {"gui/select", "common", true},            // the constant encoders
      {"gui/select", "commands/shared", false},  // the front end never reaches into the commands
      {"gui/sum", "commands/shared", false},
      {"gui/select", "commands/dravo", false},
      // Inside the front end: the Qt layer over the concerns, the concerns
      // in rows over the base.
      {"gui/app", "gui/qt", true},
      {"gui/qt", "gui/app", false},
      {"gui/qt", "gui/param", true},
      {"gui/param", "gui/qt", false},
      {"gui/param", "gui/shell", true},
      {"gui/shell", "gui/param", false},
      {"gui/shell", "gui/profile", true},
      {"gui/profile", "gui/shell", false},
      {"gui/shell", "gui/storage", true},
      {"gui/storage", "gui/shell", false},
      {"gui/profile", "gui/record", false},
      {"gui/record", "gui/profile", true},
      {"gui/recon", "gui/sum", false},   // one row
      {"gui/profile", "gui/ids", true},
      {"gui/ids", "gui/profile", false},
      {"gui/edits", "gui/services", true},
      {"gui/services", "gui/edits", false},
      {"engine/core", "engine/core", true},
      // Inside the core: the top over the phases, the phases in floors
      // over the plug-in calls, the memory plan and the helpers.
      {"engine/core", "engine/core/merge", true},
      {"engine/core/merge", "engine/core", false},
      {"engine/core/merge", "engine/core/output", true},
      {"engine/core/output", "engine/core/merge", false},
      {"engine/core/output", "engine/core/workfiles", true},
      {"engine/core/workfiles", "engine/core/output", false},
      {"engine/core/rungen", "engine/core/input", true},
      {"engine/core/input", "engine/core/rungen", false},
      {"engine/core/input", "engine/core/workfiles", false},  // one row
      {"engine/core/workfiles", "engine/core/input", false},
      {"engine/core/rungen", "engine/core/merge", false},
      {"engine/core/copy", "engine/core/presorted", false},
      {"engine/core/input", "engine/core/plugin_io", true},
      {"engine/core/plugin_io", "engine/core/input", false},
      {"engine/core/storage", "engine/core/helpers", true},
      {"engine/core/helpers", "engine/core/storage", false},
      {"", "platform", false},  // a folder without a row
      // The viewer, the option tool and the samples need nothing of the suite.
      {"viewer", "platform", true},
      {"viewer", "engine/api/stub", false},
      {"viewer", "common", false},
      {"tools", "engine/api/stub", false},
      {"tools", "include", false},
      {"samples", "include", true},
      {"samples", "engine/api/stub", false},
      {"engine/activex", "engine/core", false},
  };
  for (const auto& c : cases) EXPECT_EQ(arrow_allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

// Runs the whole path of the scan on a small tree: collect the sources, find the unit of each,
// resolve its includes, judge the arrows. Most of the files exist only as targets, because an
// include that resolves to no file yields no arrow and could not be reported.
TEST(IncludeLayers, TreeScanReportsTheUpwardArrowAndTheUnlistedFolder) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  testenv::write_tree_file(root / "engine/api/run/setup.h", "#pragma once\n");
  // An allowed arrow, engine/context to common, which must add nothing to the findings counted
  // below.
  testenv::write_tree_file(root / "engine/context/model.h", "#pragma once\n#include \"common/pool.h\"\n");
  testenv::write_tree_file(root / "common/pool.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/core/near.h", "#pragma once\n");
  // Six lines, one finding. The commented-out include is dropped because its first character after
  // the blanks is not "#", and near.h resolves beside the file to the same unit, which a unit may
  // always include.
  testenv::write_tree_file(root / "engine/core/sort.cpp",
             "#include \"engine/context/model.h\"\n"
             "#include \"engine/api/run/setup.h\"\n"      // line 2: up from core
             "// #include \"engine/api/run/setup.h\"\n"   // a comment, not an include
             "#include <vector>\n"
             "#include \"generated_by_build.h\"\n"    // found nowhere: not judged
             "  #  include \"near.h\"\n");            // beside the file
  // Placed below include/ so that "dravonix/plug.h" in the plug-in is found neither beside the
  // including file nor from the root, but in the last base tried, root/include.
  testenv::write_tree_file(root / "include/dravonix/plug.h", "#pragma once\n");
  testenv::write_tree_file(root / "plugins/native/read.cpp", "#include \"dravonix/plug.h\"\n#include \"engine/core/near.h\"\n");
  testenv::write_tree_file(root / "plugins/loose.h", "#pragma once\n");
  // This arrow would be refused in a checked folder. bench is not among kCheckedRoots, so the file
  // is not even collected.
  testenv::write_tree_file(root / "bench/anything.cpp", "#include \"engine/api/run/setup.h\"\n");  // not checked

  // Findings come in path order, and by line within one file, so the indexes below are fixed:
  // engine/core/sort.cpp, then plugins/loose.h, then plugins/native/read.cpp.
  const auto bad = find_bad_arrows(root);
  // An assertion that ends the test, since the lines below index into the vector and a shorter one
  // would be read past its end.
  ASSERT_EQ(bad.size(), 3u);
  EXPECT_EQ(bad[0].arrow.from, "engine/core/sort.cpp");
  EXPECT_EQ(bad[0].arrow.line, 2);
  EXPECT_EQ(bad[0].arrow.to, "engine/api/run/setup.h");
  EXPECT_EQ(bad[0].reason, "engine/core -> engine/api/run is not an allowed arrow");
  EXPECT_EQ(bad[1].arrow.from, "plugins/loose.h");
  EXPECT_EQ(bad[2].arrow.from, "plugins/native/read.cpp");
  EXPECT_EQ(bad[2].arrow.line, 2);
  EXPECT_EQ(bad[2].reason, "plugins/native -> engine/core is not an allowed arrow");
}

// An include from one floor of the core to a higher one, or along a row,
// fails with its file and line; so does a folder of the core that has no
// row, whose files would otherwise count as the core's top.
TEST(IncludeLayers, TreeScanRefusesAnUpwardArrowBetweenCoreFloors) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  // Also the target of the upward includes below. Without this file on disk they would resolve to
  // nothing and the scan would report no arrow for them.
  testenv::write_tree_file(root / "engine/core/sort_control.h", "#pragma once\n");
  // The first include stays in the unit engine/core and the second goes down from the core's top
  // to a phase, so this file must give no finding.
  testenv::write_tree_file(root / "engine/core/sort_control.cpp",
                           "#include \"engine/core/sort_control.h\"\n#include \"engine/core/merge/merge_phase.h\"\n");
  testenv::write_tree_file(root / "engine/core/merge/merge_phase.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/core/merge/merge_phase.cpp",
                           "#include \"engine/core/merge/merge_phase.h\"\n"
                           "#include \"engine/core/output/output_movers.h\"\n");  // down: allowed
  testenv::write_tree_file(root / "engine/core/output/output_movers.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/core/output/output_write.cpp",
                           "#include \"engine/core/output/output_movers.h\"\n"
                           "#include <vector>\n"
                           "#include \"engine/core/sort_control.h\"\n");  // line 3: up to the top
  // The storage row lies below the merge row in kFloors, so kAllowed has no such pair for
  // engine/core/storage.
  testenv::write_tree_file(root / "engine/core/storage/storage_prep.cpp",
                           "#include \"engine/core/merge/merge_phase.h\"\n");  // line 1: up
  testenv::write_tree_file(root / "engine/core/workfiles/work_blocks.h", "#pragma once\n");
  // The quoted name is joined to engine/core/input and normalised to
  // engine/core/workfiles/work_blocks.h before its unit is taken, so a relative spelling does not
  // hide the folder it reaches.
  testenv::write_tree_file(root / "engine/core/input/put_record.cpp",
                           "#include \"../workfiles/work_blocks.h\"\n");  // along the row
  // Gives one finding, not two: the scan goes on to the next file once a folder has no row, so the
  // include in this one is not judged.
  testenv::write_tree_file(root / "engine/core/newfloor/plan.cpp", "#include \"engine/core/sort_control.h\"\n");

  const auto bad = find_bad_arrows(root);
  std::vector<std::string> found;
  // Joined into one string per finding, so that a single comparison covers the file, line, reason,
  // order and number of findings.
  for (const auto& b : bad) found.push_back(b.arrow.from + ":" + std::to_string(b.arrow.line) + ": " + b.reason);
  const std::vector<std::string> expected = {
      "engine/core/input/put_record.cpp:1: engine/core/input -> engine/core/workfiles is not an allowed arrow",
      "engine/core/newfloor/plan.cpp:0: the folder of engine/core/newfloor/plan.cpp has no row in the layer table",
      "engine/core/output/output_write.cpp:3: engine/core/output -> engine/core is not an allowed arrow",
      "engine/core/storage/storage_prep.cpp:1: engine/core/storage -> engine/core/merge is not an allowed arrow",
  };
  EXPECT_EQ(found, expected);
}

TEST(IncludeLayers, TheTableItselfOnlyPointsDown) {
  using include_layers::table_floor;
  // The floors, bottom first; each name stands strictly above the one before.
  const char* const floors[] = {"platform",          "include",           "common",
                                "engine/context",    "engine/keys",       "engine/records",
                                "engine/core",       "engine/api/stub",   "engine/api/setup",
                                "engine/api/passing", "engine/api/run",   "engine/api/classic",
                                "engine/api/extended", "engine/activex",  "commands/shared",
                                "commands/dravo"};
  // Comparing neighbours is enough, as a strict order carries over along the list. A name that has
  // dropped out of kFloors gives -1 and fails against the one before it.
  for (size_t i = 1; i < std::size(floors); ++i) {
    EXPECT_LT(table_floor(floors[i - 1]), table_floor(floors[i])) << floors[i - 1] << " below " << floors[i];
  }
  // Neither command has a row of its own in kAllowed, so both take the floor of the family.
  EXPECT_EQ(table_floor("commands/dravo"), table_floor("commands/dravoex"));
  EXPECT_EQ(table_floor("bench"), -1);
  EXPECT_EQ(include_layers::upward_table_arrows(), std::vector<std::string>{});
}

// The list takes one or two names from each stretch of the front end, between a command below it
// and the viewer above it. Inserting a row in kFloors shifts the numbers but keeps this test
// passing, since it compares floors and states no values.
TEST(IncludeLayers, TheFrontEndStandsInFloors) {
  using include_layers::table_floor;
  const char* const floors[] = {"commands/dravo", "gui/text",    "gui/services", "gui/ids",   "gui/profile",
                                "gui/record",     "gui/select",  "gui/storage",  "gui/shell", "gui/param",
                                "gui/qt",         "gui/app",     "viewer"};
  for (size_t i = 1; i < std::size(floors); ++i) {
    EXPECT_LT(table_floor(floors[i - 1]), table_floor(floors[i])) << floors[i - 1] << " below " << floors[i];
  }
  // Units of one row share a floor, so a pair between them added to kAllowed would show up in
  // upward_table_arrows. Moving one of them to another row breaks these equalities.
  EXPECT_EQ(table_floor("gui/text"), table_floor("gui/workarea"));
  EXPECT_EQ(table_floor("gui/ids"), table_floor("gui/edits"));
  EXPECT_EQ(table_floor("gui/profile"), table_floor("gui/keys"));
  EXPECT_EQ(table_floor("gui/storage"), table_floor("gui/run"));
  EXPECT_EQ(table_floor("gui"), -1);
}

// table_floor matches whole names, not prefixes, so "engine/core" gets the floor of its own row,
// 26, although the rows of its subfolders come earlier, from the helpers at 12 to presorted at 24.
TEST(IncludeLayers, TheCoreStandsInFloors) {
  using include_layers::table_floor;
  const char* const floors[] = {"engine/records",      "engine/core/helpers", "engine/core/storage",
                                "engine/core/plugin_io", "engine/core/input",   "engine/core/output",
                                "engine/core/rungen",  "engine/core/presorted", "engine/core",
                                "engine/api/stub"};
  for (size_t i = 1; i < std::size(floors); ++i) {
    EXPECT_LT(table_floor(floors[i - 1]), table_floor(floors[i])) << floors[i - 1] << " below " << floors[i];
  }
  // The list above holds one unit of each two-unit row; these lines tie the other unit to the same
  // floor.
  EXPECT_EQ(table_floor("engine/core/input"), table_floor("engine/core/workfiles"));
  EXPECT_EQ(table_floor("engine/core/rungen"), table_floor("engine/core/merge"));
  EXPECT_EQ(table_floor("engine/core/presorted"), table_floor("engine/core/copy"));
}

// A circle inside the front end fails whichever way it runs: one of its
// arrows points up or along a row.
TEST(IncludeLayers, CirclesInsideTheFrontEndFail) {
  // The circles are between folders, not files: in the first case main_shell.cpp reaches
  // profile.h, which reaches main_menu.h, and no file comes round to itself. The check does not
  // search for circles. It judges each arrow alone, and the closing one is missing from the table.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path, text
    // Only the refused arrows. The three-step circle of storage, select and preview gives one
    // reason, because its first two arrows point down and are listed; two units of one row give
    // two, as neither may include the other.
    std::vector<std::string> reasons;                        // in path order
  } cases[] = {
      {"shell and profile",
       {{"gui/shell/main_shell.cpp", "#include \"gui/profile/profile.h\"\n"},
        {"gui/shell/main_menu.h", "#pragma once\n"},
        {"gui/profile/profile.h", "#pragma once\n#include \"gui/shell/main_menu.h\"\n"}},
       {"gui/profile -> gui/shell is not an allowed arrow"}},
      {"param and shell, back by an angle include",
       {{"gui/param/param_presenter.cpp", "#include \"gui/shell/shell_state.h\"\n"},
        {"gui/param/param_ids.h", "#pragma once\n"},
        {"gui/shell/shell_state.h", "#pragma once\n#include <gui/param/param_ids.h>\n"}},
       {"gui/shell -> gui/param is not an allowed arrow"}},
      {"storage, select, preview and back",
       {{"gui/storage/load.cpp", "#include \"gui/select/load.h\"\n"},
        {"gui/storage/loaders.h", "#pragma once\n"},
        {"gui/select/load.h", "#pragma once\n#include \"gui/preview/pick.h\"\n"},
        {"gui/preview/pick.h", "#pragma once\n#include \"gui/storage/loaders.h\"\n"}},
       {"gui/preview -> gui/storage is not an allowed arrow"}},
      {"two concerns of one row",
       {{"gui/recon/recon.h", "#pragma once\n#include \"gui/sum/sum.h\"\n"},
        {"gui/sum/sum.h", "#pragma once\n#include \"gui/recon/recon.h\"\n"}},
       {"gui/recon -> gui/sum is not an allowed arrow", "gui/sum -> gui/recon is not an allowed arrow"}},
      {"the base reaching up, a concern reaching the Qt layer",
       {{"gui/ids/main_menu.h", "#pragma once\n#include \"gui/shell/about.h\"\n"},
        {"gui/shell/about.h", "#pragma once\n#include \"gui/ids/main_menu.h\"\n"},
        {"gui/param/window.cpp", "#include \"gui/qt/param_window.h\"\n"},
        {"gui/qt/param_window.h", "#pragma once\n"}},
       {"gui/ids -> gui/shell is not an allowed arrow", "gui/param -> gui/qt is not an allowed arrow"}},
  };
  for (const auto& c : cases) {
    // Made inside the loop so that each case scans its own tree. The first case's profile.h left
    // in place would add its refused arrow to the lists of the later cases.
    testenv::TempDir dir;
    const std::filesystem::path root = dir.path();
    for (const auto& [path, text] : c.files) testenv::write_tree_file(root / path, text);
    std::vector<std::string> reasons;
    for (const auto& b : find_bad_arrows(root)) reasons.push_back(b.reason);
    EXPECT_EQ(reasons, c.reasons) << c.name;
  }
}

// Tests the two stages apart: include_arrows resolves and returns allowed and refused arrows
// alike, and find_bad_arrows then judges them.
TEST(IncludeLayers, ResolvesRelativeIncludesAgainstTheIncludingFile) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  testenv::write_tree_file(root / "engine/keys/encode.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/records/select.cpp", "#include \"../keys/encode.h\"\n#include \"../core/x.h\"\n");
  testenv::write_tree_file(root / "engine/core/x.h", "#pragma once\n");
  const auto arrows = include_layers::include_arrows(root, "engine/records/select.cpp");
  ASSERT_EQ(arrows.size(), 2u);
  // The target is given relative to the root with the ".." folded away, the form layer_unit needs
  // to match its prefixes.
  EXPECT_EQ(arrows[0].to, "engine/keys/encode.h");
  EXPECT_EQ(arrows[1].to, "engine/core/x.h");
  // The first arrow, engine/records to engine/keys, is in the table, so only the one to
  // engine/core remains.
  const auto bad = find_bad_arrows(root);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].reason, "engine/records -> engine/core is not an allowed arrow");
}

TEST(IncludeLayers, AngleIncludesThatNameTheTreeAreJudgedLikeQuotedOnes) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  testenv::write_tree_file(root / "engine/api/run/request_run.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/context/model.h", "#pragma once\n");
  // Stands beside sort.cpp on purpose: <near.h> could be found there, but an angle name is tried
  // only from the root and from root/include, where there is no such file.
  testenv::write_tree_file(root / "engine/core/near.h", "#pragma once\n");
  testenv::write_tree_file(root / "include/dravonix/drvo.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/core/sort.cpp",
             "#include <engine/context/model.h>\n"   // down: allowed
             "#include <engine/api/run/request_run.h>\n"  // line 2: up from core
             "#include <dravonix/drvo.h>\n"           // found through include/
             "#include <vector>\n"                    // a system header
             "#include <near.h>\n"                    // <...> never looks beside the file
             "#  include<engine/api/run/request_run.h>\n");  // line 6: no blank after include
  const auto arrows = include_layers::include_arrows(root, "engine/core/sort.cpp");
  // Four arrows from six include lines: <vector> and <near.h> resolve to no file. Looking beside
  // the including file would make it five.
  ASSERT_EQ(arrows.size(), 4u);
  EXPECT_EQ(arrows[0].to, "engine/context/model.h");
  EXPECT_EQ(arrows[1].to, "engine/api/run/request_run.h");
  // The target keeps the include/ part that the include line leaves out, which is what places it
  // in the unit "include".
  EXPECT_EQ(arrows[2].to, "include/dravonix/drvo.h");
  // Lines are counted whether or not they yield an arrow, so the fourth arrow still carries its
  // true line, 6.
  EXPECT_EQ(arrows[3].line, 6);

  const auto bad = find_bad_arrows(root);
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].arrow.line, 2);
  EXPECT_EQ(bad[0].reason, "engine/core -> engine/api/run is not an allowed arrow");
  EXPECT_EQ(bad[1].arrow.line, 6);
}

// unused_permissions records each used pair under the table row of the including file, then lists
// the pairs of kAllowed that were not recorded. This tree uses two pairs, so nearly the whole
// table comes back, and the test looks up single entries instead of comparing the full list.
TEST(IncludeLayers, PermissionsNoIncludeUsesAreReported) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  testenv::write_tree_file(root / "engine/context/model.h", "#pragma once\n");
  testenv::write_tree_file(root / "engine/core/sort.cpp", "#include \"engine/context/model.h\"\n");
  testenv::write_tree_file(root / "common/pool.h", "#pragma once\n");
  // One member of a family uses the family row's permission for all.
  testenv::write_tree_file(root / "plugins/native/read.cpp", "#include <common/pool.h>\n");
  const auto unused = include_layers::unused_permissions(root);
  const auto listed = [&](const std::string& pair) {
    return std::find(unused.begin(), unused.end(), pair) != unused.end();
  };
  EXPECT_FALSE(listed("engine/core -> engine/context"));
  EXPECT_TRUE(listed("engine/core -> engine/records"));
  EXPECT_TRUE(listed("engine/core -> common"));
  EXPECT_FALSE(listed("plugins/* -> common"));
  EXPECT_TRUE(listed("plugins/* -> platform"));
  // The tree has no commands folder. A row without any source file still has its pairs reported.
  EXPECT_TRUE(listed("commands/* -> commands/shared"));
}

}  // namespace
}  // namespace test_include_layers
