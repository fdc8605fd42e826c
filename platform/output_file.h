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
// (access control lists, security labels, user attributes; best effort,
// read through a descriptor that needs no read permission: what could not
// be carried over is left in OutputFile.attributes for the caller to
// report).
//
// Durability, one rule for every output: a result that replaces an
// existing file by rename is on the device (fdatasync) before it takes the
// name, so that after a power loss the name leads to the old file or to
// the whole new one; a staged result (below) is synced on its target once
// it is copied over it and the target is cut to its length, before the
// commit returns. A new name is not synced: there is nothing old to lose,
// and the run's time stays the run's. Files written streamed are not
// synced either.
//
// A regular file that no new file can stand in for is staged
// (OUTPUT_STAGED): a file with more than one hard link (a rename would part
// the links), a file whose folder takes no new file from this process (the
// file is writable, its folder is not), or one the new file could not be
// given the owner of (another user's file that the process may write, in a
// folder it shares with that user). The target is opened at once without
// being cut, and stays as it is until the commit: the output's bytes go to
// a file without a name (else one whose name is removed at once) in the
// first usable folder of the plan's list; at the commit the whole result
// is copied over the target from its first byte and the target is cut to
// that length. While it is copied, cut and synced, the signals that ask
// the program to stop only wait (signals.h: signal_hold_begin), so no
// second Ctrl+C tears the file or ends the program before the file is on
// the device; only SIGKILL, a power loss or a failure during that copy
// can leave the target partly written. The room the copy needs
// is reserved on the target's file system first (fallocate, keeping the
// size), so a target whose disk cannot hold the result fails the commit
// untouched. A staged output of a divided output list
// (OutputPlan.divides) reserves its bytes on the target's file system as
// it grows, so that file system's disk full is this output's own, as a new
// file in its folder would meet it; where that file system reserves
// nothing, the target is written streamed instead (below), as it always
// was. A plan that asks for whole files (OutputPlan.whole: a store of
// settings) never stages: a file with a second link is replaced by a new
// one (the other name keeps the old contents), a folder that takes no new
// file fails the open, another user's file becomes the process's own.
//
// Written streamed, the target itself opened without being cut
// (OUTPUT_IN_PLACE):
//   - an output that is not a regular file (a device, a FIFO);
//   - a link to an open descriptor of the process (/dev/stdout, /dev/fd/N);
//   - a staged output of a divided list whose file system reserves nothing.
// Such a regular file keeps its bytes until the first bytes of the run are
// about to be written (output_before_write cuts it then). An output
// written at positions (OutputPlan.positioned) cannot be written to a
// target that cannot seek (a FIFO, a pipe, a socket, a terminal): it is
// refused at the open with ESPIPE, before a FIFO is waited on.
//
// Symbolic links are followed only as the kernel's protected_symlinks rule
// allows (link_follow.h): the link stays, the file it leads to is written.
// A link the rule refuses fails the open with EACCES.
//
//   output_open          decides how the output is written and opens it
//   output_before_write  before the first bytes: cuts a file written
//                        streamed, makes a staged output's file
//   output_write         writes at the output's position (the reservation
//                        of a staged piece of a divided output)
//   output_write_at      writes at a given offset (headers written last);
//                        a target that cannot seek refuses it
//   output_free_bytes    the free space the output's bytes end up in
//   output_commit        the complete output takes its target's name (or
//                        is copied over it)
//   output_seal          a commit in three steps: sealed (complete and
//   output_stand_by      on the device where it replaces a file, nothing
//   output_publish       named yet), standing by under its temporary name
//                        beside its target with its descriptor closed,
//                        then taking its name, which is only a rename (a
//                        staged output is copied over its target then)
//   output_commit_together  outputs that take their names together (a
//                        divided output): every one sealed, then every
//                        staged one copied over its target, then every
//                        other one standing by, then the renames, back to
//                        back; a failure before the first rename names
//                        nothing
//   output_discard       an output that is not to be used goes; the target
//                        stays as it was
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/xattr.h"

