// Binding file groups to their file access plug-ins.
//
// The engine never reads or writes a record file itself: each file group is
// served by a plug-in library loaded by name. Every request has 25 plug-in
// slots (the FileSystemTable, file_system_table.h); a slot is one pool block
// holding a PluginEntryTable (the library and its entry points) and a
// PluginStatusBlock (the state of the underlying library, shared by every
// group on it). A group's FileSystemTypeCode picks its entry table and its
// status block (fs_slots_for_code); several codes share one status block.
//
//   build_file_system_table  set-up (kzr5cati): builds the slots a classic
//                            request uses, with their library names.
//   fs_slots_for_code        the two slots of a caller's FileSystemTypeCode.
//   kzr5aces                 binds one group: the first group on a table
//                            loads its library (or, failing that, what the
//                            engine edition offers instead: plugin_fallback.h)
//                            and resolves kzrfload,
//                            kzrfdelete and kzrfstat; every group then
//                            calls kzrfload once per file.
//   bind_request_groups      set-up (kzr5init, kzr5ex_init): kzr5aces for
//                            every group the engine reads or writes itself,
//                            counted for the request end.
//   kzr5fscl                 after the cross-checks know the record form:
//                            resolves the group's open, close, read and
//                            write entries by the type code the plug-in
//                            reported at its first load and the form of the
//                            group's first file.
//   kzr5acesdt               at the request end: kzrfdelete for the group,
//                            and the library is released when the last
//                            group on its table goes.
//
// A table's use count counts the groups bound to it, so two native input
// groups load dvxntfs once (use count 2) and the library stays loaded until
// the second release. Libraries are loaded only through lib_load, which
// looks in the configured product folder (never the current directory).
#include "engine/api/setup/plugin_binding.h"

#include "engine/api/setup/plugin_fallback.h"

#include <cstring>
#include <string>

#include "common/libload.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "platform/dynlib.h"

namespace {

constexpr const char* kNativeLibrary = "dvxntfs.dll";
constexpr const char* kCobolRuntime = "COBOL File System";
constexpr const char* kBtrieveLibrary = "DVXBTRV.DLL";

// One built slot of the classic FileSystemTable: the plug-in library and the
// underlying library ("" an empty name, nullptr none).
struct SlotName {
  uint32_t slot;           // FileSystemSlot
  const char* library;     // the plug-in library's logical name ("" an empty slot)
  const char* underlying;  // the underlying library's name, "" empty, nullptr none
};
constexpr SlotName kClassicSlots[] = {
    {FS_SLOT_NATIVE_0, kNativeLibrary, nullptr},
    {FS_SLOT_VQL, "dvxvql.dll", ""},
    {FS_SLOT_EMPTY_8, "", ""},
    {FS_SLOT_COBOL_SEQ, "dvxcblrt.dll", kCobolRuntime},
    {FS_SLOT_COBOL_REL, "dvxcblrl.dll", kCobolRuntime},
    {FS_SLOT_COBOL_IDX, "dvxcblidx.dll", kCobolRuntime},
    {FS_SLOT_MF_SEQ, "dvxmfcblrt.dll", kNativeLibrary},
    {FS_SLOT_MF_REL, "dvxmfcblrl.dll", kNativeLibrary},
    {FS_SLOT_MF_IDX, "dvxmfcblidx.dll", kNativeLibrary},
    {FS_SLOT_EMPTY_15, "", nullptr},
    {FS_SLOT_NATIVE, kNativeLibrary, nullptr},
    {FS_SLOT_BTRIEVE, "dvxbtrieve.dll", kBtrieveLibrary},
    {FS_SLOT_COBOL_SEQ_LINE, "dvxcblrtl.dll", kCobolRuntime},
    {FS_SLOT_COBOL_SPARE_20, "", kCobolRuntime},
    {FS_SLOT_COBOL_SPARE_21, "", kCobolRuntime},
    {FS_SLOT_ZPF_FIRST, "", ""},
    {FS_SLOT_ZPF_FIRST + 1, "", ""},
    {FS_SLOT_ZPF_FIRST + 2, "", ""},
};

// The library name a message names: the file that was tried for a logical
// name (dvxntfs.dll -> dvxntfs.so).
std::string tried_file(const char* logical) {
  if (logical == nullptr || *logical == '\0') logical = kNativeLibrary;
  return dl_file_name(logical);
}

// Name of the underlying library for messages, or "none".
const char* underlying_name(const PluginStatusBlock* status) {
  if (status == nullptr || status->library_name == nullptr || status->library_name[0] == '\0') return "none";
  return status->library_name;
}

template <typename Fn>
bool resolve(void* module, const char* name, Fn* out) {
  void* entry = nullptr;
  if (kzr0saddr(&entry, module, name) != 0 || entry == nullptr) return false;
  *out = reinterpret_cast<Fn>(entry);
  return true;
}

void report_library(SortContext* ctx, const PluginEntryTable* table) {
  std::string file = tried_file(table->library_name);
  msg_put(ctx, RC_FILE_SYSTEM, MSG_FILE_SYSTEM, MSGLEVEL_ERROR, file.c_str());
}

}  // namespace

