// Fuzz target: the front end's reader of a stored summation, from the text
// of the key Sum (split as the storage loader splits it) to the engine's
// summation block.
//
// Input: the Sum text (up to the first NUL).
//
// Properties: a built block has one field per item, each of a summation
// type (asc, pdl, zdl, fbi, ufb) with its output-form bytes 0; a refused
// text builds nothing.
//
// Links: dvxgui dvx_platform
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gui/storage/storage_file.h"
#include "gui/sum/summation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const std::vector<std::string> items = split_blanks(text);
  EngineBlock block;
  if (build_summation_block(items, &block) != 0) {
    FUZZ_CHECK(block.count == 0 && block.entries.empty());
    return 0;
  }
  FUZZ_CHECK(block.count == items.size());
  const std::vector<uint64_t> image = summation_block_image(block);
  const auto* sb = reinterpret_cast<const SummationBlock*>(image.data());
  FUZZ_CHECK(sb->count == items.size());
  for (uint32_t i = 0; i < sb->count; ++i) {
    const SummationField& f = sb->fields[i];
    FUZZ_CHECK(f.type == 161 || f.type == 162 || f.type == 194 || f.type == 197 || f.type == 198);
    FUZZ_CHECK(f.format1 == 0 && f.format2 == 0 && f.reserved11 == 0);
  }
  return 0;
}
