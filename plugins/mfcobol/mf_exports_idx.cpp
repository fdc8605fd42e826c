// What dvxmfcblidx's entry points (mf_exports.cpp) bind to: Micro Focus
// indexed files (the data file, read in physical order; input only), type
// code 22.
//
// kzrfreadf   fixed records: every slot the size of one record of the record length
// kzrfreadv   records of any length up to the record length
// kzrfwritef  refuses: nothing is written
// kzrfwritev  refuses: nothing is written
#include "plugins/mfcobol/mf_exports.h"

namespace {

PluginResult read_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  return mf::read_header_and_records(info, file, status, false);
}

PluginResult refuse(RecordInfo* info, FileControlBlock* /*file*/, PluginStatusBlock* status) {
  return mf::refuse_write(info, status);
}

}  // namespace

const mf::Exports mf::kExports = {FS_TYPE_MF_INDEXED, mf::read_indexed_fixed, read_variable, refuse, refuse};
