// The kind of the COBOL sequential-file plug-ins, built twice from this
// one source: dvxcblrt (record sequential) and, with
// DVX_COBOL_LINE_SEQUENTIAL, dvxcblrtl (line sequential), which differ only
// in the 06h they OR into the first open-flag byte. Their entry points
// (plain_entries.cpp) pass it to the shared session, lookup, open, read,
// write and close (cobol_session.cpp, cobol_files.cpp): type code 25,
// organisation 2, "set sequential-type", no text on an allocation failure
// of the load, writes as request 15, and an end of file that is not
// remembered: every read after status 0x10 asks the library again, which
// answers 0x10 again.
#include "plugins/cobol/plain_entries.h"

namespace {

#ifdef DVX_COBOL_LINE_SEQUENTIAL
constexpr uint8_t kLineFlag = 0x06;
#else
constexpr uint8_t kLineFlag = 0x00;
#endif

}  // namespace

const cobol::FileKind cobol::kPlainKind = {
    {FS_TYPE_COBOL_SEQUENTIAL, false}, cobfs::ORG_SEQUENTIAL, "set sequential-type", cobol::END_SEQUENTIAL, false,
    kLineFlag,
};
