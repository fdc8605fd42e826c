// The entry points of the COBOL sequential-file plug-ins, built twice from
// this one source: dvxcblrt (record sequential) and, with
// DVX_COBOL_LINE_SEQUENTIAL, dvxcblrtl (line sequential), which differ only
// in the 06h they OR into the first open-flag byte. Both are the shared
// session, lookup, open, read, write and close (cobol_session.cpp,
// cobol_files.cpp) with the sequential kind: type code 25, organisation 2,
// "set sequential-type", no text on an allocation failure of the load,
// writes as request 15, and an end of file that is not remembered: every
// read after status 0x10 asks the library again, which answers 0x10 again.
#include "plugins/cobol/cobol_files.h"

namespace {

#ifdef DVX_COBOL_LINE_SEQUENTIAL
constexpr uint8_t kLineFlag = 0x06;
#else
constexpr uint8_t kLineFlag = 0x00;
#endif

const cobol::FileKind kSequentialKind = {
    {FS_TYPE_COBOL_SEQUENTIAL, false}, cobfs::ORG_SEQUENTIAL, "set sequential-type", cobol::END_SEQUENTIAL, false,
    kLineFlag,
};

}  // namespace

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t /*max_record_length*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return cobol_load(kSequentialKind.plugin, group, file, status);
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
  return cobol::open_plain(kSequentialKind, attr, group, file, status);
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  return cobol::close_file(kSequentialKind, file, status);
}

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kSequentialKind, info, file, status, false);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kSequentialKind, info, file, status, true);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kSequentialKind, info, file, status, false);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kSequentialKind, info, file, status, true);
}
