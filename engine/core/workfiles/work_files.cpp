// Work files of a sort that does not fit into memory.
//
// Where work files come from, in order of precedence: the caller's
// work-file names (each used once, under its own name; a file that existed
// already is kept at the end), else the work folders (round robin; a folder
// found unusable is dropped from the list), else the system's work folder
// ($TMPDIR or /tmp). A file is made with mode 0600 (platform/workfile.h);
// a folder where none can be made is named in message 84 ("mkstemps", the
// system error number, the folder).
// Unless the request keeps its work files (DVDBG_TMPKEEP), every file the
// engine makes (in a folder, or for a caller's name that did not exist)
// never has a name: it lives through its descriptor only, so whatever ends
// the process (a signal, a crash, SIGKILL), the system reclaims the space
// and nothing is left behind. In a folder its entry's path is the name
// "DMxxxxxx.tmp" that stands for it in the statistics; for a caller's name,
// that name. Kept files are made by name (mkstemps in a folder), keep it
// and stay. A location where a write met a full disk is flagged and gets no
// new file; the block goes to another file.
//
// Each file has a WorkFileEntry, carved with an engine-made path from the
// work-file area that storage preparation sized for DRAVO_TMPOPENMAX files:
// when the area is used up no further file is made (message 33), which is
// the request's limit on open work files. The generated paths are mostly
// much shorter than the room the area keeps for each, so the area alone
// would let several times DRAVO_TMPOPENMAX files in; the count of files
// made is therefore held to DRAVO_TMPOPENMAX (20 when it is not set) as
// well, the same answer as an exhausted area. The entries form a ring,
// newest first; blocks go to the usable files in turn (kzr0gfl1).
//
// Routines:
//   prepare_location_flags  the full-location flags, when the set-up made none.
//   make_first_work_files  at the first full sort area (prepare_work,
//                       run_index_raw.cpp): the first work files, one per name
//                       or folder, or one.
//   make_work_file      make one more work file at the next location.
//   work_file_size_limit  the largest size a file may reach: Linux file systems
//                       set no lower limit than the largest file offset; a
//                       file system that refuses to grow a file (EFBIG) is
//                       treated as a full file by the transfers instead.
//   open_work_file      open (create anew) a caller-named work file.
//   kzr0gfl1            the next usable file after the current one.
//   close_work_file     close every work file.
//   remove_work_files   the end of the request: statistics, close, remove.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/file_identity.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "platform/show_guard.h"
#include "platform/workfile.h"

