// Fuzz target: the front end's reader of a stored selection, from the
// texts of the keys SelectCond and Select to the engine's selection block:
// the split of Select into conditions (as the storage loader splits it),
// the combination, the expression's expansion, the join and the block
// builder, then the block a run hands over.
//
// Input: the SelectCond text up to the first line feed, then the Select
// text (up to the first NUL).
//
// Properties: a built block is one the engine accepts as to its shape
// (actions 0xE6..0xE9, the last entry keeping or dropping, every jump
// forward and inside the block, one value per constant condition, each of
// 1 to 256 bytes) and its run image points every constant inside itself;
// a refused selection leaves no block.
//
// Links: dvxgui dvx_platform
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gui/select/selection_block.h"
#include "gui/storage/storage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  input = input.substr(0, input.find('\0'));
  const size_t newline = input.find('\n');
  const std::string cond = input.substr(0, newline);
  const std::string select = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  if (select.empty()) return 0;

  const SelectionJoinMode mode = select_cond_mode(cond);
  const SelectionJoin join = join_selection(split_quoted(select), mode, cond);
  if (join.message != 0) {
    FUZZ_CHECK(join.text.empty());
    return 0;
  }
  EngineBlock block;
  if (build_selection_block(join.text, mode, &block) != 0) return 0;

  const std::vector<SelectionCondition> conditions = selection_conditions(block);
  FUZZ_CHECK(!conditions.empty() && conditions.size() == block.count);
  size_t constants = 0;
  for (size_t i = 0; i < conditions.size(); ++i) {
    const SelectionCondition& c = conditions[i];
    FUZZ_CHECK(c.action_true >= 0xE6 && c.action_true <= 0xE9 && c.action_true != 0xE8);
    FUZZ_CHECK(c.action_false >= 0xE7 && c.action_false <= 0xE9);
    if (c.action_false == 0xE8) FUZZ_CHECK(c.target_false > i && c.target_false < conditions.size());
    if (c.operand2_kind == 0xF1) {
      FUZZ_CHECK(constants < block.values.size());
      const size_t n = block.values[constants++].size();
      FUZZ_CHECK(n >= 1 && n <= 256 && n == c.operand2_length);
    }
  }
  FUZZ_CHECK(constants == block.values.size());
  FUZZ_CHECK(conditions.back().action_true == 0xE6 && conditions.back().action_false == 0xE7);

  const std::vector<uint64_t> image = selection_block_image(block);
  const auto* sb = reinterpret_cast<const SelectionBlock*>(image.data());
  const auto* begin = reinterpret_cast<const uint8_t*>(image.data());
  const auto* end = begin + image.size() * sizeof(uint64_t);
  FUZZ_CHECK(sb->count == block.count);
  for (uint32_t i = 0; i < sb->count; ++i) {
    const SelectionCondition& c = sb->conditions[i];
    if (c.operand2_kind != 0xF1) continue;
    FUZZ_CHECK(c.operand2.constant > begin && c.operand2.constant + c.operand2_length < end);
    FUZZ_CHECK(c.operand2.constant[c.operand2_length] == 0);
  }
  return 0;
}
