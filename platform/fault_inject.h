// Fault injection through the file door, driven by the environment
// variable DVX_FAULT_INJECT, for the reliability tests of the suite.
//
// Every deliverable carries its own copy of the platform layer (the
// command, the engine library and each plug-in), so a table installed
// with file_ops_install reaches only one of them. This variable reaches
// them all: each copy reads it again whenever a file is opened or a work
// file made (fileio.h: file_open, file_mkstemps, file_open_anonymous), so
// a test may set it
// between two requests of one process, or for a whole command it starts.
// While it is unset, nothing changes: the table in use stays the plain
// system calls and reads and writes take no extra step.
//
// The value is a list of rules separated by ';'. PART is matched as a
// substring of the path a file was opened or made with (a file made
// without a name: the name it is made for, file_open_anonymous's
// for_path, such as an output's own name); counts are kept
// per copy of the platform layer, per rule, from the moment the value
// took its current text (any change of the text, even a trailing ';',
// starts them afresh):
//
//   write:PART:N:ERR   writes (write, pwrite) to matching files carry N
//                      bytes in all, then fail with ERR. The write that
//                      crosses N is short, as on a device that fills up;
//                      with ENOSPC or EDQUOT the free space of such a file
//                      (fstatvfs) is what is left of N, and a file cut back
//                      (ftruncate) gives the bytes back.
//   read:PART:N:ERR    reads (read, pread) from matching files deliver N
//                      bytes in all, then fail with ERR.
//   readat:PART:B:ERR  positioned reads (pread) from matching files fail
//                      with ERR whenever they cover byte B of the file, as
//                      at a bad place on a disk; which read fails does not
//                      depend on the order reads are made in, so it suits
//                      reads made side by side on several threads.
//   open:PART:N:ERR    the first N opens or work-file creations of matching
//                      paths succeed; the later ones fail with ERR.
//   vanish:FOLDER:N    once writes to files under FOLDER have carried N
//                      bytes, FOLDER is removed with everything in it, as a
//                      user's "rm -r" would do: files already open stay
//                      usable through their descriptors, no new file can be
//                      made there and removals find nothing. FOLDER must
//                      lie below the private folder of the test process
//                      (DVX_PRIVATE_ENV) or below TMPDIR, as named or with
//                      its links resolved.
//   sync:PART:N:ERR    the first N syncs (fdatasync) of matching files
//                      succeed; the later ones fail with ERR.
//   slow:PART:US       every write (write, pwrite) and sync of matching
//                      files waits US microseconds first, as on a slow
//                      device, whatever signals come meanwhile: a test
//                      stretches a step it means to interrupt.
//   trace:PART:FILE    appends a line to FILE (the rest of the rule, which
//                      may hold ':') for each of these calls on matching
//                      files, in the order they are made, by every copy of
//                      the door of every process: "write PATH" (the first
//                      write of a descriptor), "truncate PATH LENGTH",
//                      "sync PATH", "close PATH", "link PATH NAME" (a file
//                      without a name takes NAME) and "rename FROM TO"
//                      (either matching). PATH is the path the descriptor
//                      was opened or made with, as for the other rules.
//                      FILE must lie below the same folders as vanish's.
//
// ERR is a name (ENOSPC, EDQUOT, EIO, EFBIG, ENOENT, EACCES, EMFILE,
// EROFS, EINTR, EINVAL, EAGAIN) or a number. An item that starts with '#'
// is a tag that nothing reads (a test appends one to start the counts
// afresh). A rule that cannot be read is reported once on standard error
// and ignored. So is a vanish or trace rule whose folder or file lies
// elsewhere ("rule refused"): a test whose own folder was never made
// would name "/work" or "/calls.txt", and the rule would remove or write
// the machine's own files. Such a rule removes and writes nothing.
//
// Example: DVX_FAULT_INJECT='write:/out1:4096:ENOSPC;read:/in:100:EIO'
// Example: DVX_FAULT_INJECT='trace:/tmp/x/:/tmp/calls.txt' writes, for a
// run that replaces /tmp/x/out, "sync /tmp/x/out", "link /tmp/x/out
// /tmp/x/.dvxtmp.abcdef", "rename /tmp/x/.dvxtmp.abcdef /tmp/x/out",
// "close /tmp/x/out".
//
// Only the builds the tests use have it (the CMake option
// DVX_FAULT_INJECTION, which defines the macro of that name): in a
// Release build, which users run, fault_inject_refresh does nothing and
// the variable means nothing.
#pragma once

#if defined(DVX_FAULT_INJECTION)

// Name of the variable.
constexpr const char kFaultInjectVariable[] = "DVX_FAULT_INJECT";

// Reads the variable and, when its text changed, installs the fault table
// (rules present) or the system table (no rules) in this copy of the
// file door. A table a test installed itself through file_ops_install is
// left alone. Called by file_open, file_mkstemps and file_open_anonymous.
void fault_inject_refresh();

#else

inline void fault_inject_refresh() {}

#endif