namespace {

constexpr uint64_t kEntryBytes = sizeof(WorkFileEntry);
constexpr char kPrefix[] = "DM";
constexpr char kSuffix[] = ".tmp";
// "/" + prefix + six unique letters + suffix + terminator
constexpr uint64_t kNameBytes = 1 + sizeof(kPrefix) - 1 + 6 + sizeof(kSuffix) - 1 + 1;
constexpr uint32_t kDefaultOpenMax = 20;  // work files when DRAVO_TMPOPENMAX is not set

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

void system_code_text(int err, const char* path, char* out, size_t size) {
  std::snprintf(out, size, "%d", win_error_from_errno(err, path));
}

uint32_t location_flag_count(const SortContext* ctx) {
  if (ctx->work_directory_count > 0) return ctx->work_directory_count;
  if (ctx->work_file_count > 0) return ctx->work_file_count;
  return 1;
}

bool location_full(const SortContext* ctx, uint32_t index) {
  return ctx->work_location_full != nullptr && index < location_flag_count(ctx) &&
         ctx->work_location_full[index] != 0;
}

// The descriptor an open of the entry's name answered: kept, 0; or -1 (errno
// set) reported as message 32 naming the file, -1.
int take_opened(SortContext* ctx, WorkFileEntry* entry, int fd) {
  if (fd < 0) {
    char code[24];
    system_code_text(errno, entry->path, code, sizeof code);
    msg_put(ctx, 0, MSG_FILE_OPEN, MSGLEVEL_ERROR, entry->path, code);
    return -1;
  }
  entry->fd = fd;
  return 0;
}

// No further location: 2 while the first files are being made and one
// exists; otherwise message 26 (none at all) or 25.
int no_more_locations(SortContext* ctx) {
  if (!ctx->work_files_ready && ctx->work_file_ring != nullptr) return MAKE_WORK_FILE_ENOUGH;
  if (ctx->work_file_ring == nullptr) {
    msg_put(ctx, RC_WORK_FILE_NOT_MADE, MSG_WORK_FILE_NOT_MADE, MSGLEVEL_ERROR);
  } else {
    msg_put(ctx, RC_WORK_SPACE_SHORT, MSG_WORK_SPACE_SHORT, MSGLEVEL_ERROR);
  }
  return MAKE_WORK_FILE_FAILED;
}

// The area has no room for one more entry: 2 during the first creation when
// a file exists, otherwise message 33.
int area_exhausted(SortContext* ctx) {
  if (!ctx->work_files_ready && ctx->work_file_ring != nullptr) return MAKE_WORK_FILE_ENOUGH;
  msg_put(ctx, RC_TOO_MANY_FILES, MSG_TOO_MANY_FILES, MSGLEVEL_ERROR);
  return MAKE_WORK_FILE_FAILED;
}

WorkFileEntry* carve_entry(SortContext* ctx) {
  auto* entry = reinterpret_cast<WorkFileEntry*>(ctx->work_file_area);
  std::memset(entry, 0, kEntryBytes);
  entry->fd = -1;
  return entry;
}

// A caller's name that does not exist yet must not be the name of an output
// (compared byte by byte).
bool names_an_output(const SortContext* ctx, const char* name) {
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    for (FileControlBlock* file = group->file_list ? group->file_list : group->file; file != nullptr;
         file = file->next) {
      if (file->path != nullptr && std::strcmp(file->path, name) == 0) return true;
    }
  }
  return false;
}

// 1 the name is the same file as one the request uses already, 0 it is
// not, -1 a name could not be resolved (reported).
int same_as_request_file(SortContext* ctx, const char* name) {
  auto check = [&](const char* other) -> int {
    if (other == nullptr || *other == '\0') return 0;
    return is_same_file(ctx, name, other);
  };
  int r;
  if (!ctx->input_from_stdin) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
        if ((r = check(file->path)) != 0) return r;
      }
    }
  }
  if (!ctx->output_to_stdout) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      for (FileControlBlock* file = group->file_list ? group->file_list : group->file; file != nullptr;
           file = file->next) {
        if ((r = check(file->path)) != 0) return r;
      }
    }
  }
  if ((r = check(ctx->message_file_name)) != 0) return r;
  if ((r = check(ctx->user_attribute_file)) != 0) return r;
  WorkFileEntry* entry = ctx->work_file_ring;
  if (entry != nullptr) {
    do {
      if ((r = check(entry->path)) != 0) return r;
      entry = entry->next;
    } while (entry != ctx->work_file_ring);
  }
  return 0;
}

// Step 6: the new file joins the ring. A file the engine made has no name
// unless the request keeps its work files, so none is removed at the end.
int finish_entry(SortContext* ctx, WorkFileEntry* entry, uint64_t entry_bytes, bool made_by_engine) {
  ++ctx->work_files_created;
  entry->number = ctx->work_files_created;
  entry->size_limit = work_file_size_limit(ctx, entry);
  entry->state = WFSTATE_USABLE;
  entry->delete_at_end = 0;
  if (ctx->work_file_ring == nullptr) {
    entry->next = entry;
    ctx->work_file_last = entry;
  } else {
    entry->next = ctx->work_file_ring;
    ctx->work_file_last->next = entry;
  }
  ctx->work_file_ring = entry;
  ctx->work_file_area += entry_bytes;
  ctx->work_file_area_left -= entry_bytes;
  // From the first file on, an abnormal end removes what exists.
  ctx->work_files_in_use = 1;
  // The file must be there: asked through its descriptor, since it may
  // have no name.
  struct stat st;
  if (made_by_engine && file_fstat(entry->fd, &st) != 0) {
    msg_put(ctx, RC_WORK_FILE_NOT_MADE, MSG_WORK_FILE_NOT_MADE, MSGLEVEL_ERROR);
    return MAKE_WORK_FILE_FAILED;
  }
  return MAKE_WORK_FILE_MADE;
}

