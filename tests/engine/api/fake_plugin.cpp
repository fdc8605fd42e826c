// A stand-in file access plug-in for the engine's set-up tests. Built
// several times under the names of plug-ins that do not exist yet
// (dvxcblidx, dvxcblrl, ...), each reporting the type code given at build
// time (DVX_FAKE_TYPE_CODE) at its first load. It keeps the plug-in's use
// count in the status block as real plug-ins do, and answers stat calls
// with what the test asks for through fake_plugin_control():
//   stat_result   the result of kzrfstat (0, -1 with os_error, -2, -3)
//   form          the record form it records for every input file (0 none)
//   output_exists, output_form
//                 whether an output file is found, and the form it records
//   lengths       the record length it records for file 0, 1, 2, ...
//   load_result   the result of kzrfload (0, -1, -2)
// Every entry point counts its calls. The open/read/write/close entries are
// there for the routine choice only and must not be called. Variants built
// with DVX_FAKE_NO_STAT or DVX_FAKE_NO_WRITEV leave out that entry.
#include <cstdint>
#include <cstring>

#include "dravonix/dvxplugin.h"
#include "fake_plugin.h"

namespace {

FakePluginControl g_control{};

void set_text(PluginStatusBlock* status, const char* text) {
  std::strncpy(status->error_text, text, sizeof status->error_text - 1);
}

}  // namespace

extern "C" DVX_EXPORT FakePluginControl* fake_plugin_control() { return &g_control; }

extern "C" PluginResult kzrfload(PluginAttributes* /*attr*/, FileGroup* /*group*/, uint32_t max_record_length,
                                 FileControlBlock* /*file*/, PluginStatusBlock* status) {
  g_control.load_calls += 1;
  g_control.last_max_record_length = max_record_length;
  if (g_control.load_result == PLUGIN_ERROR) {
    status->detail_code = g_control.detail_code;
    set_text(status, "fake load failed");
    return PLUGIN_ERROR;
  }
  if (g_control.load_result == PLUGIN_NO_MEMORY) return PLUGIN_NO_MEMORY;
  if (status->use_count == 0) status->type_code = DVX_FAKE_TYPE_CODE;
  status->use_count += 1;
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfdelete(PluginAttributes* /*attr*/, FileControlBlock* /*first_file*/,
                                   PluginStatusBlock* status) {
  g_control.delete_calls += 1;
  if (status->use_count <= 0) {
    set_text(status, "nothing loaded");
    return PLUGIN_ERROR;
  }
  status->use_count -= 1;
  return PLUGIN_OK;
}

#ifndef DVX_FAKE_NO_STAT
extern "C" PluginResult kzrfstat(PluginAttributes* /*attr*/, FileControlBlock* file, PluginStatusBlock* status) {
  const uint32_t index = g_control.stat_calls++;
  if (g_control.stat_result != PLUGIN_OK) {
    file->os_error = g_control.os_error;
    set_text(status, "fake stat failed");
    return g_control.stat_result;
  }
  const bool output = file->open_mode == OPEN_MODE_WRITE;
  file->not_found = output && g_control.output_exists == 0 ? 1 : 0;
  if (g_control.form != 0 && !output) file->record_form = g_control.form;
  if (g_control.output_form != 0 && output) file->record_form = g_control.output_form;
  if (index < FakePluginControl::kLengths) file->file_record_length = g_control.lengths[index];
  return PLUGIN_OK;
}
#endif

extern "C" PluginResult kzrfopen(PluginAttributes*, FileGroup*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfclose(PluginAttributes*, FileControlBlock*, PluginStatusBlock*, RecordInfo*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfclose_ucs2(PluginAttributes*, FileControlBlock*, PluginStatusBlock*, RecordInfo*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfreadf(PluginAttributes*, RecordInfo*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfreadv(PluginAttributes*, RecordInfo*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfreadv_ucs2(PluginAttributes*, RecordInfo*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
extern "C" PluginResult kzrfwritef(PluginAttributes*, RecordInfo*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
#ifndef DVX_FAKE_NO_WRITEV
extern "C" PluginResult kzrfwritev(PluginAttributes*, RecordInfo*, FileControlBlock*, PluginStatusBlock*) {
  g_control.other_calls += 1;
  return PLUGIN_ERROR;
}
#endif
