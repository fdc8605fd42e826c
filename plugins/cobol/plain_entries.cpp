// The entry points of the COBOL relative- and sequential-file plug-ins
// (dvxcblrl, dvxcblrt, dvxcblrtl), built into each of them: the shared
// session, lookup, open, read, write and close (cobol_session.cpp,
// cobol_files.cpp) with the library's own kind (plain_entries.h), which
// says all in which the plug-ins differ.
#include "plugins/cobol/plain_entries.h"

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t /*max_record_length*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return cobol_load(cobol::kPlainKind.plugin, group, file, status);
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* /*first_file*/,
                                   PluginStatusBlock* status) {
  return cobol_delete(status);
}

extern "C" PluginResult kzrfstat(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status) {
  return cobol::stat_plain(attr, file, status);
}

extern "C" PluginResult kzrfopen(PluginAttributes* attr, FileGroup* group, FileControlBlock* file,
                                 PluginStatusBlock* status) {
  return cobol::open_plain(cobol::kPlainKind, attr, group, file, status);
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  return cobol::close_file(cobol::kPlainKind, file, status);
}

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(cobol::kPlainKind, info, file, status, false);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(cobol::kPlainKind, info, file, status, true);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(cobol::kPlainKind, info, file, status, false);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(cobol::kPlainKind, info, file, status, true);
}
