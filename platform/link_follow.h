// Following symbolic links the way the kernel's protected_symlinks rule
// allows, for the outputs a run replaces (output_file.h).
//
// A link in a sticky folder that everybody may write (such as /tmp) may
// have been planted there by another user; the kernel follows such a link
// only for the link's owner or for the folder's owner. A program that
// resolves a name by itself (realpath) and then writes to what it found
// would bypass that rule, so this walk applies it to every link it meets,
// whether the kernel's switch for it is on or not.
//
//   path_follow_protected  the file a name leads to. Each component is
//                          looked up in turn (lstat); a link is followed
//                          (its text read and walked in its place, ".."
//                          after a link going up from where the link leads,
//                          as the kernel does) only when it lies in a
//                          folder that is not both sticky and writable by
//                          all, or when its owner is that folder's owner or
//                          the process's effective user. Answers 0 with
//                          *out the path's own text when no link was met,
//                          else the absolute path the links lead to; a last
//                          component that does not exist is fine (the name
//                          of a new file). 1 with *out the path's own text
//                          when the walk meets an entry of the process's
//                          own descriptor folder (/proc/self/fd/N,
//                          /proc/thread-self/fd/N; /dev/stdout and /dev/fd/N
//                          lead there): such a link names an open file, not
//                          a path, and only the kernel can follow it. Any
//                          other link of the process file system
//                          (/proc/self, /proc/thread-self, /proc/PID/cwd,
//                          /proc/PID/root, ...) is read and walked as a path
//                          like any link; a text that is no path (a pipe's
//                          "pipe:[...]", a file's name followed by
//                          " (deleted)") answers -1 with ENOENT, as a
//                          missing file. -1 with errno:
//                          EACCES for a link the rule refuses (the kernel's
//                          own answer), ELOOP after 40 links, or the error
//                          of a lookup on the way (ENOENT, ENOTDIR, EACCES,
//                          ...).
#pragma once

#include <string>

int path_follow_protected(const char* path, std::string* out);
