// Fuzz target: the front end's reader of a stored reconstruction, from the
// text of the key Reconstruct (split at blanks outside quotes, as the
// storage loader splits it) to the engine's reconstruction block and the
// run's image of it.
//
// Input: the Reconstruct text (up to the first NUL).
//
// Properties: a built block has one item per entry, fields with a length
// of at least 1, values whose image is exactly their length (1 to 256
// bytes) and lies inside the run's image followed by a NUL; a refused text
// builds nothing.
//
// Links: dvxgui dvx_platform
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gui/recon/reconstruction.h"
#include "gui/storage/storage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const std::vector<std::string> entries = split_quoted(text);
  EngineBlock block;
  if (build_recon_block(entries, &block) != 0) {
    FUZZ_CHECK(block.count == 0 && block.entries.empty());
    return 0;
  }
  FUZZ_CHECK(block.count == entries.size());
  const std::vector<uint64_t> image = recon_block_image(block);
  const auto* rb = reinterpret_cast<const ReconstructionBlock*>(image.data());
  const auto* begin = reinterpret_cast<const uint8_t*>(image.data());
  const auto* end = begin + image.size() * sizeof(uint64_t);
  FUZZ_CHECK(rb->count == entries.size());
  size_t values = 0;
  for (uint32_t i = 0; i < rb->count; ++i) {
    const ReconstructionItem& item = rb->items[i];
    FUZZ_CHECK(item.length >= 1);
    if (item.kind == 0xF0) continue;
    FUZZ_CHECK(item.kind == 0xF1 && item.length <= 256);
    FUZZ_CHECK(block.values[values++].size() == item.length);
    FUZZ_CHECK(item.source.constant > begin && item.source.constant + item.length < end);
    FUZZ_CHECK(item.source.constant[item.length] == 0);
  }
  FUZZ_CHECK(values == block.values.size());
  return 0;
}