// How an output is written (OutputFile.way).
enum : uint8_t {
  OUTPUT_ANONYMOUS = 1,   // a new file without a name yet, in the target's folder
  OUTPUT_NAMED_TEMP = 2,  // a new file under a temporary name beside the target
  OUTPUT_IN_PLACE = 3,    // streamed: the target itself, opened without being cut
  OUTPUT_STAGED = 4,      // a regular file written in place: the result waits in a work folder until the commit
};

// How far a commit in steps has come (OutputFile.step).
enum : uint8_t {
  OUTPUT_WRITING = 0,     // open: written, not yet sealed
  OUTPUT_SEALED = 1,      // output_seal done: complete, nothing named
  OUTPUT_STANDING_BY = 2, // output_stand_by done: under its temporary name, its descriptor closed
};

// Length of the temporary name, without its NUL: ".dvxtmp." and six letters.
constexpr uint32_t OUTPUT_TEMP_NAME_LENGTH = 14;

// Keeps the text of an output's target for as long as its record lives:
// answers a copy of the `length` bytes at `text` followed by a NUL, in
// storage of the caller's (owner: the caller's own pointer), or nullptr
// when there is no room.
using OutputKeepText = char* (*)(void* owner, const char* text, size_t length);

// What the caller tells output_open beside the name.
struct OutputPlan {
  const char* stage_folders;  // folders a staged result may go to, separated by ';', the first usable one taken; nullptr or "": $TMPDIR, else /tmp. Must outlive the output.
  uint8_t divides;            // 1: a further file of the output's list takes over when this one's disk is full
  uint8_t positioned;         // 1: written at offsets too (output_write_at): a target that cannot seek is refused
  uint8_t whole;              // 1: always a new file replacing the target by rename, never staged (a store)
};

// One open output. Plain bytes: a plug-in keeps it in its request's pool.
struct OutputFile {
  int fd;                    // the descriptor the output is written through; -1 once committed, discarded or standing by
  int target_fd;             // OUTPUT_STAGED: the target, open read-write and not cut; else -1
  uint8_t way;               // OUTPUT_ANONYMOUS, _NAMED_TEMP, _IN_PLACE or _STAGED
  uint8_t replaces;          // 1: a new file stands in for an existing one (mode, owner, attributes carried over)
  uint8_t cut_pending;       // streamed regular file: its old bytes go before the first write
  uint8_t divides;           // the plan's divides
  uint8_t reserving;         // staged piece of a divided output: its bytes are reserved on the target's file system
  uint8_t stage_failed;      // staged: the last failure was the staged file's own (its folder), never the target's disk
  uint8_t step;              // OUTPUT_WRITING, _SEALED or _STANDING_BY
  uint8_t synced;            // sealed: the new file is on the device (it replaces a file)
  uint32_t mode;             // replaces: the target's permission bits
  uint32_t name_offset;      // bytes of target before its last component (0: no folder part)
  uint64_t reserved;         // reserving: bytes of the target from offset 0 that are reserved
  uint64_t staged_length;    // staged and sealed: bytes of the result to copy over the target
  uint8_t positioned;        // the plan's positioned
  uint8_t whole;             // the plan's whole
  uint8_t copied;            // staged: the result is copied over the target, cut and synced
  uint8_t _pad43[5];         // alignment
  char temp_name[OUTPUT_TEMP_NAME_LENGTH + 2];  // OUTPUT_NAMED_TEMP (and at the commit): the temporary's name
  const char* target;        // the path the complete output is given (links followed), kept by `keep`
  const char* stage_folders; // the plan's folder list (nullptr: the default)
  XattrCopyReport attributes; // after a commit that replaced a file: the attributes not carried over
};

// Opens the output `path` (read-write, close-on-exec; the target of a
// staged output write-only, its result's file read-write) as `plan` (nullptr:
// no folder list, no division) says and fills *out; the text of its
// target is kept through `keep` (with `owner`). 0, or -1 with errno: the
// error a plain open of the name would give (the folder missing, no
// permission, a folder, a name too long), EACCES for a link the
// protected_symlinks rule refuses, ESPIPE for a positioned output whose
// target cannot seek, or ENOMEM when `keep` had no room. A whole plan
// fails with the error of the new file's making where the folder takes
// none.
int output_open(OutputFile* out, const char* path, const OutputPlan* plan, OutputKeepText keep, void* owner);

