// The name through which a test reaches a work file's bytes.
//
// The engine's work files lose their names as soon as they are made and
// live on through their descriptors, so a test reads and changes them
// through /proc/self/fd, which reaches kept and caller-named files alike.
#pragma once

#include <string>

#include "engine/context/work_file.h"

inline std::string work_file_name(const WorkFileEntry* entry) { return "/proc/self/fd/" + std::to_string(entry->fd); }
