// The kind of the COBOL relative-file plug-in (dvxcblrl), which its entry
// points (plain_entries.cpp) pass to the shared session, lookup, open,
// read, write and close (cobol_session.cpp, cobol_files.cpp): type code
// 19, organisation 4, "set relative-type", "memory alloc" on an allocation
// failure of the load, writes as request 15, and an end of file that is
// remembered: once status 0x10 has ended a read, every later read of the
// file gives 0 without asking the library (and holds no record).
#include "plugins/cobol/plain_entries.h"

const cobol::FileKind cobol::kPlainKind = {
    {FS_TYPE_COBOL_RELATIVE, true}, cobfs::ORG_RELATIVE, "set relative-type", cobol::END_RELATIVE, false, 0,
};