// To be called before any byte is written (cheap after the first time): a
// regular file written streamed loses its old bytes now; a staged output
// makes its file in the first folder of its list that takes one, and
// out->fd becomes that file's descriptor. 0, or -1 with errno (staged:
// stage_failed set; the error of the first folder tried).
int output_before_write(OutputFile* out);

// Writes the n bytes at the output's current position (after
// output_before_write), retrying interrupted and short writes. A staged
// piece of a divided output first reserves the bytes on the target's file
// system; what that file system cannot take is not written: the write
// stops there, short, with ENOSPC (or EDQUOT), as a full disk's would. 0,
// or -1 with errno and the bytes that were written in *written (may be
// nullptr); a staged output's own write failure sets stage_failed.
int output_write(OutputFile* out, const void* data, size_t n, size_t* written);

// Writes the n bytes at `offset` of the output (output_before_write
// first, as output_write does), leaving the output's position alone,
// retrying interrupted and short writes: for a header written once the
// rest is known. A descriptor that cannot seek is refused with ESPIPE:
// such a write is never turned into one in order. A staged piece of a
// divided output reserves the bytes first (ENOSPC, nothing written, when
// its target's file system cannot take them all). 0, or -1 with errno.
int output_write_at(OutputFile* out, uint64_t offset, const void* data, size_t n);

// Free bytes for an unprivileged user on the file system the output's
// bytes end up on: the target's for a staged output, else the one of the
// file written. -1 with errno.
int64_t output_free_bytes(const OutputFile* out);

// The complete output takes its target's name; the descriptors are
// closed. A file written streamed that was never written is cut now (the
// run wrote nothing); a staged result is copied over the target, which is
// then cut to its length. 0, or -1 with errno: the close's error (the
// file system reported a write that failed), the sync's, or the link's or
// rename's or the reservation's (ENOSPC) — the target is then as it was
// and nothing is left beside it — or the copy's, which may leave a staged
// target partly written.
int output_commit(OutputFile* out);

// The steps of a commit, for outputs that take their names together.
// output_seal: everything that may fail before any name changes: the
// file system's report of failed writes, the sync of a file that will
// replace another (one whose target exists now), the mode and attributes;
// a staged output's room on its target; a file written streamed is cut if
// never written and closed. output_stand_by: a sealed new file takes its
// temporary name beside its target and its descriptor is closed (nothing
// for the other ways). output_publish: the output takes its target's
// name, by a rename (a staged one: copied over its target, cut and
// synced, and closed). Each 0, or -1 with errno; after a failure of seal
// or stand_by, output_discard leaves the target as it was and removes the
// temporary name.
int output_seal(OutputFile* out);
int output_stand_by(OutputFile* out);
int output_publish(OutputFile* out);

// The `count` outputs at `outs` take their names together, in their
// order: each is sealed; then, with the signals that ask the program to
// stop held (signals.h) until the last name is taken, each staged output
// is copied over its target, cut and synced, each new file stands by
// under its temporary name, and only then are they renamed over their
// targets one after the other. So the renames follow each other with
// nothing between them, a failure of a seal, a copy or a stand-by renames
// nothing (every target stays as it was, except the staged ones copied
// over by then: the one whose copy failed may be partly written, one
// copied before the failure holds its whole result), and a
// stop signal during the pass acts only once every output has its name.
// 0, or -1 with errno: *failed is the index of the output that failed
// (count on success), *named how many outputs from the first on took
// their names (only a failed rename leaves the earlier ones named); every
// output is closed, discarded or published either way.
int output_commit_together(OutputFile* const* outs, size_t count, size_t* failed, size_t* named);

// Closes an output that is not to be used: a new file goes (under its
// temporary name too, once it stands by), the target stays as it was (a
// file written streamed keeps what it has; room a staged output reserved
// on the target is given back). errno is kept.
void output_discard(OutputFile* out);
