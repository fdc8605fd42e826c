// The entry points of the COBOL relative-file plug-in (dvxcblrl): the
// shared session, lookup, open, read, write and close (cobol_session.cpp,
// cobol_files.cpp) with the relative kind: type code 19, organisation 4,
// "set relative-type", "memory alloc" on an allocation failure of the
// load, writes as request 15, and an end of file that is remembered: once
// status 0x10 has ended a read, every later read of the file gives 0
// without asking the library (and holds no record).
#include "plugins/cobol/cobol_files.h"

namespace {

const cobol::FileKind kRelativeKind = {
    {FS_TYPE_COBOL_RELATIVE, true}, cobfs::ORG_RELATIVE, "set relative-type", cobol::END_RELATIVE, false, 0,
};

}  // namespace

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t /*max_record_length*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return cobol_load(kRelativeKind.plugin, group, file, status);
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
  return cobol::open_plain(kRelativeKind, attr, group, file, status);
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  return cobol::close_file(kRelativeKind, file, status);
}

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kRelativeKind, info, file, status, false);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kRelativeKind, info, file, status, true);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kRelativeKind, info, file, status, false);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kRelativeKind, info, file, status, true);
}
