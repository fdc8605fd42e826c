// The named outputs of the file access plug-ins that write files
// themselves (the native and the Micro Focus plug-ins): each is made whole
// before it carries its name (platform/output_file.h), so a run that
// fails, is cancelled or is killed leaves an existing file as it was.
//
// The OutputFile record of an open output lives in the request's pool; its
// address is kept in the first bytes of the file's plugin_reserved, where
// nothing else of these plug-ins lives.
//
//   plugin_output_open   kzrfopen of a named output: its descriptor, or
//                        -1 with errno (ENOMEM when the pool has no room
//                        for the record)
//   plugin_output_ready  before a write puts the first bytes into the file:
//                        a file written in place loses its old bytes now.
//                        0, or -1 with errno. Cheap after the first time.
//   plugin_output_close  the close of a named output: the complete output
//                        takes its name (keep), or it goes and the target
//                        stays as it was (not keep: the run failed or was
//                        cancelled). The descriptor is closed either way.
//                        0, or -1 with errno (keep only).
#pragma once

#include "dravonix/dvxplugin.h"

int plugin_output_open(FileControlBlock* file, PluginStatusBlock* status, const char* path);
int plugin_output_ready(FileControlBlock* file);
int plugin_output_close(FileControlBlock* file, bool keep);
