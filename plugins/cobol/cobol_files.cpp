// What the four COBOL plug-ins do alike with a file (see cobol_files.h).
#include "plugins/cobol/cobol_files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/plugin_error.h"
#include "common/pool.h"
#include "dravonix/drvo.h"
#include "platform/fileio.h"
#include "platform/oserror.h"

namespace cobol {

namespace {

constexpr int32_t kRecordType = 2;         // item 37 of every write
constexpr uint8_t kReadFlag = 0x80;        // item 25
constexpr uint8_t kWriteFlag = 0x00;       // item 26 (indexed writes)
constexpr uint32_t kLengthWord = 4;        // the length word of a variable record
constexpr int32_t kErrorInvalidName = 123; // a wildcard in the name
// Compared with what win_error_from_errno returns, so it has to stay in that function's numbering
// and not become an errno value.
constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorIsFolder = 5;

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. Working in 64 bits keeps a length near
// the 32-bit maximum from wrapping to 0.
uint64_t round4(uint64_t n) { return (n + 3) & ~static_cast<uint64_t>(3); }

// Reads byte by byte, so p needs no alignment and the host's byte order does not matter. The casts
// come before the shifts to keep a high top byte out of an int's sign bit.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The counterpart of le32: 300 is stored as 2C 01 00 00.
void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// True when the request has already recorded a failure or was cancelled:
// its outputs are not complete. The engine's context begins with its
// published fields.
bool request_failed(const PluginStatusBlock* status) {
  const auto* published = reinterpret_cast<const SortContextPublished*>(status->context);
  // Without a context there is nothing to consult, and the request counts as not failed.
  return published != nullptr && (published->header.result_code != 0 || published->cancel_requested == 1);
}

int32_t add_handle(const Call& call, const FileControlBlock* file, const char* text) {
  return add_string(call, cobfs::ITEM_HANDLE, file->cobol_handle_length, file->cobol_handle, text);
}

}  // namespace

// The outcome is left in three places: the return value says whether to go on, *result holds the
// plug-in's answer, and the file block keeps the error number, size and not_found mark. The
// FileStatRecord is obtained before the lookup because both a missing and a found file store a
// size in it.
bool stat_lookup(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status, PluginResult* result) {
  if (attr->record_form == 0) {
    file->os_error = -1;
    plugin_error_text(status, "none specify recform");
    *result = PLUGIN_LIMIT_TOO_SMALL;
    return false;
  }
  // A record from an earlier lookup is reused. A new one comes from the request's pool and is not
  // freed here; a missing context is reported like a failed allocation.
  if (file->stat_record == nullptr) {
    void* record = status->context != nullptr ? pool_alloc(status->context, POOL_REQUEST, sizeof(FileStatRecord))
                                              : nullptr;
    if (record == nullptr) {
      plugin_error_text(status, "memory alloc");
      *result = PLUGIN_NO_MEMORY;
      return false;
    }
    std::memset(record, 0, sizeof(FileStatRecord));
    file->stat_record = static_cast<FileStatRecord*>(record);
  }
  const char* path = file->path != nullptr ? file->path : "";
  *result = PLUGIN_ERROR;
  // Tested before file_stat, because * and ? can be ordinary name characters on some file systems
  // and the lookup might then succeed.
  if (std::strpbrk(path, "*?") != nullptr) {
    file->os_error = kErrorInvalidName;
    plugin_error_number(status, kErrorInvalidName);
    return false;
  }
  struct stat st;
  if (file_stat(path, &st) != 0) {
    // errno is read straight after the failed lookup, before another call can change it.
    const int32_t code = win_error_from_errno(errno, path);
    // All ones marks the size as unknown, which a real size of 0 for an empty file could not do.
    file->stat_record->file_size = ~static_cast<uint64_t>(0);
    file->not_found = 1;
    // A missing output is expected, since the open is to create it; not_found stays 1 as the sign
    // of that. Another error on an output, or a missing input, still fails.
    if (file->open_mode == OPEN_MODE_WRITE && code == kErrorFileNotFound) {
      *result = PLUGIN_OK;
      return true;
    }
    file->os_error = code;
    plugin_error_number(status, static_cast<uint32_t>(code));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    file->os_error = kErrorIsFolder;
    plugin_error_number(status, kErrorIsFolder);
    return false;
  }
  file->not_found = 0;
  file->stat_record->file_size = static_cast<uint64_t>(st.st_size);
  *result = PLUGIN_OK;
  return true;
}

CobolRuntimeSession* session_or_fail(PluginStatusBlock* status) {
  CobolRuntimeSession* s = cobol_session(status);
  if (s == nullptr) plugin_error_text(status, "library is not opened");
  return s;
}

// Leaves the request unsent so that the caller can append its own items, as open_plain does,
// before finish_open sends it. A null path goes out as an empty name, and the length leaves out
// the terminating zero.
int32_t begin_open(const FileKind& kind, const Call& call, FileControlBlock* file) {
  const char* path = file->path != nullptr ? file->path : "";
  start_request(call);
  if (add_number(call, cobfs::ITEM_REQUEST, cobfs::REQ_OPEN, "set open-request") != 0 ||
      add_number(call, cobfs::ITEM_ORGANISATION, kind.organisation, kind.organisation_text) != 0 ||
      add_string(call, cobfs::ITEM_FILE_NAME, static_cast<uint32_t>(std::strlen(path)),
                 reinterpret_cast<const uint8_t*>(path), "set user-filename") != 0)
    return -1;
  return 0;
}

// Expects a request started by begin_open. The status is checked before the handle is read, so a
// refused open is reported with the library's own status item.
int32_t finish_open(const FileKind& kind, const Call& call, FileControlBlock* file) {
  if (send_request(call, nullptr) != 0) return -1;
  uint8_t first = 0;
  ReplyItem item{};
  if (read_status(call, kTextReadMessage, kTextErrorCode, &first, &item) != 0) return -1;
  if (first != cobfs::ST_OK) return fail_status(call.status, item);

  ReplyItem handle{};
  if (!read_item(call, cobfs::ITEM_HANDLE, &handle)) return plugin_error_text(call.status, "reading file-handle");
  // The handle is kept in the file block's 12 bytes; a longer one cannot be
  // sent back whole, so the open fails rather than lose part of it.
  if (handle.length > cobfs::kHandleMax || (handle.length != 0 && handle.bytes == nullptr))
    return plugin_error_text(call.status, "file-handle too long");
  file->cobol_handle_length = handle.length;
  // Clears what an earlier, longer handle may have left behind. A handle of length 0 is accepted
  // and copies nothing.
  std::memset(file->cobol_handle, 0, sizeof file->cobol_handle);
  if (handle.length != 0) std::memcpy(file->cobol_handle, handle.bytes, handle.length);

  // The reply must confirm the organisation, so that a file of another kind is not read or written
  // with indexed requests.
  if (kind.indexed) {
    ReplyItem organisation{};
    if (!read_item(call, cobfs::ITEM_ORGANISATION, &organisation))
      return plugin_error_text(call.status, "reading index-type");
    if (organisation.length == 0 || organisation.bytes == nullptr || organisation.bytes[0] != cobfs::ORG_INDEXED)
      return plugin_error_text(call.status, "set index-type");
  }
  // Set last, after the reply has passed its checks: close_file accepts state 1 and nothing else,
  // so an open that fails here does not mark the file as open.
  file->state = 1;
  return 0;
}

// The session comes first because the Call needs it. Another open mode than read or write returns
// before send_request, so the request already begun is not sent.
PluginResult open_plain(const FileKind& kind, PluginAttributes* attr, FileGroup* group, FileControlBlock* file,
                        PluginStatusBlock* status) {
  CobolRuntimeSession* s = session_or_fail(status);
  if (s == nullptr) return PLUGIN_ERROR;
  const Call call{s, status};
  if (begin_open(kind, call, file) != 0) return PLUGIN_ERROR;
  uint8_t flags[3];
  if (file->open_mode == OPEN_MODE_READ) {
    flags[0] = 0x00;
    flags[1] = 0x09;
    flags[2] = 0x08;
  } else if (file->open_mode == OPEN_MODE_WRITE) {
    flags[0] = 0x80;
    flags[1] = 0x60;
    flags[2] = 0x09;
  } else {
    return plugin_error_text(status, "invalid open flag");
  }
  // The kind's bits are added to the mode's: an output with an open_flag_or of 0x06 sends 0x86 as
  // its first byte.
  flags[0] |= kind.open_flag_or;
  if (attr->record_form == RECORD_FORM_VARIABLE) flags[2] |= 0x40;
  // Without a group the maximum record length is sent as 0.
  const uint32_t length = group != nullptr ? group->info.record_length : 0;
  if (add_flags(call, cobfs::ITEM_OPEN_FLAGS, sizeof flags, flags, "set open-flag") != 0 ||
      add_number(call, cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(length), "set max-record-length") != 0)
    return PLUGIN_ERROR;
  return finish_open(kind, call, file);
}

// The bool can be ignored because stat_lookup fills result on both outcomes, with PLUGIN_OK where
// it returns true.
PluginResult stat_plain(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  PluginResult result = PLUGIN_OK;
  stat_lookup(attr, file, status, &result);
  return result;
}

// Fills the block until the next record might not fit or the end is reached. An end met after some
// records still returns their bytes; the following call then returns 0, by the route its end_rule
// sets.
PluginResult read_records(const FileKind& kind, RecordInfo* info, FileControlBlock* file,
                          PluginStatusBlock* status, bool variable) {
  CobolRuntimeSession* s = session_or_fail(status);
  if (s == nullptr) return PLUGIN_ERROR;
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->buffer_end < block->data_start) return plugin_error_text(status, "no I/O block");
  // Reset before the first request, so that record_count covers this call's records alone.
  block->current = block->data_start;
  block->record_count = 0;
  if (kind.end_rule == END_RELATIVE && file->relative_end_seen == 1) {
    // Nothing further is asked for; the block holds no record.
    block->data_end = block->data_start;
    return 0;
  }

