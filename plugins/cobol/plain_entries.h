// The kind of the relative or sequential plug-in a library is: one source
// of the library defines it (relative_entries.cpp, sequential_entries.cpp),
// and the entry points all those libraries share (plain_entries.cpp) pass
// it on. It is not exported: only the entry points are the library's face.
#pragma once

#include "plugins/cobol/cobol_files.h"

namespace cobol {

extern const FileKind kPlainKind;

}  // namespace cobol
