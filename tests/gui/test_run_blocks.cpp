// The record operation blocks of a run: what the storage loaders and the
// dialogs build is laid out for the engine with every constant and value
// image behind the entries and each entry pointing at its own bytes; a
// kept text without its block still refuses the run.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gui/recon/reconstruction.h"
#include "gui/run/run_records.h"
#include "gui/select/selection_block.h"
#include "gui/sum/summation.h"

namespace test_run_blocks {
namespace {

struct RunArea {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  RunBuffers buffers;
  DRVOKEY* key = nullptr;
  int param = 0;

  RunArea() {
    RunSpecText rs;
    rs.input_names = {"in"};
    rs.output_name = "out";
    rs.record_length = 8;
    area->current.run_spec_text = rs;
  }
  int complete(int process) { return complete_run_records(*area, process, &buffers, &key, &param); }
};

std::string bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(RunBlocks, ConstantsAndValueImagesTravelWithTheirEntries) {
  RunArea r;
  EngineBlock sel, sum, recon;
  ASSERT_EQ(build_selection_block("0.2asc.eq.'AB',4.2pdl.gt.d-12", kJoinAnd, &sel), 0);
  ASSERT_EQ(build_summation_block({"4.2pdl"}, &sum), 0);
  ASSERT_EQ(build_recon_block({"'xy'.3asc", "0.4", "x1F.2pdl"}, &recon), 0);
  r.area->current.selection_block = sel;
  r.area->current.sum_block = sum;
  r.area->current.recon_block = recon;
  ASSERT_EQ(r.complete(kProcSort), 0);

  const DRVOOPT& o = r.area->drvo_opt;
  EXPECT_EQ(r.area->drvo_prim.optionfunc & 0x1C, 0x1C);
  ASSERT_NE(o.selection, nullptr);
  ASSERT_EQ(o.selection->count, 2u);
  const SelectionCondition& c0 = o.selection->conditions[0];
  const SelectionCondition& c1 = o.selection->conditions[1];
  ASSERT_NE(c0.operand2.constant, nullptr);
  EXPECT_EQ(bytes(c0.operand2.constant, c0.operand2_length + 1), std::string("AB\0", 3));
  EXPECT_EQ(bytes(c1.operand2.constant, c1.operand2_length), "\x01\x2D");
  EXPECT_EQ(c0.action_true, kActionNext);

  ASSERT_NE(o.summation, nullptr);
  EXPECT_EQ(o.summation->count, 1u);
  EXPECT_EQ(o.summation->fields[0].type, 197);

  ASSERT_NE(o.reconstruction, nullptr);
  ASSERT_EQ(o.reconstruction->count, 3u);
  const ReconstructionItem* items = o.reconstruction->items;
  EXPECT_EQ(bytes(items[0].source.constant, items[0].length + 1), std::string("xy \0", 4));
  EXPECT_EQ(items[1].source.position, 0u);
  EXPECT_EQ(bytes(items[2].source.constant, items[2].length), std::string("\x00\x1F", 2));
  // The values live in the run's own copy, not in the work area.
  EXPECT_NE(items[0].source.constant, r.area->current.recon_block->values[0].data());
}

TEST(RunBlocks, KeptTextsWithoutTheirBlockRefuseTheRun) {
  struct Case {
    const char* name;
    void (*set)(Definition&);
    int message;
  };
  for (const Case& c : {Case{"selection", [](Definition& d) { d.selection_block = EngineBlock{2, {}, {}}; }, 1009},
                        Case{"summation", [](Definition& d) { d.sum_block = EngineBlock{1, {}, {}}; }, 1006},
                        Case{"reconstruction", [](Definition& d) { d.recon_block = EngineBlock{3, {}, {}}; }, 1008}}) {
    SCOPED_TRACE(c.name);
    RunArea r;
    c.set(r.area->current);
    EXPECT_EQ(r.complete(kProcSort), c.message);
  }
  // Copy has no summation: a summation block is not handed over.
  RunArea copy;
  copy.area->current.sum_block = EngineBlock{1, {}, {}};
  EXPECT_EQ(copy.complete(kProcCopy), 0);
  EXPECT_EQ(copy.area->drvo_opt.summation, nullptr);
}

}  // namespace
}  // namespace test_run_blocks
