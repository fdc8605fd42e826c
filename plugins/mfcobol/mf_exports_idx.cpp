// The exports of dvxmfcblidx: Micro Focus indexed files (the data file, read in physical order; input only), type code 22.
// Every entry point is a thin binding of a routine the three Micro Focus
// plug-ins share (mf_internal.h).
//
// kzrfload    reports type code 22 at the first load, counts the file
// kzrfdelete  lowers the use count ("filesystem is not loaded" at 0)
// kzrfstat    looks the file up (size, existence)
// kzrfopen    opens an input read-only, an output as a new file that
//             takes its name when complete
// kzrfclose   closes the file; a complete output takes its name
// kzrfreadf   fixed records: every slot the size of one record of the record length
// kzrfreadv   records of any length up to the record length
// kzrfwritef  refuses: nothing is written
// kzrfwritev  refuses: nothing is written
#include "plugins/mfcobol/mf_internal.h"

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t max_record_length,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return mf::load(FS_TYPE_MF_INDEXED, group, max_record_length, file, status);
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* first_file,
                                   PluginStatusBlock* status) {
  return mf::release(first_file, status);
}

extern "C" PluginResult kzrfstat(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  return mf::stat_file(attr, file, status);
}

extern "C" PluginResult kzrfopen(PluginAttributes* /*attr*/, FileGroup* /*group*/, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  return mf::open_file(file, status);
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  return mf::close_file(file, status);
}

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return mf::read_indexed_fixed(info, file, status);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return mf::read_header_and_records(info, file, status, false);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* /*file*/,
                                   PluginStatusBlock* status) {
  return mf::refuse_write(info, status);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* /*file*/,
                                   PluginStatusBlock* status) {
  return mf::refuse_write(info, status);
}