  const uint32_t length = info->record_length;
  if (length == 0) return plugin_error_text(status, "miss match record-length");
  // The plain forms of the read-variable texts belong to the indexed plug-in.
  const bool own_texts = variable && !kind.indexed;
  const char* request_text = own_texts ? "set read-sequential" : "set read-request";
  const char* handle_text = own_texts ? "reading file-handle" : "set file-handle";
  const char* scan_text = own_texts ? kTextReedMessage : kTextReadMessage;
  // Room for the longest possible record, as the actual length is known only after the library has
  // stored the data. With a maximum of 10, a variable record needs 4 + 12 = 16 free bytes.
  const uint64_t room = variable ? kLengthWord + round4(length) : length;
  const Call call{s, status};
  uint8_t* cur = block->data_start;

  while (static_cast<uint64_t>(block->buffer_end - cur) >= room) {
    uint8_t* area = variable ? cur + kLengthWord : cur;
    start_request(call);
    if (add_number(call, cobfs::ITEM_REQUEST, cobfs::REQ_READ, request_text) != 0 ||
        add_number(call, cobfs::ITEM_ORGANISATION, kind.organisation, kind.organisation_text) != 0 ||
        add_handle(call, file, handle_text) != 0 ||
        add_flags(call, cobfs::ITEM_READ_FLAG, 1, &kReadFlag, "set read-flag") != 0 ||
        add_number(call, cobfs::ITEM_RECORD_LENGTH, static_cast<int32_t>(length), "set record-length") != 0 ||
        send_request(call, area) != 0)
      return PLUGIN_ERROR;
    uint8_t first = 0;
    ReplyItem item{};
    if (read_status(call, scan_text, kTextErrorCode, &first, &item) != 0) return PLUGIN_ERROR;

    if (first == cobfs::ST_END) {
      // Remembered so that the next call can tell the expected status after the end from a real
      // error.
      if (kind.end_rule == END_INDEXED) file->index_end_seen = 1;
      if (kind.end_rule == END_RELATIVE) file->relative_end_seen = 1;
      break;
    }
    // Accepted once, right after a seen end: clearing the mark makes a further such status fall
    // through to fail_status.
    if (first == cobfs::ST_AFTER_END && kind.end_rule == END_INDEXED && file->index_end_seen == 1) {
      file->index_end_seen = 0;
      break;
    }
    if (first != cobfs::ST_OK) return fail_status(status, item);

    ReplyItem got{};
    if (!read_item(call, cobfs::ITEM_RECORD_LENGTH, &got)) return plugin_error_text(status, "read record-length");
    if (variable) {
      // A variable record may be shorter than the maximum, but the fixed form below demands the
      // exact length, since nothing in the block would show the difference.
      if (got.value < 0 || static_cast<uint32_t>(got.value) > length)
        return plugin_error_text(status, "miss match record-length");
      // The length word goes in now that the length is known, into the 4 bytes left free before
      // area. A record of 5 bytes then advances cur by 4 + 8 = 12.
      put_le32(cur, static_cast<uint32_t>(got.value));
      cur += kLengthWord + round4(static_cast<uint32_t>(got.value));
    } else {
      if (got.value < 0 || static_cast<uint32_t>(got.value) != length)
        return plugin_error_text(status, "miss match record-length");
      cur += length;
    }
    block->record_count += 1;
  }
  // Marks the end of the records for the block's next user; the return value is the same distance
  // in bytes.
  block->data_end = cur;
  return static_cast<PluginResult>(cur - block->data_start);
}

