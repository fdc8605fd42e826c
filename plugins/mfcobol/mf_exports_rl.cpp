// What dvxmfcblrl's entry points (mf_exports.cpp) bind to: Micro Focus
// relative files, type code 23.
//
// kzrfreadf   slots of the record and its marker; empty slots skipped
// kzrfreadv   the file header and slots of header, record area and marker (a 0-byte file is empty)
// kzrfwritef  a slot of the record and 0D 0A per record
// kzrfwritev  the file header and a slot per record
#include "plugins/mfcobol/mf_exports.h"

const mf::Exports mf::kExports = {
    FS_TYPE_MF_RELATIVE,         mf::read_relative_fixed,  mf::read_relative_variable,
    mf::write_relative_fixed,    mf::write_relative_variable,
};
