// The batch rules of test files: a file that keeps its code in its own
// namespace passes; code, a using-directive or an anonymous namespace at
// file scope, a missing or misnamed namespace and a macro left defined are
// reported at their lines; comments and literals that look like code are
// not; the tree scan judges test_*.cpp only, leaving out the files
// compiled alone; parameterised suites without a name generator are
// reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batches/batch_rules.h"
#include "support/testenv.h"

namespace test_batch_rules {
namespace {

using batch_rules::Fault;
using batch_rules::file_scope_faults;

// "line: reason" of each fault, for a readable comparison.
std::vector<std::string> described(const std::vector<Fault>& faults) {
  std::vector<std::string> out;
  for (const auto& f : faults) out.push_back(std::to_string(f.line) + ": " + f.reason);
  return out;
}

TEST(BatchRules, AConvertedFilePasses) {
  const std::string text = R"(// What the file tests.
#include <gtest/gtest.h>

#include "a.h"

namespace test_x {
namespace {

using namespace std::literals;
namespace fs = std::filesystem;

#define CHECK_IT(v) EXPECT_TRUE(v)

struct Row {
  int a;
};

}  // namespace

TEST(X, Y) { CHECK_IT(true); }
}  // namespace test_x

#include "b.h"

namespace test_x {
TEST(X, Z) {}
}  // namespace test_x

#undef CHECK_IT
)";
  EXPECT_TRUE(file_scope_faults(text, "test_x").empty()) << testing::PrintToString(described(file_scope_faults(text, "test_x")));
}

TEST(BatchRules, FileScopeCodeIsReportedAtItsLine) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"#include \"a.h\"\nusing namespace fault_test;\nnamespace test_x {\n}\n",
       {"2: a using-directive at file scope: it reaches every later file of a batch"}},
      {"#include \"a.h\"\nnamespace {\nint helper() { return 1; }\n}  // namespace\nnamespace test_x {}\n",
       {"2: an anonymous namespace at file scope: every file of a batch shares it"}},
      {"namespace test_x {\n}\nTEST(A, B) {\n  EXPECT_TRUE(true);\n}\nint g = 0;\n",
       {"3: code at file scope outside namespace test_x", "6: code at file scope outside namespace test_x"}},
      {"struct Row {\n  int a;\n};\nnamespace test_x {}\n", {"1: code at file scope outside namespace test_x"}},
      {"#include \"a.h\"\nnamespace {\nTEST(A, B) {}\n}\n",
       {"1: no namespace test_x: the file's code must stand in it",
        "2: an anonymous namespace at file scope: every file of a batch shares it"}},
      {"namespace test_y {\nTEST(A, B) {}\n}\n",
       {"1: namespace test_y at file scope: the file's namespace is test_x",
        "1: no namespace test_x: the file's code must stand in it"}},
      {"namespace test_x {\n#define SKIP_IF(c) if (c) GTEST_SKIP()\n#define DONE 1\n}\n#undef DONE\n",
       {"2: macro SKIP_IF is not #undef'd before the file ends: it reaches the next file of a batch"}},
      {"namespace {\n#define M 1\n}\nnamespace test_x {}\n",
       {"1: an anonymous namespace at file scope: every file of a batch shares it",
        "2: macro M is not #undef'd before the file ends: it reaches the next file of a batch"}},
      {"namespace test_x {\n#define TWICE 1\n#undef TWICE\n#define TWICE 2\n}\n",
       {"4: macro TWICE is not #undef'd before the file ends: it reaches the next file of a batch"}},
  };
  for (const auto& c : cases) EXPECT_EQ(described(file_scope_faults(c.text, "test_x")), c.faults) << c.text;
}

TEST(BatchRules, CommentsAndLiteralsAreNotCode) {
  const std::string text = "// using namespace std;\n"
                           "/* namespace {\n"
                           "   int helper(); */\n"
                           "#include \"a.h\"  // namespace {\n"
                           "#define WIDE \\\n"
                           "  2\n"
                           "namespace test_x {\n"
                           "const char* a = \"} using namespace std; {\";\n"
                           "const char* b = R\"raw(\n"
                           "}\n"
                           "namespace {\n"
                           ")raw\";\n"
                           "const char c = '}';\n"
                           "const wchar_t d = L'{';\n"
                           "const long e = 1'000'000;\n"
                           "}\n"
                           "int after = 0;\n"
                           "#undef WIDE\n";
  EXPECT_EQ(described(file_scope_faults(text, "test_x")),
            std::vector<std::string>{"17: code at file scope outside namespace test_x"});
}

TEST(BatchRules, TreeScanJudgesTheBatchedTestFilesOnly) {
  testenv::TempDir dir;
  const std::filesystem::path root = dir.path();
  testenv::write_tree_file(root / "tests/a/test_good.cpp", "#include \"x.h\"\nnamespace test_good {\nTEST(A, B) {}\n}\n");
  testenv::write_tree_file(root / "tests/a/test_bad.cpp", "#include \"x.h\"\nusing namespace std;\nnamespace test_bad {}\n");
  testenv::write_tree_file(root / "tests/a/support_helpers.cpp", "namespace {\nint helper() { return 1; }\n}\n");
  testenv::write_tree_file(root / "tests/a/b/test_replaces.cpp", "int kzr0gbf1() { return 0; }\n");
  testenv::write_tree_file(root / "engine/test_not_a_test.cpp", "int x;\n");
  const std::vector<std::string> alone = {"tests/a/b/test_replaces.cpp"};

  EXPECT_EQ(batch_rules::batched_test_files(root, alone),
            (std::vector<std::string>{"tests/a/test_bad.cpp", "tests/a/test_good.cpp"}));
  const auto faults = batch_rules::find_batch_faults(root, alone);
  ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(described(faults));
  EXPECT_EQ(faults[0].file, "tests/a/test_bad.cpp");
  EXPECT_EQ(faults[0].line, 2);

  // Named alone no longer, the replacing file is judged too.
  EXPECT_EQ(batch_rules::find_batch_faults(root, {}).size(), 3u);
}

// A parameterised suite names its cases: a fourth macro argument (a
// lambda, whose commas outside parentheses make more arguments, or a
// function) passes; three are reported at the macro's line, also among
// other code; a mention in a comment or a literal is no instantiation.
TEST(BatchRules, ParameterisedSuitesNameTheirCases) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"INSTANTIATE_TEST_SUITE_P(P, S, ::testing::Values(1, 2),\n"
       "    [](const ::testing::TestParamInfo<int>& i) { int a = 1, b = 2; return std::to_string(i.param + a + b); });\n",
       {}},
      {"INSTANTIATE_TEST_SUITE_P(P, S, testing::ValuesIn(cases()), case_name);\n", {}},
      {"namespace test_x {\nstruct C { int a, b; };\n"
       "INSTANTIATE_TEST_SUITE_P(\n    P, S,\n    ::testing::Values(C{1, 2}, C{3, 4}));\n}\n",
       {"3: INSTANTIATE_TEST_SUITE_P without a name generator: its cases would be named by their index or the "
        "bytes of their parameter"}},
      {"// INSTANTIATE_TEST_SUITE_P(P, S, V);\nconst char* t = \"INSTANTIATE_TEST_SUITE_P(P, S, V)\";\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(described(batch_rules::case_name_faults(c.text)), c.faults) << c.text;
}

}  // namespace
}  // namespace test_batch_rules