// Works through the block record by record. On a failed record block->current is left at its start
// and record_count still includes it: if the third of three 80-byte records is refused, current is
// data_start + 160 and the count is 1.
PluginResult write_records(const FileKind& kind, RecordInfo* info, FileControlBlock* file,
                           PluginStatusBlock* status, bool variable) {
  if (info->size_limit != 0) return PLUGIN_NO_MEMORY;
  CobolRuntimeSession* s = session_or_fail(status);
  if (s == nullptr) return PLUGIN_ERROR;
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->data_end < block->data_start) return plugin_error_text(status, "no I/O block");
  const char* status_text = kind.indexed && variable ? kTextErrorCodeBlank : kTextErrorCode;
  const int32_t request = kind.indexed ? cobfs::REQ_WRITE_INDEXED : cobfs::REQ_WRITE;
  const Call call{s, status};
  uint8_t* cur = block->data_start;

  while (block->record_count > 0) {
    // records_written lives in the file block, so the limit holds across calls. Reaching it is not
    // an error: the loop ends, limit_reached is set, and the bytes taken so far are returned.
    if (info->record_limit != 0 && file->records_written == info->record_limit) {
      file->limit_reached = 1;
      break;
    }
    uint8_t* area = cur;
    uint32_t n = info->record_length;
    if (variable) {
      // The engine's records stand back to back: a length word and its bytes.
      const uint64_t left = static_cast<uint64_t>(block->data_end - cur);
      // The first test has to precede the second: it keeps le32 from reading past the data and the
      // subtraction from wrapping. With 10 bytes left, a length word of 7 is refused because only
      // 6 follow it.
      if (left < kLengthWord || left - kLengthWord < le32(cur)) {
        block->current = cur;
        return plugin_error_text(status, "miss match record-length");
      }
      n = le32(cur);
      area = cur + kLengthWord;
    }
    start_request(call);
    if (add_number(call, cobfs::ITEM_REQUEST, request, "set write-request") != 0 ||
        add_number(call, cobfs::ITEM_ORGANISATION, kind.organisation, kind.organisation_text) != 0 ||
        add_handle(call, file, "set file-handle") != 0 ||
        (kind.indexed && add_flags(call, cobfs::ITEM_WRITE_FLAG, 1, &kWriteFlag, "set write-flag") != 0) ||
        add_number(call, cobfs::ITEM_RECORD_LENGTH, static_cast<int32_t>(n), "set record-length") != 0 ||
        add_number(call, cobfs::ITEM_RECORD_TYPE, kRecordType, "set record-type") != 0 ||
        send_request(call, area) != 0) {
      block->current = cur;
      return PLUGIN_ERROR;
    }
    uint8_t first = 0;
    ReplyItem item{};
    if (read_status(call, kTextReadMessage, status_text, &first, &item) != 0) {
      block->current = cur;
      return PLUGIN_ERROR;
    }
    if (first != cobfs::ST_OK) {
      block->current = cur;
      return fail_status(status, item);
    }
    block->record_count -= 1;
    // Advanced only after the library has accepted the record. Unlike in read_records there is no
    // rounding: a variable record of 5 bytes takes 9.
    cur = area + n;
    file->records_written += 1;
  }
  block->current = cur;
  return static_cast<PluginResult>(cur - block->data_start);
}

