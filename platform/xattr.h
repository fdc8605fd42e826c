// Extended attributes of files: POSIX access control lists, security
// labels and user attributes live there, so a file that takes another's
// place takes them along (output_file.h).
//
//   file_copy_xattrs  copies every extended attribute the process may read
//                     from one open file onto another (flistxattr,
//                     fgetxattr, fsetxattr). Best effort: a file system
//                     without extended attributes, or an attribute the
//                     process may not set (a security label without the
//                     privilege to relabel), is skipped. Answers the number
//                     of attributes that could be read but not set (0 when
//                     everything came along), or -1 with errno when the
//                     list itself could not be read for another reason
//                     than a file system without attributes.
#pragma once

int file_copy_xattrs(int from_fd, int to_fd);
