// The named outputs of the plug-ins that write files themselves
// (plugin_output.h): the record in the request pool, its address in the
// file block, the files of a divided output that wait for their group's
// end, and the report of attributes a replaced file could not pass on.
//
// Example: the list A, B, C with A and B on a small disk. A fills up: the
// engine closes A (kept open and unnamed: A waits) and opens B; B fills
// up and waits too; the run ends in C, and C's close (group_end, or C
// being the list's last) names them all in one pass: A, B and C are
// sealed (each one that replaces a file synced), then each takes a
// temporary name beside its target and is closed, and only then are the
// three renamed over their targets, A, then B, then C. Had the run failed
// in C, its discarding close would have dropped A and B with it, and
// every old file of the list would have stayed; had a seal failed (a
// write the file system reports only now, a sync), every file of the list
// would have stayed as well. Had B a second hard link (written in place),
// its result would have been copied over it before A took its temporary
// name; a failure of that copy leaves A and C as they were, and the close
// marks B (naming_failed) for the engine's message.
#include "common/plugin_output.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/output_file.h"

namespace {

// One named output of a plug-in.
struct PluginOutput {
  OutputFile out;    // the output itself
  void* context;     // the request's context: pool and messages
  uint8_t waiting;   // closed complete; takes its name with its group's end
  uint8_t _pad[7];   // alignment
};

static_assert(sizeof(PluginOutput*) <= sizeof(FileControlBlock::plugin_reserved), "room for the record's address");

PluginOutput* record_of(const FileControlBlock* file) {
  PluginOutput* out = nullptr;
  std::memcpy(&out, file->plugin_reserved, sizeof out);
  return out;
}

void set_record(FileControlBlock* file, PluginOutput* out) { std::memcpy(file->plugin_reserved, &out, sizeof out); }

// The target's text in the request pool, behind nothing else.
char* keep_in_pool(void* context, const char* text, size_t length) {
  auto* copy = static_cast<char*>(pool_alloc(context, POOL_REQUEST, length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// The first file of the file's group, where its list begins.
FileControlBlock* first_of_group(const FileControlBlock* file) {
  const FileGroup* group = file->group;
  if (group == nullptr) return nullptr;
  return group->file_list != nullptr ? group->file_list : group->file;
}

// Whether a closed, complete output waits for its group's end: a further
// file of its list will be opened, and this close did not end the group.
bool waits_for_group(const FileControlBlock* file) {
  return file->group != nullptr && file->next != nullptr && file->group_end == 0;
}

// Attributes of a replaced file that did not come over, at level 3.
void report_attributes(const PluginOutput* rec) {
  const XattrCopyReport& a = rec->out.attributes;
  if (a.first_error == 0 || rec->context == nullptr) return;
  std::string detail;
  if (a.first_name[0] != '\0') detail = std::string(a.first_name) + ": ";
  detail += std::strerror(a.first_error);
  const uint32_t more = a.unread + a.unset > 1 ? a.unread + a.unset - 1 : 0;
  if (more != 0) detail += " (and " + std::to_string(more) + " more not copied)";
  msg_put(rec->context, 0, MSG_ATTRIBUTE_ERROR, MSGLEVEL_SUMMARY, rec->out.target, detail.c_str());
}

// The output takes its name. 0, or -1 with errno.
int commit(PluginOutput* rec) {
  if (output_commit(&rec->out) != 0) return -1;
  report_attributes(rec);
  return 0;
}

// Drops every file of the group that waits for its name.
void drop_waiting(const FileControlBlock* file) {
  for (FileControlBlock* f = first_of_group(file); f != nullptr; f = f->next) {
    PluginOutput* rec = record_of(f);
    if (rec == nullptr || !rec->waiting) continue;
    output_discard(&rec->out);
    set_record(f, nullptr);
  }
}

}  // namespace

std::string plugin_stage_folders() {
  for (const char* name : {"DVDBG_TMPDIR", "DRAVO_TMPDIR", "TEMP", "TMP", "TMPDIR"}) {
    const char* value = env_value(name);
    if (value != nullptr) return value;
  }
  return "/tmp";
}

int plugin_output_open(FileControlBlock* file, PluginStatusBlock* status, const char* path) {
  set_record(file, nullptr);
  void* context = status->context;
  auto* rec = context != nullptr ? static_cast<PluginOutput*>(pool_alloc(context, POOL_REQUEST, sizeof(PluginOutput)))
                                 : nullptr;
  const std::string folders = plugin_stage_folders();
  char* kept_folders = context != nullptr ? keep_in_pool(context, folders.data(), folders.size()) : nullptr;
  if (rec == nullptr || kept_folders == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  std::memset(rec, 0, sizeof *rec);
  rec->context = context;
  const uint8_t division = file->group != nullptr ? file->group->info.output_division : status->output_division;
  OutputPlan plan{kept_folders, static_cast<uint8_t>(division != 0 && file->next != nullptr ? 1 : 0), 0, 0};
  if (output_open(&rec->out, path, &plan, keep_in_pool, context) != 0) return -1;
  set_record(file, rec);
  return rec->out.fd;
}

int plugin_output_ready(FileControlBlock* file) {
  PluginOutput* rec = record_of(file);
  if (rec == nullptr) return 0;
  if (output_before_write(&rec->out) != 0) return -1;
  file->handle = rec->out.fd;
  return 0;
}

int plugin_output_write(FileControlBlock* file, const void* data, size_t n, size_t* written) {
  PluginOutput* rec = record_of(file);
  if (rec == nullptr) return file_write_full(file->handle, data, n, written) < 0 ? -1 : 0;
  const int rc = output_write(&rec->out, data, n, written);
  file->handle = rec->out.fd;
  return rc;
}

int64_t plugin_output_free_bytes(const FileControlBlock* file) {
  const PluginOutput* rec = record_of(file);
  return rec != nullptr ? output_free_bytes(&rec->out) : file_free_bytes_fd(file->handle);
}

bool plugin_output_work_failed(const FileControlBlock* file) {
  const PluginOutput* rec = record_of(file);
  return rec != nullptr && rec->out.stage_failed != 0;
}

int plugin_output_close(FileControlBlock* file, bool keep) {
  PluginOutput* rec = record_of(file);
  if (rec == nullptr) return file_close(file->handle);
  if (!keep) {
    output_discard(&rec->out);
    set_record(file, nullptr);
    drop_waiting(file);
    return 0;
  }
  if (waits_for_group(file)) {
    rec->waiting = 1;
    return 0;
  }
  // The group's end: the files that wait, in list order, then this one,
  // take their names in one pass of renames only; what can fail or take
  // long (a flush the file system reports now, a sync, a close, the copy
  // over a file written in place) is done for all of them first.
  std::vector<PluginOutput*> pass;
  std::vector<FileControlBlock*> files;
  for (FileControlBlock* f = first_of_group(file); f != nullptr && f != file; f = f->next) {
    PluginOutput* earlier = record_of(f);
    if (earlier != nullptr && earlier->waiting) {
      pass.push_back(earlier);
      files.push_back(f);
    }
    set_record(f, nullptr);
  }
  pass.push_back(rec);
  files.push_back(file);
  set_record(file, nullptr);
  if (pass.size() == 1) return commit(rec);  // a file of its own takes a new name directly
  std::vector<OutputFile*> outs;
  for (PluginOutput* p : pass) outs.push_back(&p->out);
  size_t failed = 0;
  size_t named = 0;
  const int rc = output_commit_together(outs.data(), outs.size(), &failed, &named);
  const int err = errno;
  for (size_t i = 0; i < named; ++i) report_attributes(pass[i]);
  if (rc == 0) return 0;
  // The message names the file that could not take its name.
  if (failed < files.size()) files[failed]->naming_failed = 1;
  errno = err;
  return -1;
}

void plugin_output_release(FileControlBlock* first_file) {
  if (first_file != nullptr) drop_waiting(first_file);
}
