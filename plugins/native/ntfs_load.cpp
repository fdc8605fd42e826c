// Binding and lookup of native files.
//
// kzrfload    is called by the engine once for every file of a group it
//             binds. The first load on a status block reports the type code
//             16 (native files). A text input file gets its carry-over area
//             (the partial line kept between two reads); a text request that
//             names no separator gets an 8-byte zeroed area in its
//             attributes, into which the first text read writes the
//             separator it finds. Counts the file in the status block.
// kzrfdelete  is called once per group when the engine releases it: the
//             group's closed outputs still waiting for their names go
//             (common/plugin_output.h); lowers the use count, or fails
//             when nothing is loaded.
// kzrfstat    looks a file up before the request runs: its size (all ones
//             when it does not exist), whether it exists, and why not. A
//             missing output is fine; a missing input, a name with a
//             wildcard and a folder are failures with the system error left
//             in the file block (5 is given only for a folder, which the
//             engine may turn into "folder/dravoout").
//
// Areas come from the engine's request pool (kind 3) through the context in
// the status block and go with the request.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/plugin_output.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

namespace {

constexpr uint8_t kTypeNative = FS_TYPE_NATIVE;
constexpr uint32_t kSeparatorArea = 8;    // bytes of the separator area (separator + NUL)
constexpr uint32_t kMinCarryBytes = 4;    // room for the bytes of an absent 3-byte mark

void* request_block(PluginStatusBlock* status, uint64_t size) {
  if (status->context == nullptr) return nullptr;
  void* block = pool_alloc(status->context, POOL_REQUEST, size);
  // Blocks carved from a caller's memory area are not cleared.
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

}  // namespace

extern "C" PluginResult kzrfload(PluginAttributes* attr, FileGroup* /*group*/,
                                 uint32_t max_record_length, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  if (status->use_count == 0) status->type_code = kTypeNative;

  if (attr->record_form == RECORD_FORM_TEXT && file->open_mode == OPEN_MODE_READ) {
    uint64_t room = (static_cast<uint64_t>(max_record_length) + 3) & ~static_cast<uint64_t>(3);
    if (room < kMinCarryBytes) room = kMinCarryBytes;
    auto* area = static_cast<CarryOverArea*>(request_block(status, sizeof(CarryOverArea) + room));
    if (area == nullptr) return PLUGIN_NO_MEMORY;
    file->carry_over = area;  // cleared: nothing carried yet
  }

  if (attr->record_form == RECORD_FORM_TEXT && attr->separator == nullptr) {
    auto* separator = static_cast<uint8_t*>(request_block(status, kSeparatorArea));
    if (separator == nullptr) return PLUGIN_NO_MEMORY;
    attr->separator = separator;
  }

  status->use_count += 1;
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* first_file,
                                   PluginStatusBlock* status) {
  // Outputs of a divided list that still wait for their names belong to a
  // run that never reached its end: they go, their targets stay.
  plugin_output_release(first_file);
  if (status->use_count > 0) {
    status->use_count -= 1;
    return PLUGIN_OK;
  }
  return set_error_text(status, kTextNotLoaded);
}

extern "C" PluginResult kzrfstat(PluginAttributes* /*attr*/, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  if (file->stat_record == nullptr) {
    auto* record = static_cast<FileStatRecord*>(request_block(status, sizeof(FileStatRecord)));
    if (record == nullptr) {
      set_error_text(status, kTextMemoryAlloc);
      return PLUGIN_NO_MEMORY;
    }
    file->stat_record = record;
  }
  FileStatRecord* record = file->stat_record;
  const char* path = file->path != nullptr ? file->path : "";

  if (std::strpbrk(path, "*?") != nullptr) {
    file->os_error = static_cast<int32_t>(ERR_INVALID_NAME);
    return set_error_text(status, "123");
  }

  struct stat st;
  if (file_stat(path, &st) != 0) {
    const uint32_t code = os_error_now(errno, path);
    record->file_size = ~static_cast<uint64_t>(0);
    file->not_found = 1;
    file->os_error = static_cast<int32_t>(code);
    if (file->open_mode == OPEN_MODE_WRITE && code == 2) return PLUGIN_OK;
    // 5 tells the engine "this is a folder"; a refused lookup is something
    // else, though its name still says that access was denied.
    if (code == 5) file->os_error = static_cast<int32_t>(ERR_CANT_ACCESS_FILE);
    return map_os_error(code, OP_OPEN, file->open_mode, status);
  }

  if (S_ISDIR(st.st_mode)) {
    file->os_error = 5;
    return set_error_text(status, "5");
  }

  file->not_found = 0;
  record->file_size = static_cast<uint64_t>(st.st_size);
  record->reserved_head[1] = 0;
  record->reserved_head[2] = 0;
  record->reserved_tail[0] = 0;
  return PLUGIN_OK;
}
