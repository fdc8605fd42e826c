// What the three Micro Focus plug-ins share besides the formats: error
// texts, the I/O area, and the entry points that are the same in all of
// them (load, delete, stat, open, close).
//
// fail_errno              a failed call's errno, as the system error
//                         number in decimal, into the status block's error
//                         text; answers -1
// ensure_io_area          the I/O area of the request (MfIoArea), made at
//                         load time from the request pool, so that it is
//                         taken before the engine sizes its sort memory
// load                    kzrfload: the first load on the status block
//                         reports the plug-in's type code (21, 22, 23);
//                         every load counts the file and makes sure the I/O
//                         area can hold a slot of the group's records
// release                 kzrfdelete: the group's closed outputs still
//                         waiting for their names go (a divided output of
//                         a run that never reached its end); lowers the
//                         use count, or fails with "filesystem is not
//                         loaded" when it is 0; frees nothing (the areas
//                         go with the request's pools)
// stat_file               kzrfstat: the file's size, whether it exists and
//                         why not; a missing output is fine, a wildcard is
//                         123, a folder 5 (given for nothing else)
// open_file               kzrfopen: inputs read-only; an output is made
//                         whole before it carries its name, as the native
//                         plug-in's are (common/plugin_output.h): an
//                         existing file keeps its contents until a complete
//                         new one takes its place; mf_offset starts at 0
// close_file              kzrfclose: marks the file closed and closes it;
//                         a complete output takes its name, one the engine
//                         abandons (discard_output: the run failed or was
//                         cancelled) goes and leaves the target as it was;
//                         a standard stream (handed in by the engine, never
//                         opened here) is left open
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/plugin_output.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "plugins/mfcobol/mf_internal.h"

namespace mf {

namespace {

constexpr uint8_t kStateOpen = 1;
constexpr uint8_t kStateClosed = 2;

void* request_block(PluginStatusBlock* status, uint64_t size) {
  if (status->context == nullptr) return nullptr;
  return pool_alloc(status->context, POOL_REQUEST, size);
}

}  // namespace

int32_t fail_errno(PluginStatusBlock* status, int err, const char* path) {
  return plugin_error_number(status, static_cast<uint32_t>(win_error_from_errno(err, path)));
}

int32_t ensure_io_area(PluginStatusBlock* status, uint32_t record_length) {
  // Room for the longest slot of any form: header, data, padding or marker.
  uint64_t need = pad4(uint64_t{record_length} + 8);
  if (need < kIoAreaBytes) need = kIoAreaBytes;
  MfIoArea* area = io_area(status);
  if (area != nullptr && area->capacity >= need) return 0;
  if (area == nullptr) {
    area = static_cast<MfIoArea*>(request_block(status, sizeof(MfIoArea)));
    if (area == nullptr) return PLUGIN_NO_MEMORY;
    area->data = nullptr;
    area->capacity = 0;
  }
  auto* data = static_cast<uint8_t*>(request_block(status, need));
  if (data == nullptr) return PLUGIN_NO_MEMORY;
  area->data = data;
  area->capacity = need;
  status->private_area = area;
  return 0;
}

PluginResult load(uint8_t type_code, FileGroup* /*group*/, uint32_t max_record_length, FileControlBlock* /*file*/,
                  PluginStatusBlock* status) {
  if (status->use_count == 0) status->type_code = type_code;
  if (ensure_io_area(status, max_record_length) != 0) {
    plugin_error_text(status, kTextMemory);
    return PLUGIN_NO_MEMORY;
  }
  status->use_count += 1;
  return PLUGIN_OK;
}

PluginResult release(FileControlBlock* first_file, PluginStatusBlock* status) {
  plugin_output_release(first_file);
  if (status->use_count > 0) {
    status->use_count -= 1;
    return PLUGIN_OK;
  }
  return plugin_error_text(status, kTextNotLoaded);
}

PluginResult stat_file(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  if (attr->record_form == 0) {
    file->os_error = -1;
    plugin_error_text(status, kTextNoRecordForm);
    return PLUGIN_LIMIT_TOO_SMALL;
  }
  if (file->stat_record == nullptr) {
    auto* record = static_cast<FileStatRecord*>(request_block(status, sizeof(FileStatRecord)));
    if (record == nullptr) {
      plugin_error_text(status, kTextMemory);
      return PLUGIN_NO_MEMORY;
    }
    std::memset(record, 0, sizeof *record);
    file->stat_record = record;
  }
  FileStatRecord* record = file->stat_record;
  const char* path = file->path != nullptr ? file->path : "";

  if (std::strpbrk(path, "*?") != nullptr) {
    file->os_error = static_cast<int32_t>(ERR_INVALID_NAME);
    return plugin_error_number(status, ERR_INVALID_NAME);
  }

  struct stat st;
  if (file_stat(path, &st) != 0) {
    uint32_t code = static_cast<uint32_t>(win_error_from_errno(errno, path));
    // 5 tells the engine "this is a folder"; a refused lookup is not one.
    if (code == 5) code = ERR_CANT_ACCESS;
    record->file_size = ~uint64_t{0};
    file->not_found = 1;
    file->os_error = static_cast<int32_t>(code);
    if (file->open_mode == OPEN_MODE_WRITE && code == 2) return PLUGIN_OK;
    return plugin_error_number(status, code);
  }
  if (S_ISDIR(st.st_mode)) {
    file->os_error = 5;
    return plugin_error_number(status, 5);
  }
  file->not_found = 0;
  record->file_size = static_cast<uint64_t>(st.st_size);
  return PLUGIN_OK;
}

PluginResult open_file(FileControlBlock* file, PluginStatusBlock* status) {
  const char* path = file->path != nullptr ? file->path : "";
  int fd = -1;
  if (file->open_mode == OPEN_MODE_READ) {
    fd = file_open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // A folder opens for reading but cannot be read as a file.
      struct stat st;
      if (file_fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        file_close(fd);
        return plugin_error_number(status, 5);
      }
    }
  } else if (file->open_mode == OPEN_MODE_WRITE) {
    fd = plugin_output_open(file, status, path);
  } else {
    return plugin_error_text(status, nullptr);
  }
  if (fd < 0) return fail_errno(status, errno, path);
  file->handle = fd;
  file->state = kStateOpen;
  file->mf_offset = 0;
  file->mf_header_size = 0;
  file->stream_ended = 0;
  return PLUGIN_OK;
}

PluginResult close_file(FileControlBlock* file, PluginStatusBlock* status) {
  if (file->std_stream != STD_STREAM_NONE) return PLUGIN_OK;
  if (file->state != kStateOpen) return plugin_error_text(status, nullptr);
  file->state = kStateClosed;
  if (file->open_mode == OPEN_MODE_WRITE) {
    if (plugin_output_close(file, file->discard_output == 0) != 0) return fail_errno(status, errno);
    return PLUGIN_OK;
  }
  if (file_close(file->handle) != 0) return fail_errno(status, errno);
  return PLUGIN_OK;
}

}  // namespace mf
