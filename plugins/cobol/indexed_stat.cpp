// kzrfstat of the COBOL indexed-file plug-in: looks a file up before the
// request runs and, for an input, reads its header and key information
// blocks, because the open request must describe the file exactly as it
// stands (record lengths, keys, code set, compression, block size).
//
//   kzrfstat           the lookup (cobol_files.cpp), then for an input
//                      read_index_header and read_key_blocks; for an output
//                      the 1024-byte key description buffer of the open.
//   read_index_header  opens the file and reads its 256-byte header into
//                      the description; the file stays open for the blocks.
//   read_key_blocks    walks the key information blocks (common/cobol_index_blocks.cpp)
//                      into the description's key list and closes the file.
//
// Texts: a file that cannot be opened or read gives the system error's
// digits (and os_error); a header without the key block kind 1 and the mark
// "RMKF" gives "KIB read error"; header values the request cannot use, a
// block of the chain that is not a key block and an entry out of range give
// "Reading COBOL Index"; a chain that runs beyond the highest block number,
// comes back to a block it has read, or cannot be read gives "read
// indexkeyblock".
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "common/plugin_error.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "plugins/cobol/indexed_internal.h"

using namespace cobol_indexed;

namespace {

constexpr int kNoFile = -1;

void* request_block(PluginStatusBlock* status, uint64_t size) {
  if (status->context == nullptr) return nullptr;
  void* block = pool_alloc(status->context, POOL_REQUEST, size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

// Reads size bytes at offset, zero-filling past the end of the file.
bool read_at(void* source, uint64_t offset, uint8_t* buffer, uint32_t size) {
  const int fd = *static_cast<int*>(source);
  uint32_t got = 0;
  while (got < size) {
    const ssize_t n = file_pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  std::memset(buffer + got, 0, size - got);
  return true;
}

// The system error of the call that just failed: os_error and its digits.
int32_t system_failure(FileControlBlock* file, PluginStatusBlock* status) {
  const int code = win_error_from_errno(errno, file->path);
  file->os_error = code;
  return plugin_error_number(status, static_cast<uint32_t>(code));
}

void close_index_file(FileControlBlock* file) {
  if (file->index_file != kNoFile) file_close(file->index_file);
  file->index_file = kNoFile;
}

// Whether a failure already carries its own text.
enum HeaderOutcome { HEADER_READ, HEADER_FAILED_WITH_TEXT, HEADER_FAILED };

HeaderOutcome read_index_header(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  file->index_file = kNoFile;
  const int fd = file_open(file->path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    system_failure(file, status);
    return HEADER_FAILED_WITH_TEXT;
  }
  file->index_file = fd;
  int source = fd;
  if (!read_at(&source, 0, file->index_header_buffer, cobol_index::kHeaderBytes)) {
    system_failure(file, status);
    close_index_file(file);
    return HEADER_FAILED_WITH_TEXT;
  }
  CobolIndexDescription* d = file->index_description;
  if (!cobol_index::parse_index_header(file->index_header_buffer, &d->header)) {
    plugin_error_text(status, "KIB read error");
    close_index_file(file);
    return HEADER_FAILED_WITH_TEXT;
  }
  const cobol_index::HeaderChecks checks{attr->record_form, 0};
  if (!cobol_index::index_header_usable(d->header, checks)) {
    close_index_file(file);
    return HEADER_FAILED;
  }
  return HEADER_READ;
}

PluginResult read_key_blocks(FileControlBlock* file, PluginStatusBlock* status) {
  CobolIndexDescription* d = file->index_description;
  int source = file->index_file;
  const cobol_index::EntryChecks checks{false, 0};
  const cobol_index::ChainResult chain =
      cobol_index::read_key_chain(d->header, read_at, &source, file->block_buffer, checks, d->keys);
  if (chain != cobol_index::CHAIN_OK) {
    plugin_error_text(status, chain == cobol_index::CHAIN_READ_FAILED ? "read indexkeyblock" : kTextReadingIndex);
    close_index_file(file);
    return PLUGIN_ERROR;
  }
  const int fd = file->index_file;
  file->index_file = kNoFile;
  if (file_close(fd) != 0) return system_failure(file, status);
  return PLUGIN_OK;
}

PluginResult stat_input(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  file->index_description = static_cast<CobolIndexDescription*>(request_block(status, sizeof(CobolIndexDescription)));
  file->index_header_buffer = static_cast<uint8_t*>(request_block(status, cobol_index::kHeaderBytes));
  if (file->index_description == nullptr || file->index_header_buffer == nullptr) return PLUGIN_NO_MEMORY;
  switch (read_index_header(attr, file, status)) {
    case HEADER_READ:
      break;
    case HEADER_FAILED:
      return plugin_error_text(status, kTextReadingIndex);
    case HEADER_FAILED_WITH_TEXT:
      return PLUGIN_ERROR;
  }
  file->block_buffer = static_cast<uint8_t*>(request_block(status, file->index_description->header.block_size()));
  if (file->block_buffer == nullptr) {
    close_index_file(file);
    return PLUGIN_NO_MEMORY;
  }
  return read_key_blocks(file, status);
}

}  // namespace

extern "C" PluginResult kzrfstat(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  PluginResult result = PLUGIN_OK;
  if (!cobol::stat_lookup(attr, file, status, &result)) return result;
  if (file->open_mode == OPEN_MODE_WRITE) {
    if (file->key_description_buffer == nullptr) {
      file->key_description_buffer = static_cast<uint8_t*>(request_block(status, kKeyBufferBytes));
      if (file->key_description_buffer == nullptr) return PLUGIN_NO_MEMORY;
    }
    return PLUGIN_OK;
  }
  if (file->open_mode != OPEN_MODE_READ) return plugin_error_text(status, "Invalid openmode");
  return stat_input(attr, file, status);
}
