// The named outputs of the file access plug-ins that write files
// themselves (the native and the Micro Focus plug-ins): each is made whole
// before it carries its name (platform/output_file.h), so a run that
// fails, is cancelled or is killed leaves an existing file as it was.
//
// The files of a divided output (an output list whose next file takes
// over when one is full) are kept open and unnamed when they are closed,
// and are named all together, in list order, by the close that ends the
// group's writing (FileControlBlock.group_end, which the engine sets on
// the last close of a run that succeeded; the list's last file ends it
// too): so a run that fails or is killed after the first file was full
// leaves every old file of the list as it was. The listed files the end
// of a run empties are replaced in the same pass. The pass does what may
// fail or take long first, for every file (the sync of those that replace
// a file, the close, the copy over a file written in place), and each
// file then stands by under a temporary name beside its target; then they
// are renamed over their targets, one after the other, and nothing else
// happens between two renames. A stop signal from the first copy on waits
// until every file has its name; SIGKILL between two renames can leave
// the first ones new and the others old (and the temporary names of the
// others beside them).
//
// The record of an open output lives in the request's pool; its address
// is kept in the first bytes of the file's plugin_reserved, where nothing
// else of these plug-ins lives, and stays there while a closed file waits
// for its group's end.
//
//   plugin_output_open       kzrfopen of a named output: its descriptor,
//                            or -1 with errno (ENOMEM when the pool has no
//                            room for the record)
//   plugin_output_ready      before a write puts the first bytes into the
//                            file: a file written streamed loses its old
//                            bytes, a staged one gets its file, and
//                            file->handle is the descriptor to write. 0,
//                            or -1 with errno. Cheap after the first time.
//   plugin_output_write      writes n bytes at the handle's position, as
//                            file_write_full does (a staged piece of a
//                            divided output reserves them on its target's
//                            file system first). 0, or -1 with errno and
//                            *written the bytes written
//   plugin_output_free_bytes the free bytes where the file's bytes end up
//                            (a staged output: its target's file system)
//   plugin_output_work_failed true when the write that just failed was a
//                            staged output's own file in its work folder:
//                            a full work folder is a failure of the run,
//                            never a full output that a division helps
//   plugin_output_close      the close of a named output: the complete
//                            output takes its name, now or with its group
//                            (keep), or it goes, with every file of its
//                            group still waiting, and the targets stay as
//                            they were (not keep: the run failed or was
//                            cancelled). The descriptor is closed either
//                            way. 0, or -1 with errno (keep only: the
//                            file of the group that could not be named,
//                            whose naming_failed is set then, for the
//                            message; the others are then dropped, or,
//                            after a failed rename, the earlier ones
//                            keep their names). An
//                            attribute of a replaced file that could not
//                            be carried over is reported at level 3
//                            (message 173 with the target and the error).
//   plugin_output_release    kzrfdelete of a group: the files of the group
//                            still waiting for their names go (a run that
//                            ended before its outputs were closed)
//   plugin_stage_folders     the folders a staged result may go to, as the
//                            engine chooses its work folders: the first of
//                            DVDBG_TMPDIR, DRAVO_TMPDIR, TEMP, TMP, TMPDIR
//                            that is set, else /tmp (a list separated by
//                            ';')
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dravonix/dvxplugin.h"

int plugin_output_open(FileControlBlock* file, PluginStatusBlock* status, const char* path);
int plugin_output_ready(FileControlBlock* file);
int plugin_output_write(FileControlBlock* file, const void* data, size_t n, size_t* written);
int64_t plugin_output_free_bytes(const FileControlBlock* file);
bool plugin_output_work_failed(const FileControlBlock* file);
int plugin_output_close(FileControlBlock* file, bool keep);
void plugin_output_release(FileControlBlock* first_file);
std::string plugin_stage_folders();
