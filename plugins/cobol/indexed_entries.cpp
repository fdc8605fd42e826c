// The entry points of the COBOL indexed-file plug-in (dvxcblidx) that it
// shares with the other COBOL plug-ins: the session's load and delete
// (cobol_session.cpp) and the read, write and close loops
// (cobol_files.cpp), all with the indexed kind: type code 18,
// organisation 6, "set index-type", an end of file told by 0x10 and a
// following 0x96, writes as request 14 with the write flag.
// kzrfstat and kzrfopen are the plug-in's own (indexed_stat.cpp,
// indexed_open.cpp).
#include "plugins/cobol/indexed_internal.h"

namespace cobol_indexed {

const cobol::FileKind kIndexedKind = {
    {FS_TYPE_COBOL_INDEXED, false}, cobfs::ORG_INDEXED, "set index-type", cobol::END_INDEXED, true, 0,
};

}  // namespace cobol_indexed

using cobol_indexed::kIndexedKind;

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* group, uint32_t /*max_record_length*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  return cobol_load(kIndexedKind.plugin, group, file, status);
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* /*first_file*/,
                                   PluginStatusBlock* status) {
  return cobol_delete(status);
}

extern "C" PluginResult kzrfclose(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status,
                                  RecordInfo* /*info*/) {
  return cobol::close_file(kIndexedKind, file, status);
}

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kIndexedKind, info, file, status, false);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  return cobol::read_records(kIndexedKind, info, file, status, true);
}

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kIndexedKind, info, file, status, false);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return cobol::write_records(kIndexedKind, info, file, status, true);
}