int build_file_system_table(SortContext* ctx) {
  for (const SlotName& entry : kClassicSlots) {
    auto* slot = static_cast<PluginSlot*>(pool_alloc(ctx, POOL_REQUEST, sizeof(PluginSlot)));
    if (slot == nullptr) return -1;
    std::memset(slot, 0, sizeof *slot);
    slot->table.library_name = entry.library;
    slot->status.library_name = entry.underlying;
    if (entry.slot >= FS_SLOT_ZPF_FIRST) slot->status.server = ctx->zpf_server;
    ctx->plugin_tables[entry.slot] = &slot->table;
    ctx->plugin_status[entry.slot] = &slot->status;
  }
  return 0;
}

int fs_slots_for_code(const SortContext* ctx, uint8_t code, uint32_t* table_slot, uint32_t* status_slot) {
  switch (code) {
    case FS_CODE_DEFAULT:
    case FS_CODE_NATIVE_OLD:
    case FS_TYPE_NATIVE:
      *table_slot = FS_SLOT_NATIVE;
      *status_slot = FS_SLOT_NATIVE;
      return 0;
    case FS_CODE_COBOL_SEQ_OLD:
    case FS_TYPE_COBOL_SEQUENTIAL:
      *table_slot = ctx->cobol_line_sequential ? FS_SLOT_COBOL_SEQ_LINE : FS_SLOT_COBOL_SEQ;
      *status_slot = FS_SLOT_COBOL_SEQ;
      return 0;
    case FS_CODE_VQL:
      *table_slot = FS_SLOT_VQL;
      *status_slot = FS_SLOT_VQL;
      return 0;
    case FS_TYPE_COBOL_INDEXED:
      *table_slot = FS_SLOT_COBOL_IDX;
      *status_slot = FS_SLOT_COBOL_SEQ;
      return 0;
    case FS_TYPE_COBOL_RELATIVE:
      *table_slot = FS_SLOT_COBOL_REL;
      *status_slot = FS_SLOT_COBOL_SEQ;
      return 0;
    case FS_TYPE_BTRIEVE:
      *table_slot = FS_SLOT_BTRIEVE;
      *status_slot = FS_SLOT_BTRIEVE;
      return 0;
    case FS_TYPE_MF_SEQUENTIAL:
      *table_slot = FS_SLOT_MF_SEQ;
      *status_slot = FS_SLOT_MF_SEQ;
      return 0;
    case FS_TYPE_MF_INDEXED:
      *table_slot = FS_SLOT_MF_IDX;
      *status_slot = FS_SLOT_MF_SEQ;
      return 0;
    case FS_TYPE_MF_RELATIVE:
      *table_slot = FS_SLOT_MF_REL;
      *status_slot = FS_SLOT_MF_SEQ;
      return 0;
    case FS_CODE_COBOL_SEQ_LINE:
      *table_slot = FS_SLOT_COBOL_SEQ_LINE;
      *status_slot = FS_SLOT_COBOL_SEQ_LINE;
      return 0;
    default:
      return -1;
  }
}

int kzr5aces(SortContext* ctx, FileGroup* group) {
  PluginEntryTable* table = group->entries;
  PluginStatusBlock* status = group->status;

  if (table->use_count == 0) {
    const char* name = table->library_name;
    if (name == nullptr || *name == '\0') name = kNativeLibrary;
    table->module = lib_load(name);
    if (table->module == nullptr) table->module = plugin_fallback_load(ctx, table);
    if (table->module == nullptr) {
      report_library(ctx, table);
      return -1;
    }
    if (!resolve(table->module, "kzrfload", &table->kzrfload) ||
        !resolve(table->module, "kzrfdelete", &table->kzrfdelete) ||
        !resolve(table->module, "kzrfstat", &table->kzrfstat)) {
      report_library(ctx, table);
      // Nothing of this library is bound: let it go again, so that a later
      // binding starts afresh and the request end finds nothing to release.
      kzr0sdelt(table->module);
      table->module = nullptr;
      table->kzrfload = nullptr;
      table->kzrfdelete = nullptr;
      table->kzrfstat = nullptr;
      return -1;
    }
  }

  table->use_count += 1;
  status->context = ctx;

  for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
    PluginResult r = table->kzrfload(&ctx->attributes, group, group->info.record_length, file, status);
    if (r == PLUGIN_NO_MEMORY) {
      msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      return -1;
    }
    if (r == PLUGIN_ERROR) {
      if (status->library_name != nullptr && status->library_name[0] != '\0')
        ctx->header.sub_error_code = status->detail_code;
      msg_put(ctx, RC_FILE_SYSTEM, MSG_FILE_SYSTEM, MSGLEVEL_ERROR, underlying_name(status));
      return -1;
    }
  }
  return 0;
}