// A caller's name that does not exist: a file without a name in that
// name's folder stands for it (it never takes the name). 0, or -1 after
// message 32.
int open_unnamed_work_file(SortContext* ctx, WorkFileEntry* entry) {
  return take_opened(ctx, entry, workfile_create_unnamed_at(entry->path));
}

int make_from_names(SortContext* ctx) {
  while (ctx->next_work_file_name < ctx->work_file_count) {
    uint32_t index = ctx->next_work_file_name++;
    const char* name = ctx->work_file_names[index];
    bool names_left = ctx->next_work_file_name < ctx->work_file_count;
    auto skip = [&]() { return names_left ? MAKE_WORK_FILE_RETRY : no_more_locations(ctx); };
    if (name == nullptr || location_full(ctx, index)) return skip();
    struct stat st;
    bool existed = file_stat(name, &st) == 0;
    if (!existed) {
      int err = errno;
      if (err != ENOENT) {
        msg_put(ctx, 0, MSG_BAD_ATTRIBUTE, MSGLEVEL_ERROR, name);
        return skip();
      }
      if (names_an_output(ctx, name)) {
        msg_put(ctx, 0, MSG_SAME_FILE, MSGLEVEL_ERROR, name);
        return skip();
      }
    } else {
      if (S_ISDIR(st.st_mode)) {
        msg_put(ctx, 0, MSG_BAD_FORMAT, MSGLEVEL_ERROR, name);
        return skip();
      }
      int same = same_as_request_file(ctx, name);
      if (same < 0) return MAKE_WORK_FILE_FAILED;
      if (same == 1) {
        msg_put(ctx, 0, MSG_SAME_FILE, MSGLEVEL_ERROR, name);
        return skip();
      }
    }
    WorkFileEntry* entry = carve_entry(ctx);
    entry->path = const_cast<char*>(name);
    entry->location_index = index;
    const bool unnamed = !existed && (ctx->keep_work_files & 1) == 0;
    if ((unnamed ? open_unnamed_work_file(ctx, entry) : open_work_file(ctx, entry)) != 0) return skip();
    return finish_entry(ctx, entry, kEntryBytes, !existed);
  }
  return no_more_locations(ctx);
}

int make_in_folder(SortContext* ctx, const char* folder, uint32_t index, bool system_folder) {
  uint64_t folder_length = std::strlen(folder);
  uint64_t need = round_up8(kEntryBytes + folder_length + kNameBytes);
  if (ctx->work_file_area_left < need) return area_exhausted(ctx);
  std::string path;
  int fd = (ctx->keep_work_files & 1) != 0 ? workfile_create(folder, kPrefix, kSuffix, &path)
                                           : workfile_create_unnamed(folder, kPrefix, kSuffix, &path);
  if (fd < 0) {
    int err = errno;
    // Message 84, not 83: a missing or unwritable folder is told by its name.
    msg_put(ctx, 0, MSG_SYSTEM_CALL_PATH, MSGLEVEL_ERROR, "mkstemps", win_error_from_errno(err, folder), folder);
    if (system_folder) {
      if (!ctx->work_files_ready && ctx->work_file_ring != nullptr) return MAKE_WORK_FILE_ENOUGH;
      msg_put(ctx, RC_WORK_FILE_NOT_MADE, MSG_WORK_FILE_NOT_MADE, MSGLEVEL_ERROR);
      return MAKE_WORK_FILE_FAILED;
    }
    ctx->work_directories[index] = nullptr;  // an unusable folder is dropped
    return MAKE_WORK_FILE_RETRY;
  }
  if (path.size() + 1 > need - kEntryBytes) {
    // cannot happen with the names workfile_create makes; never overrun the area
    file_close(fd);
    if ((ctx->keep_work_files & 1) != 0) file_unlink(path.c_str());
    return area_exhausted(ctx);
  }
  WorkFileEntry* entry = carve_entry(ctx);
  char* text = reinterpret_cast<char*>(ctx->work_file_area + kEntryBytes);
  std::memcpy(text, path.c_str(), path.size() + 1);
  entry->path = text;
  entry->fd = fd;
  entry->location_index = index;
  return finish_entry(ctx, entry, need, true);
}

