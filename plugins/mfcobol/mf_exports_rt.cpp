// What dvxmfcblrt's entry points (mf_exports.cpp) bind to: Micro Focus
// record-sequential files, type code 21.
//
// kzrfreadf   fixed records back to back, no header
// kzrfreadv   the file header and slots of records of any length up to the record length (a 0-byte file is empty)
// kzrfwritef  fixed records back to back, with limits and division on a full disk
// kzrfwritev  the file header and a slot per record
#include "plugins/mfcobol/mf_exports.h"

namespace {

PluginResult read_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  return mf::read_header_and_records(info, file, status, true);
}

}  // namespace

const mf::Exports mf::kExports = {
    FS_TYPE_MF_SEQUENTIAL, mf::read_sequential_fixed, read_variable, mf::write_sequential_fixed,
    mf::write_sequential_variable,
};
