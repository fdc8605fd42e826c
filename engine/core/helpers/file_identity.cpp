// File identity.
//
//   full_path_parent_exists  the full path of a name, refusing a name whose
//                            folder part exists but is not a folder.
//   resolve_file_identity    the file a name really opens: device and inode
//                            of an existing file, else its folder resolved
//                            (links followed) plus its name; never a path
//                            with ".." folded as text, which a link in
//                            front of the ".." would make name another
//                            file than the kernel opens.
//   is_same_file             whether two names denote one file (their
//                            identities; names are case-sensitive); 1 the
//                            same, 0 not.
//
// is_same_file answers -1 after full_path_parent_exists has reported (and
// recorded a result code). Every caller then fails the request, so a
// request never succeeds with a result code recorded.
#include "engine/core/helpers/file_identity.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "platform/fileio.h"
#include "platform/paths.h"

int full_path_parent_exists(SortContext* ctx, const char* name, char* out) {
  std::memset(out, 0, FULL_PATH_MAX);
  std::string full = name != nullptr && *name != '\0' ? path_absolute(name) : std::string();
  if (full.empty() || full.size() + 1 > FULL_PATH_MAX) {
    msg_put(ctx, RC_NO_FILE, MSG_NO_FILE, MSGLEVEL_ERROR, name != nullptr ? name : "");
    return -1;
  }
  std::memcpy(out, full.c_str(), full.size());
  // A folder part that exists but is something else cannot hold the file; a
  // folder part that does not exist (yet) passes.
  std::string folder = path_folder(full.c_str());
  if (!folder.empty()) {
    struct stat st;
    if (file_stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      msg_put(ctx, RC_NOT_FOLDER, MSG_NOT_FOLDER, MSGLEVEL_ERROR, name);
      return -1;
    }
  }
  return 0;
}

int resolve_file_identity(SortContext* ctx, const char* name, PathIdentity* out) {
  char full[FULL_PATH_MAX];
  if (full_path_parent_exists(ctx, name, full) != 0) return -1;
  // The name as given: the kernel resolves its links before its "..",
  // which a folded text would not.
  *out = path_identity(name);
  return 0;
}

int is_same_file(SortContext* ctx, const char* name1, const char* name2) {
  PathIdentity id1;
  PathIdentity id2;
  if (resolve_file_identity(ctx, name1, &id1) != 0) return -1;
  if (resolve_file_identity(ctx, name2, &id2) != 0) return -1;
  return path_identity_same(id1, id2) ? 1 : 0;
}
