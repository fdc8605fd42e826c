// Extended attributes of files: POSIX access control lists, security
// labels and user attributes live there, so a file that takes another's
// place takes them along (output_file.h).
//
//   file_copy_xattrs  copies every extended attribute that can be read
//                     from one file onto an open file (listxattr,
//                     getxattr, fsetxattr). The file read from may be
//                     given by a descriptor opened with O_PATH, which
//                     needs no permission to read the file: its
//                     attributes are then read through its name under
//                     /proc/self/fd, and so access control lists and
//                     security labels come along from a file the process
//                     may write but not read (user attributes need read
//                     permission and do not). Best effort: an attribute
//                     that cannot be read, or not set (a security label
//                     without the privilege to relabel), is skipped and
//                     counted in *report (which may be nullptr). A file
//                     system without extended attributes has none to give
//                     and answers 0. Answers the number of attributes not
//                     carried over (0 when everything came along), or -1
//                     with errno (also in report->first_error) when the
//                     list itself could not be read for another reason
//                     than a file system without attributes.
#pragma once

#include <cstdint>

// What a copy of extended attributes left behind.
struct XattrCopyReport {
  uint32_t unread;        // attributes listed but not readable (no permission, gone meanwhile)
  uint32_t unset;         // attributes read but refused by the new file
  int first_error;        // errno of the first attribute left behind (or of the list); 0 when none
  char first_name[64];    // that attribute's name, cut to 63 bytes; "" for the list or when none
};

int file_copy_xattrs(int from_fd, int to_fd, XattrCopyReport* report);
