// Pieces of the COBOL indexed-file plug-in (dvxcblidx) that its entry
// points share.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "plugins/cobol/cobol_files.h"
#include "common/cobol_index_blocks.h"

// What the open request of an input needs of its file: the header's values
// and the key description, read by kzrfstat before the open.
struct CobolIndexDescription {
  cobol_index::IndexHeader header;                              // the header's values
  uint8_t keys[cobol_index::kMaxKeyItems * cobfs::kKeyEntryBytes];  // key description items, in file order
};

namespace cobol_indexed {

// The indexed plug-in's kind: type code 18, organisation 6.
extern const cobol::FileKind kIndexedKind;

// The block size of an indexed output, and its block allocation.
constexpr int32_t kOutputBlockSize = 1024;
constexpr int32_t kOutputBlockAllocation = 16;
// Bytes of the key description buffer of an output (255 items of 4).
constexpr uint32_t kKeyBufferBytes = 1024;

// The text of a header or key block that is not fit to be read.
constexpr const char* kTextReadingIndex = "Reading COBOL Index";

}  // namespace cobol_indexed