// Needs a file that finish_open has marked open. For an input the close is sent even when the
// request has failed.
PluginResult close_file(const FileKind& kind, FileControlBlock* file, PluginStatusBlock* status) {
  if (file->state != 1) return plugin_error_text(status, "file is not opened");
  // Set before anything can fail, so a second close is refused whether or not this one succeeded.
  file->state = 2;
  // An output of a failed request is left unclosed: the library drops it
  // with the session instead of giving it the output's name.
  if (file->open_mode == OPEN_MODE_WRITE && request_failed(status)) return PLUGIN_OK;
  CobolRuntimeSession* s = session_or_fail(status);
  if (s == nullptr) return PLUGIN_ERROR;
  const Call call{s, status};
  start_request(call);
  if (add_number(call, cobfs::ITEM_REQUEST, cobfs::REQ_CLOSE, "set close-request") != 0 ||
      add_number(call, cobfs::ITEM_ORGANISATION, kind.organisation, kind.organisation_text) != 0 ||
      add_handle(call, file, "set file-handle") != 0 || send_request(call, nullptr) != 0)
    return PLUGIN_ERROR;
  uint8_t first = 0;
  ReplyItem item{};
  if (read_status(call, kTextReadMessage, kTextErrorCode, &first, &item) != 0) return PLUGIN_ERROR;
  if (first != cobfs::ST_OK) return fail_status(status, item);
  return PLUGIN_OK;
}

}  // namespace cobol
