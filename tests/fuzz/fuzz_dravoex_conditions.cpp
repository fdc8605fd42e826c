// Fuzz target: dravoex's condition compiler (include=, omit=, case=), from
// the expression text to the selection table, with the Polish conversion,
// the multiplying out of brackets, the layout of jumps, a second operand
// appended to the first, and the chaining of case= outputs.
//
// Input: four control bytes, then the expression (up to its first NUL).
//   byte 0  operand kind: include, omit, case (by its value mod 3)
//   byte 1  code set (low 3 bits: 0, 236..242) and EBCDIC variant (next 2
//           bits; 3 translates nothing)
//   byte 2  UCS-2 byte order (mod 3: none, little endian, big endian)
//   byte 3  bit 0: compile the expression twice into one table, as two
//           operands of one group; bit 1: hand the compiler half the
//           counted bound, as a faulty caller would, to hold it to the
//           room it was given
//
// Properties: a compiled table is one the engine accepts as to its shape
// (actions 230..233, every jump forward and inside the table, the last
// entry keeping or dropping, no more than the most entries a table may
// hold, a character or decimal constant of at most 256 bytes and a
// hexadecimal one of at most the bytes its digits spell, as hexadecimal
// constants have no length limit of their own); a refused expression leaves
// the table word as it was.
//
// Links: dvx_dravoex
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/condition_internal.h"
#include "commands/dravoex/ex_start.h"
#include "common/pool.h"
#include "fuzz_support.h"

namespace {

ExCommandContext* g_ctx = nullptr;

constexpr uint8_t kCodeSets[8] = {0, 236, 237, 238, 239, 240, 241, 242};
constexpr int kKinds[3] = {CONDITION_INCLUDE, CONDITION_OMIT, CONDITION_CASE};

bool ends(uint8_t action) { return action == 230 || action == 231; }

bool action_ok(uint8_t action, uint32_t target, uint32_t index, uint32_t count) {
  if (action < 230 || action > 233) return false;
  return action != 232 || (target > index && target < count);
}

// most_constant: the longest constant the expression can spell, 256 bytes
// or the bytes of all its text read as hexadecimal digits.
void check_table(const ExSelectionBlock* table, size_t most_constant) {
  FUZZ_CHECK(table != nullptr);
  FUZZ_CHECK(table->count > 0 && table->count <= kMaxSelectionEntries);
  for (uint32_t i = 0; i < table->count; ++i) {
    const ExSelectionCondition& c = table->conditions[i];
    FUZZ_CHECK(action_ok(c.action_true, c.target_true, i, table->count));
    FUZZ_CHECK(action_ok(c.action_false, c.target_false, i, table->count));
    FUZZ_CHECK(c.op >= 209 && c.op <= 214);
    if (c.operand2_kind == 241) FUZZ_CHECK(c.operand2.constant != nullptr && c.operand2_length <= most_constant);
    if (c.operand2_kind == 242) FUZZ_CHECK(c.operand2.record_number != 0 && c.operand1_type == 0);
  }
  const ExSelectionCondition& last = table->conditions[table->count - 1];
  FUZZ_CHECK(ends(last.action_true) && ends(last.action_false));
}

size_t most_constant(const std::string& text) { return text.size() / 2 > 256 ? text.size() / 2 : 256; }

// One operand; the table word must keep its value when it is refused.
bool compile(const ExSelectionBlock** table, const std::string& text, bool halve, int kind, uint8_t altmode,
             uint8_t cdmode) {
  uint32_t bound = count_conditions(text.c_str());
  if (bound == 0 || text.empty() || text[0] == ' ' || text[0] == '\x01') return false;   // the analyser refuses it
  if (halve) bound /= 2;
  const ExSelectionBlock* before = *table;
  const uint32_t old_count = before == nullptr ? 0 : before->count;
  const int status = kzr8exoprsel(table, text.c_str(), bound, kind, altmode, cdmode, g_ctx, text.size());
  if (status != 0) {
    FUZZ_CHECK(*table == before);
    return false;
  }
  check_table(*table, most_constant(text));
  FUZZ_CHECK((*table)->count > old_count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  if (ex_command_start(&g_ctx) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::Controls controls(data, size);
  const int kind = kKinds[controls.byte() % 3];
  const uint8_t code = controls.byte();
  const uint8_t cdmode = kCodeSets[code & 7];
  const uint8_t altmode = static_cast<uint8_t>((code >> 3) & 3);
  g_ctx->ucs2_byte_order = static_cast<uint8_t>(controls.byte() % 3);
  const uint8_t flags = controls.byte();
  const std::string text(reinterpret_cast<const char*>(controls.rest()),
                         strnlen(reinterpret_cast<const char*>(controls.rest()), controls.rest_size()));

  const ExSelectionBlock* table = nullptr;
  const ExSelectionBlock* chain = nullptr;
  const bool halve = (flags & 2) != 0;
  bool built = compile(&table, text, halve, kind, altmode, cdmode);
  if (built && (flags & 1) != 0) compile(&table, text, halve, kind, altmode, cdmode);
  if (built && kind == CONDITION_CASE) {
    // Two case= outputs of this table in a row, the second behind the
    // chain of the first.
    for (int output = 0; output < 2; ++output) {
      const ExSelectionBlock* own = table;
      if (chain_case_output(&own, &chain, g_ctx) != 0) break;
      check_table(own, most_constant(text));
      check_table(chain, most_constant(text));
      FUZZ_CHECK(own->count == chain->count);
    }
  }
  pool_free(g_ctx, POOL_TEMP);
  pool_free(g_ctx, POOL_SORT_WORK);
  return 0;
}
