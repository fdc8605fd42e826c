// Outputs that carry their name only once they are complete.
//
// A named output is written into a new file in its target's folder that
// has no name yet (O_TMPFILE), and only the complete file is given the
// target's name: a name that did not exist is linked to it directly; an
// existing file is replaced by linking the new one under a short temporary
// name beside it (".dvxtmp." and six letters, whatever the target's name)
// and renaming that over the target. So a run that fails, is cancelled or
// is killed, even by SIGKILL, leaves the target as it was, or no file where
// there was none, and nothing beside it. Where the file system has no files
// without a name, the new file is made under such a temporary name from the
// start and renamed in the same way; only a run killed outright leaves that
// temporary behind.
//
// A replacing file takes over the target's permission bits and, as far as
// the process may, its owner and group when it is made; once complete, and
// before it takes the target's place, the target's extended attributes
// (access control lists, security labels, user attributes; best effort).
//
// Written in place, the target itself opened without being cut:
//   - an output that is not a regular file (a device, a FIFO);
//   - a link to an open file of the process (/dev/stdout, /dev/fd/N);
//   - a file with more than one hard link (a rename would part the links);
//   - a file no new file can stand in for: its folder takes no new file
//     from this process (the file is writable, its folder is not), or the
//     new file cannot be given the target's owner (another user's file
//     that the process may write, in a folder it shares with that user).
// Such a regular file keeps its bytes until the first bytes of the run are
// about to be written (output_before_write cuts it then), so a run that
// fails or is interrupted before that leaves it as it was; a run that fails
// later leaves it cut and partly written.
//
// Symbolic links are followed only as the kernel's protected_symlinks rule
// allows (link_follow.h): the link stays, the file it leads to is written.
// A link the rule refuses fails the open with EACCES.
//
//   output_open          decides how the output is written and opens it
//   output_before_write  before the first bytes: cuts a file written in place
//   output_commit        the complete output takes its target's name
//   output_discard       an output that is not to be used goes; the target
//                        stays as it was
#pragma once

#include <cstddef>
#include <cstdint>

// How an output is written (OutputFile.way).
enum : uint8_t {
  OUTPUT_ANONYMOUS = 1,   // a new file without a name yet, in the target's folder
  OUTPUT_NAMED_TEMP = 2,  // a new file under a temporary name beside the target
  OUTPUT_IN_PLACE = 3,    // the target itself, opened without being cut
};

// Length of the temporary name, without its NUL: ".dvxtmp." and six letters.
constexpr uint32_t OUTPUT_TEMP_NAME_LENGTH = 14;

// Keeps the text of an output's target for as long as its record lives:
// answers a copy of the `length` bytes at `text` followed by a NUL, in
// storage of the caller's (owner: the caller's own pointer), or nullptr
// when there is no room.
using OutputKeepText = char* (*)(void* owner, const char* text, size_t length);

// One open output. Plain bytes: a plug-in keeps it in its request's pool.
struct OutputFile {
  int fd;                    // the descriptor the output is written through; -1 once committed or discarded
  uint8_t way;               // OUTPUT_ANONYMOUS, OUTPUT_NAMED_TEMP or OUTPUT_IN_PLACE
  uint8_t replaces;          // 1: a new file stands in for an existing one (mode, owner, attributes carried over)
  uint8_t cut_pending;       // in place: a regular file whose old bytes go before the first write
  uint8_t _pad7;             // alignment
  uint32_t mode;             // replaces: the target's permission bits
  uint32_t name_offset;      // bytes of target before its last component (0: no folder part)
  char temp_name[OUTPUT_TEMP_NAME_LENGTH + 2];  // OUTPUT_NAMED_TEMP (and at the commit): the temporary's name
  const char* target;        // the path the complete output is given (links followed), kept by `keep`
};

// Opens the output `path` (read-write, close-on-exec) and fills *out; the
// text of its target is kept through `keep` (with `owner`). 0, or -1 with
// errno: the error a plain open of the name would give (the folder
// missing, no permission, a folder, a name too long), EACCES for a link
// the protected_symlinks rule refuses, or ENOMEM when `keep` had no room.
int output_open(OutputFile* out, const char* path, OutputKeepText keep, void* owner);

// To be called before any byte is written: a regular file written in place
// loses its old bytes now (once). 0, or -1 with errno.
int output_before_write(OutputFile* out);

// The complete output takes its target's name; the descriptor is closed.
// A file written in place that was never written is cut now (the run
// wrote nothing). 0, or -1 with errno: the close's error (the file system
// reported a write that failed) or the link's or rename's; the target is
// then as it was and nothing is left beside it.
int output_commit(OutputFile* out);

// Closes an output that is not to be used: a new file goes, the target
// stays as it was (a file written in place keeps what it has). errno is
// kept.
void output_discard(OutputFile* out);
