// The kzrf entry points of the three Micro Focus plug-ins, built into
// each library: every one is a thin binding of a routine the three share
// (mf_internal.h), the load with the library's type code and the reads
// and writes through its own routines (mf_exports.h).
//
// kzrfload    reports the type code at the first load, counts the file
// kzrfdelete  lowers the use count ("filesystem is not loaded" at 0)
// kzrfstat    looks the file up (size, existence)
// kzrfopen    opens an input read-only, an output as a new file that
//             takes its name when complete
// kzrfclose   closes the file; a complete output takes its name
// kzrfreadf, kzrfreadv, kzrfwritef, kzrfwritev
//             the library's record routines
#include "plugins/mfcobol/mf_exports.h"

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t max_record_length,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return mf::load(mf::kExports.type_code, group, max_record_length, file, status);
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
  return mf::kExports.read_fixed(info, file, status);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return mf::kExports.read_variable(info, file, status);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return mf::kExports.write_fixed(info, file, status);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return mf::kExports.write_variable(info, file, status);
}
