// The saves of the stores of settings (the registry stores, INI and
// profile files): a file's whole content replaced at once.
//
//   file_replace_contents  replaces the whole content of the file at path
//                          (creating it when missing) so that a reader
//                          sees either the old or the new content, never a
//                          mixture, also after a kill or a power loss.
//                          It takes the suite's one output path
//                          (output_file.h) with a whole plan: the bytes go
//                          to a new file without a name in the file's
//                          folder, which takes the name when complete (a
//                          file it replaces is synced before); the old
//                          file's owner and group (as far as the process
//                          may), permission bits and extended attributes
//                          (access control lists among them) come over; a
//                          new file gets 0666 less the umask. A symbolic
//                          link is followed only as the kernel's
//                          protected_symlinks rule allows (never another
//                          user's link in a sticky folder everybody may
//                          write: EACCES), and the link stays. The file is
//                          always replaced by a rename, never written in
//                          place: a second hard link keeps the old
//                          content, a folder the process may not add to
//                          fails (EACCES), and a path that names no
//                          regular file fails (EINVAL, EISDIR). Returns 0,
//                          or -1 with errno; on failure the old file is
//                          untouched and nothing is left beside it.
#pragma once

#include <cstddef>

int file_replace_contents(const char* path, const void* data, size_t n);
