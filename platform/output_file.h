// Outputs that are put in place only when they are complete.
//
// An existing regular output file is written under a temporary name in its
// own folder and renamed over it once the new file is complete, so a run
// that fails or is interrupted leaves it as it was. Everything else is
// written directly, as a plain open would:
//   - a name that does not exist yet (nothing to lose: the open creates
//     it, and the caller removes it again when the run fails), and one the
//     open must refuse or report;
//   - an output that is not a regular file (a device, a FIFO, a folder);
//   - a file with more than one hard link (a rename would part the links);
//   - a symbolic link that leads nowhere, and any name whose temporary
//     cannot be made beside it (a read-only folder, a name too long) or
//     given the target's mode and owner.
// A symbolic link is followed first: the link stays, its target is
// replaced. The temporary is "<target>.XXXXXX", made exclusively with the
// target's permission bits and owned, as far as the process may, by the
// target's owner.
#pragma once

#include <string>

// The answer of output_replacement_open when the output is to be written
// directly (errno is not meaningful then).
constexpr int OUTPUT_WRITE_DIRECTLY = -2;

// Makes the temporary for the output `path`: its descriptor (read-write,
// close-on-exec), with *target the file it will replace and *temp its own
// path. OUTPUT_WRITE_DIRECTLY when the output is to be opened as it is;
// then *absent (when given) tells whether the name did not exist, so that
// the caller can remove the file its open creates if the run fails.
int output_replacement_open(const char* path, std::string* target, std::string* temp, bool* absent = nullptr);

// Puts a complete temporary in place: 0, or -1 with errno (the temporary is
// then removed and the target left as it was). The descriptor must have
// been closed.
int output_replacement_commit(const char* temp, const char* target);

// Removes a temporary that is not to be used (a failed or cancelled run).
void output_replacement_discard(const char* temp);
