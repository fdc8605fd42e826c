// Opening and closing Btrieve files.
//
// kzrfopen   clears the file's position block, then for an input opens the
//            file read-only (operation 0, key number -66) with its owner
//            name, and for an output creates the file from the group's
//            create data (operation 14, key number -1) and opens it
//            (operation 0, key number -1). The file is then open (state 1).
// kzrfclose  closes an open file (operation 1); state 2 afterwards.
//
// An output whose description has no create data, or a create length of 0,
// is refused before any call: there is nothing to create the file from.
// The create gets a 32-bit copy of the 16-bit create length, since the
// interface reads a 32-bit length word.
#include <cstring>

#include "plugins/btrieve/btrieve_internal.h"

using namespace btrieve;

namespace {

// The owner name and its length with the NUL; none gives length 0.
void* owner_of(const FileControlBlock* file, uint32_t* length) {
  const char* owner = file->owner_name;
  *length = owner != nullptr ? static_cast<uint32_t>(std::strlen(owner) + 1) : 0;
  return const_cast<char*>(owner);
}

int32_t open_input(FileControlBlock* file, PluginStatusBlock* status) {
  uint32_t length = 0;
  void* owner = owner_of(file, &length);
  return btrv_call(status, BTRV_OPEN, file, owner, &length, file->path, BTRV_MODE_INPUT);
}

bool can_create(const FileGroup* group) {
  return group != nullptr && group->info.btrieve_file_spec.create_data != nullptr &&
         group->info.btrieve_file_spec.create_data_length != 0;
}

int32_t create_output(const FileGroup* group, FileControlBlock* file, PluginStatusBlock* status) {
  const BtrieveFileSpec& spec = group->info.btrieve_file_spec;
  uint32_t create_length = spec.create_data_length;
  int32_t result = btrv_call(status, BTRV_CREATE, file, const_cast<void*>(spec.create_data), &create_length,
                             file->path, BTRV_MODE_ACCELERATED);
  if (result != BTRV_OK) return result;
  uint32_t length = 0;
  void* owner = owner_of(file, &length);
  return btrv_call(status, BTRV_OPEN, file, owner, &length, file->path, BTRV_MODE_ACCELERATED);
}

}  // namespace

extern "C" PluginResult kzrfopen(PluginAttributes* /*attr*/, FileGroup* group, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  std::memset(file->position_block, 0, sizeof file->position_block);
  int32_t result;
  if (file->open_mode == OPEN_MODE_READ) {
    result = open_input(file, status);
  } else if (file->open_mode == OPEN_MODE_WRITE) {
    if (group == nullptr) group = file->group;
    if (!can_create(group)) return plugin_error_text(status, kTextNoCreateData);
    result = create_output(group, file, status);
  } else {
    return plugin_error_text(status, kTextInvalidOpenMode);
  }
  if (result != BTRV_OK) return error_status(status, result);
  file->state = 1;
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  if (file->state != 1) return PLUGIN_ERROR;
  uint32_t length = 0;
  const int32_t result = btrv_call(status, BTRV_CLOSE, file, nullptr, &length, file->path, 0);
  if (result != BTRV_OK) return error_status(status, result);
  file->state = 2;
  return PLUGIN_OK;
}
