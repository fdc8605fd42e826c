// Message set-up of a classic request.
//
// kzr5msgini is the first stage of every classic request: before it, a
// failure cannot be reported through the request. It sets the message level
// and the console stream from DRVOPRIM (optionfunc 0x80 sends the console
// messages to standard error), names the message file from DRVOFILE, marks
// the request's messages as set up (from here on the engine reports its own
// failures, and the sort commands do not add a message of their own),
// refuses a message file that is also one of the request's data files
// (message 28) and opens it for appending.
//
// Data files compared with the message file, in this order: every input
// path, the output name (or, from layout level 5 on without one, the
// output list: for a Btrieve output the owner names of its description,
// otherwise each entry's path), then the DRAVO_USERATTR file. Files of the
// zpf file systems (codes 35 to 37) are not the engine's to open and are
// skipped.
//
// The extended initialiser (extended_messages.cpp) takes the same first and
// last steps: begin_request_messages (level, stream, message file) and
// finish_request_messages (the DRAVO_USERATTR file, then the opening), with
// same_as_message_file as the one comparison of a name with the message
// file. open_message_file also serves the extended cross-checks, which
// reopen the message file for appending.
#include "engine/api/classic/msg_setup.h"

#include <cerrno>
#include <cstdio>

#include "common/env.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/stub/stub_level.h"
#include "engine/context/file_system_table.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/file_identity.h"
#include "platform/oserror.h"

namespace {

constexpr int kLevelOutputList = 5;

bool zpf_code(uint8_t code) { return code == FS_CODE_ZPF_SEQ || code == FS_CODE_ZPF_REL || code == FS_CODE_ZPF_IDX; }

// The classic request names the data file when it is the message file.
int compare(SortContext* ctx, MessageFileCheck* message_file, const char* data_file) {
  return same_as_message_file(ctx, message_file, data_file, data_file);
}

int compare_data_files(SortContext* ctx, const char* message_name, const DRVOFILE* file, int level) {
  if (file == nullptr) return 0;
  MessageFileCheck check{message_name, {}, false};
  MessageFileCheck* message_file = &check;
  if (const NameList* inputs = file->input_list) {
    const FileSystemCodeList* codes = level >= 1 ? file->input_fs_codes : nullptr;
    uint8_t code = 0;
    for (uint32_t i = 0; i < inputs->count; ++i) {
      // Inputs beyond the code list keep the code of the one before.
      if (codes != nullptr && i < codes->count) code = codes->codes[i];
      if (inputs->names[i] == nullptr || zpf_code(code)) continue;
      if (int r = compare(ctx, message_file, inputs->names[i]); r != 0) return r;
    }
  }
  const uint8_t out_code = file->output_fs_code;
  if (file->output_name != nullptr) {
    if (!zpf_code(out_code)) {
      if (int r = compare(ctx, message_file, file->output_name); r != 0) return r;
    }
  } else if (level >= kLevelOutputList && file->output_list != nullptr) {
    const OutputList* list = file->output_list;
    for (uint32_t i = 0; i < list->count; ++i) {
      const OutputListEntry* entry = list->entries[i];
      if (entry == nullptr) continue;
      if (out_code == FS_TYPE_BTRIEVE) {
        const NameList* names = entry->btrieve.owner_names;
        if (names == nullptr) continue;
        for (uint32_t k = 0; k < names->count; ++k) {
          if (names->names[k] == nullptr) continue;
          if (int r = compare(ctx, message_file, names->names[k]); r != 0) return r;
        }
      } else if (!zpf_code(out_code) && !zpf_code(entry->file.fs_code)) {
        if (int r = compare(ctx, message_file, entry->file.path); r != 0) return r;
      }
    }
  }
  return 0;
}

}  // namespace

int begin_request_messages(SortContext* ctx, const char* message_file, uint8_t msglevel, uint8_t optionfunc) {
  const int stream = (optionfunc & DRVO_OPT_MESSAGES_TO_STDERR) != 0 ? 1 : 0;
  if (msg_init(ctx, message_file, msglevel, stream, 0) != 0) return -1;
  msg_mark_file_requested(ctx);
  return 0;
}

int same_as_message_file(SortContext* ctx, MessageFileCheck* message, const char* other, const char* reported) {
  if (other == nullptr) return 0;
  if (!message->known) {
    if (resolve_file_identity(ctx, message->name, &message->id) != 0) return -1;
    message->known = true;
  }
  PathIdentity id;
  if (resolve_file_identity(ctx, other, &id) != 0) return -1;
  if (!path_identity_same(message->id, id)) return 0;
  msg_put(ctx, RC_SAME_FILE, MSG_SAME_FILE, MSGLEVEL_ERROR, reported);
  return 1;
}

int finish_request_messages(SortContext* ctx, const char* message_file, bool report_message_file) {
  char* user_attributes = env_get(ctx, "DRAVO_USERATTR");
  if (user_attributes == ENV_NO_MEMORY) return -1;
  MessageFileCheck check{message_file, {}, false};
  if (user_attributes != nullptr &&
      same_as_message_file(ctx, &check, user_attributes, report_message_file ? message_file : user_attributes) != 0)
    return -1;

  return open_message_file(ctx, message_file);
}

int open_message_file(SortContext* ctx, const char* name) {
  // msg_open_file drops the name when it fails: the caller's copy of the
  // pointer names it in the message.
  if (msg_open_file(ctx) == 0) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(win_error_from_errno(errno, name)));
  msg_put(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, MSGLEVEL_ERROR, name, digits);
  return -1;
}

int kzr5msgini(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, uint32_t word) {
  if (begin_request_messages(ctx, file != nullptr ? file->message_file : nullptr, prim->msglevel, prim->optionfunc) != 0)
    return -1;
  const char* name = msg_file_name(ctx);
  if (name == nullptr) return 0;
  if (compare_data_files(ctx, name, file, interface_level_index(word)) != 0) return -1;
  return finish_request_messages(ctx, name, false);
}
