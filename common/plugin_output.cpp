// The named outputs of the plug-ins that write files themselves
// (plugin_output.h): the record in the request pool, its address in the
// file block.
#include "common/plugin_output.h"

#include <cerrno>
#include <cstring>

#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/output_file.h"

namespace {

static_assert(sizeof(OutputFile*) <= sizeof(FileControlBlock::plugin_reserved), "room for the record's address");

OutputFile* record_of(const FileControlBlock* file) {
  OutputFile* out = nullptr;
  std::memcpy(&out, file->plugin_reserved, sizeof out);
  return out;
}

void set_record(FileControlBlock* file, OutputFile* out) { std::memcpy(file->plugin_reserved, &out, sizeof out); }

// The target's text in the request pool, behind nothing else.
char* keep_in_pool(void* context, const char* text, size_t length) {
  auto* copy = static_cast<char*>(pool_alloc(context, POOL_REQUEST, length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

int plugin_output_open(FileControlBlock* file, PluginStatusBlock* status, const char* path) {
  set_record(file, nullptr);
  auto* out = status->context != nullptr
                  ? static_cast<OutputFile*>(pool_alloc(status->context, POOL_REQUEST, sizeof(OutputFile)))
                  : nullptr;
  if (out == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  if (output_open(out, path, keep_in_pool, status->context) != 0) return -1;
  set_record(file, out);
  return out->fd;
}

int plugin_output_ready(FileControlBlock* file) {
  OutputFile* out = record_of(file);
  if (out == nullptr || !out->cut_pending) return 0;
  return output_before_write(out);
}

int plugin_output_close(FileControlBlock* file, bool keep) {
  OutputFile* out = record_of(file);
  set_record(file, nullptr);
  if (out == nullptr) return file_close(file->handle);
  if (keep) return output_commit(out);
  output_discard(out);
  return 0;
}