int make_from_folders(SortContext* ctx) {
  uint32_t count = ctx->work_directory_count;
  uint32_t start = ctx->next_work_directory < count ? ctx->next_work_directory : 0;
  for (uint32_t tried = 0; tried < count; ++tried) {
    uint32_t index = (start + tried) % count;
    const char* folder = ctx->work_directories[index];
    if (folder == nullptr || location_full(ctx, index)) continue;
    struct stat st;
    // a folder whose attributes cannot be read counts as a folder here: a
    // missing one fails when the file is made
    if (file_stat(folder, &st) == 0 && !S_ISDIR(st.st_mode)) {
      msg_put(ctx, 0, MSG_BAD_FORMAT, MSGLEVEL_ERROR, folder);
      // Message 29 has no room for why: the work folder is no folder.
      msg_put(ctx, 0, MSG_NOT_FOLDER, MSGLEVEL_SUMMARY, (std::string(folder) + "/").c_str());
      ctx->work_directories[index] = nullptr;
      continue;
    }
    int answer = make_in_folder(ctx, folder, index, false);
    // round robin: the next file is tried in the next folder (an area too
    // small for this folder's name leaves the turn where it is)
    ctx->next_work_directory = answer == MAKE_WORK_FILE_ENOUGH ? index : (index + 1 < count ? index + 1 : 0);
    return answer;
  }
  return no_more_locations(ctx);
}

}  // namespace

WorkFileEntry* runs_work_file_by_number(SortContext* ctx, uint32_t number) {
  if (number == 0 || ctx->work_file_ring == nullptr) return nullptr;
  WorkFileEntry* entry = ctx->work_file_ring;
  do {
    if (entry->number == number) return entry;
    entry = entry->next;
  } while (entry != ctx->work_file_ring);
  return nullptr;
}

int make_work_file(SortContext* ctx) {
  // A new file shows (a message, the count of files made): after the
  // write-behind's barrier, and not at all when its write ended the request.
  if (barrier_close(ctx) != 0) return MAKE_WORK_FILE_FAILED;
  // Whatever the transfers queued so far did to the folders (a full disk,
  // a file that could not be written) is known before a new file is made.
  work_io_settle(ctx, nullptr);
  const uint32_t open_max = ctx->work_open_max != 0 ? ctx->work_open_max : kDefaultOpenMax;
  if (ctx->work_file_area == nullptr || ctx->work_file_area_left < kEntryBytes ||
      ctx->work_files_created >= open_max) {
    return area_exhausted(ctx);
  }
  if (ctx->work_file_count > 0) return make_from_names(ctx);
  if (ctx->work_directory_count > 0) return make_from_folders(ctx);
  if (location_full(ctx, 0)) {
    msg_put(ctx, RC_WORK_SPACE_SHORT, MSG_WORK_SPACE_SHORT, MSGLEVEL_ERROR);
    return MAKE_WORK_FILE_FAILED;
  }
  std::string folder = workfile_default_folder();
  return make_in_folder(ctx, folder.c_str(), 0, true);
}

uint64_t work_file_size_limit(SortContext* /*ctx*/, WorkFileEntry* entry) {
  struct statvfs volume;
  if (entry->fd >= 0 && file_fstatvfs(entry->fd, &volume) == 0) return static_cast<uint64_t>(INT64_MAX);
  return 0xFFFFFFFFu;  // the volume cannot be asked: the narrowest limit
}

