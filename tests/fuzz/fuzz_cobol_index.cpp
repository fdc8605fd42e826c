// Fuzz target: the reader of a COBOL indexed file's header and chain of key
// information blocks (common/cobol_index_blocks.h), which the indexed
// plug-in, the record preview and the run-time stand-in run on files
// anyone may hand them.
//
// The input is the file's bytes. The header is read from its first 256
// bytes (a shorter file reads as zero-filled, as the readers do); when its
// values are usable for the first byte's record form, the chain is walked
// with the options of the plug-in and with those of the preview. The
// properties: no read outside the file image or the block buffer (the
// sanitizers watch), a bounded number of block reads (the walk ends on a
// chain that loops), and every key item of a successful walk within the
// limits the options promise.
//
// Links: dvx_common
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "common/cobol_index_blocks.h"

namespace {

namespace ci = cobol_index;

struct Image {
  const uint8_t* data;
  size_t size;
  int reads;
};

bool read_image(void* source, uint64_t offset, uint8_t* buffer, uint32_t size) {
  auto* image = static_cast<Image*>(source);
  image->reads += 1;
  std::memset(buffer, 0, size);
  if (offset < image->size) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, image->size - offset));
    std::memcpy(buffer, image->data + offset, n);
  }
  return true;
}

void walk(const ci::IndexHeader& h, const uint8_t* data, size_t size, const ci::EntryChecks& checks) {
  // The block buffer is exactly the block size, so an overrun shows.
  std::vector<uint8_t> block(h.block_size());
  std::vector<uint8_t> items(static_cast<size_t>(h.key_count) * 4);
  Image image{data, size, 0};
  const ci::ChainResult r = ci::read_key_chain(h, read_image, &image, block.data(), checks, items.data());
  // 255 items never need more than 44 blocks of at least 256 bytes.
  FUZZ_CHECK(image.reads <= 44);
  if (r != ci::CHAIN_OK) return;
  for (size_t i = 0; i < h.key_count; ++i) {
    const uint8_t* item = items.data() + i * 4;
    const uint32_t position = static_cast<uint32_t>(item[2] | item[3] << 8);
    FUZZ_CHECK(item[0] >= 1 && item[0] <= ci::kMaxKeyLength);
    FUZZ_CHECK((item[1] & ~0x70) == 0);
    if (checks.refuse_national) FUZZ_CHECK((item[1] & 0x40) == 0);
    if (checks.key_span_limit != 0) FUZZ_CHECK(position + item[0] <= checks.key_span_limit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint8_t header[ci::kHeaderBytes] = {};
  std::memcpy(header, data, std::min<size_t>(size, sizeof header));
  ci::IndexHeader h{};
  if (!ci::parse_index_header(header, &h)) return 0;
  const uint8_t form = (size > 0 && (data[0] & 1) != 0) ? 'v' : 'f';
  if (!ci::index_header_usable(h, ci::HeaderChecks{form, 0})) return 0;
  FUZZ_CHECK(h.block_size() >= ci::kSmallestBlock && h.key_count != 0 && h.max_length != 0);
  walk(h, data, size, ci::EntryChecks{false, 0});
  walk(h, data, size, ci::EntryChecks{true, h.max_length});
  return 0;
}
