// Binding and lookup of Btrieve files.
//
// kzrfload    is called by the engine once for every file of a group it
//             binds. The first load on a status block (use count 0) takes
//             an area for the address of BTRV from the request pool, loads
//             the interface library named in the status block (the
//             engine's table calls it "DVXBTRV.DLL": dvxbtrv.so, beside
//             this plug-in), resolves BTRV and reports the type code 20. An
//             output file gets its group's key buffer. Counts the file in
//             the status block.
// kzrfdelete  is called once per group when the engine releases it: lowers
//             the use count and frees the library when the last user goes;
//             fails when nothing is loaded.
// kzrfstat    looks a file up before the request runs: its size (all ones
//             when it does not exist) and whether it exists. A missing
//             output is fine; a missing input, a name with a wildcard and a
//             folder are failures with the system error number in os_error
//             and as digits in the text.
//
// Key buffer: the interface library writes up to 255 bytes of key 0's value
// into it at every insert, without knowing its size, so the buffer is never
// smaller than 256 bytes, whatever size the output's description asks for.
// A size below 1 stands for 4096, which is written back into the
// description.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/libload.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "plugins/btrieve/btrieve_internal.h"

using namespace btrieve;

namespace {

constexpr uint32_t kErrorInvalidName = 123;  // a wildcard in a name
constexpr uint32_t kErrorFolder = 5;         // the path names a folder
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorCantAccess = 1920; // a refused lookup (5 would say "a folder")

void* request_block(PluginStatusBlock* status, uint64_t size) {
  if (status->context == nullptr) return nullptr;
  void* block = pool_alloc(status->context, POOL_REQUEST, size);
  // The pools do not promise cleared memory.
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

// The first load on a status block: the entry area, the library, BTRV.
PluginResult bind_library(PluginStatusBlock* status) {
  void* area = request_block(status, sizeof(BtrvProc));
  if (area == nullptr) return PLUGIN_NO_MEMORY;
  status->private_area = area;
  status->library_handle = lib_load(status->library_name);
  if (status->library_handle == nullptr) return plugin_error_text(status, kTextLoadLibrary);
  void* entry = nullptr;
  if (kzr0saddr(&entry, status->library_handle, kBtrvEntryName) != 0) {
    // Nothing will use the library, and no delete will come for it.
    kzr0sdelt(status->library_handle);
    status->library_handle = nullptr;
    return plugin_error_text(status, kTextGetAddress);
  }
  *static_cast<BtrvProc*>(area) = reinterpret_cast<BtrvProc>(entry);
  status->type_code = FS_TYPE_BTRIEVE;
  return PLUGIN_OK;
}

}  // namespace

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t /*max_record_length*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  if (status->use_count == 0) {
    const PluginResult bound = bind_library(status);
    if (bound != PLUGIN_OK) return bound;
  }

  if (file->open_mode == OPEN_MODE_WRITE && group != nullptr) {
    BtrieveFileSpec& spec = group->info.btrieve_file_spec;
    if (spec.key_buffer_size < 1) spec.key_buffer_size = kDefaultKeyBuffer;
    uint32_t size = static_cast<uint32_t>(spec.key_buffer_size);
    if (size < kLeastKeyBuffer) size = kLeastKeyBuffer;
    void* buffer = request_block(status, size);
    if (buffer == nullptr) return PLUGIN_NO_MEMORY;
    group->info.btrieve_key_buffer = buffer;
  }

  status->use_count += 1;
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* /*first_file*/,
                                   PluginStatusBlock* status) {
  if (status->use_count <= 0) return plugin_error_text(status, kTextNotLoaded);
  status->use_count -= 1;
  if (status->use_count == 0) {
    // The entry goes with the library: a later call must not jump into it.
    if (status->private_area != nullptr) *static_cast<BtrvProc*>(status->private_area) = nullptr;
    kzr0sdelt(status->library_handle);
    status->library_handle = nullptr;
  }
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfstat(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  if (attr->record_form == 0) {
    file->os_error = -1;
    plugin_error_text(status, kTextNoRecordForm);
    return PLUGIN_LIMIT_TOO_SMALL;
  }
  if (file->stat_record == nullptr) {
    auto* record = static_cast<FileStatRecord*>(request_block(status, sizeof(FileStatRecord)));
    if (record == nullptr) return PLUGIN_NO_MEMORY;
    file->stat_record = record;
  }
  FileStatRecord* record = file->stat_record;
  const char* path = file->path != nullptr ? file->path : "";

  if (std::strpbrk(path, "*?") != nullptr) {
    file->os_error = static_cast<int32_t>(kErrorInvalidName);
    return plugin_error_number(status, kErrorInvalidName);
  }

  struct stat st;
  if (file_stat(path, &st) != 0) {
    uint32_t code = static_cast<uint32_t>(win_error_from_errno(errno, path));
    if (code == kErrorFolder) code = kErrorCantAccess;
    record->file_size = ~static_cast<uint64_t>(0);
    file->not_found = 1;
    file->os_error = static_cast<int32_t>(code);
    if (file->open_mode == OPEN_MODE_WRITE && code == kErrorFileNotFound) return PLUGIN_OK;
    return plugin_error_number(status, code);
  }
  if (S_ISDIR(st.st_mode)) {
    file->os_error = static_cast<int32_t>(kErrorFolder);
    return plugin_error_number(status, kErrorFolder);
  }
  file->not_found = 0;
  record->file_size = static_cast<uint64_t>(st.st_size);
  return PLUGIN_OK;
}
