// Opening a file a user names for a run to write into in place (the
// message file), with the rule for symbolic links that the outputs follow
// (link_follow.h): a link planted by another user in a shared sticky
// folder (such as /tmp) never leads the run to a file of the planter's
// choosing, whatever the kernel's fs.protected_symlinks switch says.
//
//   file_open_protected(path, flags, mode)
//     resolves path with path_follow_protected, then opens what it found
//     through the file door (file_open) with `flags` (O_CREAT, O_APPEND,
//     ... as the caller asks) plus O_NOFOLLOW, so a last link put there
//     after the walk is refused, and O_NONBLOCK, so the open never waits
//     (a FIFO without a reader, a device that waits on open); O_NONBLOCK is
//     taken off the descriptor again unless the caller asked for it.
//     - A name without a link opens whatever it names: a regular file, a
//       FIFO or a device named directly are all fine.
//     - A name that contained a link must reach a regular file (or be a
//       new name a regular file is made under): a link to a FIFO, a device
//       or a socket is refused with EACCES, as the kernel refuses a link
//       its rule does not let it follow.
//     - A name that leads to an open descriptor of the process
//       (/dev/stderr, /proc/self/fd/2) is opened as given: only the kernel
//       can follow such a link, and what it reaches is the process's own.
//     Returns the descriptor, or -1 with errno: EACCES for a link the rule
//     refuses or a link to a file that is not regular, ELOOP for a last
//     link met at the open or too many links, else the error of the walk
//     or of the open (ENOENT, ENOTDIR, EISDIR, ...).
#pragma once

#include <sys/types.h>

int file_open_protected(const char* path, int flags, mode_t mode = 0666);