int open_work_file(SortContext* ctx, WorkFileEntry* entry) {
  show_guard_check("open_work_file");  // a work file made: as platform/workfile.h's makers check
  return take_opened(ctx, entry, file_open(entry->path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

WorkFileEntry* kzr0gfl1(SortContext* ctx) {
  if (ctx->work_file_ring != nullptr) {
    WorkFileEntry* start = ctx->work_file_current != nullptr ? ctx->work_file_current->next : ctx->work_file_ring;
    WorkFileEntry* entry = start;
    do {
      if (entry->state == WFSTATE_USABLE || entry->state == WFSTATE_REUSABLE) {
        ctx->work_file_current = entry;
        return entry;
      }
      entry = entry->next;
    } while (entry != start);
  }
  runs_logic_error(ctx, "kzr0gfl1", 100);
  return nullptr;
}

int prepare_location_flags(SortContext* ctx) {
  if (ctx->work_location_full != nullptr) return 0;
  // the set-up makes the flags; a request without them gets them here
  uint64_t bytes = sizeof(uint32_t) * location_flag_count(ctx);
  ctx->work_location_full = static_cast<uint32_t*>(pool_alloc(ctx, POOL_REQUEST, bytes));
  if (ctx->work_location_full == nullptr) return -1;
  std::memset(ctx->work_location_full, 0, bytes);
  return 0;
}

int make_first_work_files(SortContext* ctx) {
  uint32_t wanted = ctx->work_file_count > 0 ? ctx->work_file_count
                    : ctx->work_directory_count > 0 ? ctx->work_directory_count
                                                   : 1;
  uint32_t made = 0;
  while (made < wanted) {
    int answer = make_work_file(ctx);
    if (answer == MAKE_WORK_FILE_MADE) {
      ++made;
    } else if (answer == MAKE_WORK_FILE_ENOUGH) {
      break;
    } else if (answer == MAKE_WORK_FILE_FAILED) {
      return -1;
    }
  }
  ctx->work_files_in_use = 1;
  ctx->work_files_ready = 1;
  return 0;
}

int close_work_file(SortContext* ctx) {
  work_io_end(ctx);  // no transfer may still use a descriptor
  int before = ctx->header.result_code;
  bool failed = false;
  WorkFileEntry* entry = ctx->work_file_ring;
  if (entry == nullptr) return 0;
  do {
    if (entry->fd >= 0) {
      if (file_close(entry->fd) != 0) {
        char code[24];
        system_code_text(errno, entry->path, code, sizeof code);
        msg_put(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, MSGLEVEL_ERROR, entry->path, code);
        failed = true;
      }
      entry->fd = -1;
    }
    entry = entry->next;
  } while (entry != ctx->work_file_ring);
  return failed && before == 0 && ctx->header.result_code != 0 ? -1 : 0;
}

int remove_work_files(SortContext* ctx) {
  work_io_end(ctx);
  msg_put(ctx, 0, msg_statistics(MSG_WORK_FILES_USED), MSGLEVEL_SYSTEM, static_cast<int>(ctx->work_files_created));
  if (ctx->work_file_ring == nullptr) return 0;
  int result = close_work_file(ctx);
  WorkFileEntry* entry = ctx->work_file_ring;
  do {
    char size[24];
    msg_put(ctx, 0, msg_statistics(MSG_WORK_WRITES_FOR), MSGLEVEL_DEBUG, entry->path, runs_int_figure(entry->writes));
    msg_put(ctx, 0, msg_statistics(MSG_WORK_READS_FOR), MSGLEVEL_DEBUG, entry->path, runs_int_figure(entry->reads));
    msg_put(ctx, 0, msg_statistics(MSG_WORK_FILE_SIZE_FOR), MSGLEVEL_DEBUG,
            entry->path, runs_u64_text(entry->allocated, size));
    if (entry->delete_at_end) {
      if (file_unlink(entry->path) != 0) {
        int err = errno;
        msg_put(ctx, 0, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, "unlink", win_error_from_errno(err, entry->path));
      }
      entry->delete_at_end = 0;  // removed (or tried): never twice
    }
    entry = entry->next;
  } while (entry != ctx->work_file_ring);
  return result;
}