int kzr5fscl(SortContext* ctx, FileGroup* group) {
  PluginEntryTable* table = group->entries;
  const uint8_t code = group->status->type_code;
  const uint8_t form = group->file != nullptr ? group->file->record_form : 0;
  const uint8_t code_set = ctx->attributes.code_set;
  const bool wide = code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE;

  const char* close_name = "kzrfclose";
  const char* read_name = nullptr;
  const char* write_name = nullptr;
  switch (code) {
    case FS_CODE_COBOL_SEQ_OLD:
    case FS_CODE_VQL:
    case FS_TYPE_COBOL_INDEXED:
    case FS_TYPE_COBOL_RELATIVE:
    case FS_TYPE_BTRIEVE:
    case FS_TYPE_MF_SEQUENTIAL:
    case FS_TYPE_MF_INDEXED:
    case FS_TYPE_MF_RELATIVE:
    case FS_TYPE_COBOL_SEQUENTIAL:
      if (form == RECORD_FORM_FIXED) {
        read_name = "kzrfreadf";
        write_name = "kzrfwritef";
      } else if (form == RECORD_FORM_VARIABLE) {
        read_name = "kzrfreadv";
        write_name = "kzrfwritev";
      }
      break;
    case FS_TYPE_NATIVE:
      if (wide) close_name = "kzrfclose_ucs2";
      if (form == RECORD_FORM_FIXED) {
        read_name = "kzrfreadf";
        write_name = "kzrfwritef";
      } else if (form == RECORD_FORM_TEXT) {
        read_name = wide ? "kzrfreadv_ucs2" : "kzrfreadv";
        write_name = "kzrfwritev";
      }
      break;
    default:
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5fscl", 165);
      return -1;
  }
  if (read_name == nullptr) {
    msg_put(ctx, RC_BAD_RECORD_FORMAT, MSG_BAD_RECORD_FORMAT, MSGLEVEL_ERROR);
    return -1;
  }
  if (!resolve(table->module, "kzrfopen", &table->kzrfopen) ||
      !resolve(table->module, close_name, &table->kzrfclose) ||
      !resolve(table->module, read_name, &table->kzrfread) ||
      !resolve(table->module, write_name, &table->kzrfwrite)) {
    report_library(ctx, table);
    return -1;
  }
  return 0;
}

int kzr5acesdt(SortContext* ctx, FileGroup* group) {
  if (group == nullptr || group->entries == nullptr) return 0;
  PluginEntryTable* table = group->entries;
  if (table->use_count < 0) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5acesdt", 92);
    return -1;
  }
  if (table->use_count == 0) return 0;

  if (table->kzrfdelete(&ctx->attributes, group->file, group->status) == PLUGIN_ERROR) {
    msg_put(ctx, RC_FILE_SYSTEM, MSG_FILE_SYSTEM, MSGLEVEL_ERROR, underlying_name(group->status));
    return -1;
  }
  table->use_count -= 1;
  if (table->use_count == 0) {
    kzr0sdelt(table->module);
    // The entry points belong to the library just released.
    table->module = nullptr;
    table->kzrfload = nullptr;
    table->kzrfdelete = nullptr;
    table->kzrfopen = nullptr;
    table->kzrfclose = nullptr;
    table->kzrfread = nullptr;
    table->kzrfwrite = nullptr;
    table->kzrfstat = nullptr;
  }
  return 0;
}

int bind_request_groups(SortContext* ctx) {
  if (!ctx->input_by_caller) {
    // input_group_count counts files in the extended interface (at least
    // one per group), groups in the classic one: it never stops the walk
    // before the chain ends, but keeps it inside the classic count.
    FileGroup* group = ctx->input_groups;
    for (uint32_t g = 0; g < ctx->input_group_count && group != nullptr; ++g, group = group->next) {
      ctx->input_groups_bound += 1;
      if (kzr5aces(ctx, group) != 0) return -1;
    }
  }
  if (!ctx->output_by_caller) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      ctx->output_groups_bound += 1;
      if (kzr5aces(ctx, group) != 0) return -1;
    }
  }
  return 0;
}
