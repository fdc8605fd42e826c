// A new file written by its name and published without replacing
// anything: for a library that opens its file by path itself (the
// database engine under the Btrieve stand-in), which an output of
// output_file.h, written through its own descriptor, cannot hand its file
// to. The file is made as output_open makes a new output's file (in the
// target's folder, with the permissions a created file gets, through a
// symbolic link only as the protected_symlinks rule allows), then given a
// hidden temporary name beside the target, which the library opens; at
// the end it takes the target's name, unless that name has been taken
// meanwhile.
//
//   named_output_make     the new, empty file under ".<name>.<letters>.tmp"
//                         beside `path` (`long_stem` in place of a name
//                         longer than 200 bytes); its path in *temp. 0, or
//                         -1 with errno: output_open's, or EEXIST when
//                         `path` names a file by now (nothing is made).
//   named_output_publish  the temporary takes the name `path`, which is
//                         never replaced: EEXIST when it is taken by now
//                         (where the file system has no rename that
//                         refuses to replace, a hard link refuses just as
//                         well). On any failure the temporary goes and
//                         whatever stands at `path` stays as it was. Once
//                         named, the folder is synced so that the name
//                         lasts. 0, or -1 with errno.
//   named_output_discard  the temporary goes (errno is kept).
#pragma once

#include <string>

int named_output_make(const char* path, const char* long_stem, std::string* temp);
int named_output_publish(const std::string& temp, const char* path);
void named_output_discard(const std::string& temp);
