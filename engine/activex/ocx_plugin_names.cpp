// The plug-in copies of the sort control's engine edition, by slot
// (ocx_plugin_names.h has the table in words).
#include "engine/activex/ocx_plugin_names.h"

#include <cstring>

#include "engine/context/sort_context.h"

namespace {

constexpr const char* kCobolRuntime = "COBOL File System";
// The native slot's copy has this same name, so the MF slots' status blocks name that copy as
// their underlying library.
constexpr const char* kMfUnderlying = "dvxocxfa01.dll";

struct OcxName {
  uint32_t slot;           // FileSystemSlot
  const char* library;     // the copy's logical name
  const char* underlying;  // the status block's library name afterwards (nullptr: none)
};

// Searched by slot, so row order is free, but a slot may appear only once because the first match
// wins. The request's records keep these pointers, which works because they are string literals.
constexpr OcxName kOcxNames[] = {
    {FS_SLOT_VQL, "dvxocxfa09.dll", ""},
    {FS_SLOT_COBOL_SEQ, "dvxocxfa02.dll", kCobolRuntime},
    {FS_SLOT_COBOL_REL, "dvxocxfa03.dll", kCobolRuntime},
    {FS_SLOT_COBOL_IDX, "dvxocxfa04.dll", kCobolRuntime},
    {FS_SLOT_MF_SEQ, "dvxocxfa05.dll", kMfUnderlying},
    {FS_SLOT_MF_REL, "dvxocxfa06.dll", kMfUnderlying},
    {FS_SLOT_MF_IDX, "dvxocxfa07.dll", kMfUnderlying},
    {FS_SLOT_NATIVE, "dvxocxfa01.dll", nullptr},
    {FS_SLOT_BTRIEVE, "dvxocxfa08.dll", "DVXBTRV.DLL"},
    {FS_SLOT_COBOL_SEQ_LINE, "dvxocxfa10.dll", kCobolRuntime},
};

const OcxName* copy_for(uint32_t slot) {
  for (const OcxName& entry : kOcxNames) {
    if (entry.slot == slot) return &entry;
  }
  return nullptr;
}

}  // namespace

// Walks all slots because several may carry the failed name. A repeated call with an ordinary name
// skips slots already renamed, as their text no longer matches.
void rename_ocx_plugin(SortContext* ctx, const char* library) {
  if (ctx == nullptr || library == nullptr) return;
  for (uint32_t slot = 0; slot < FS_SLOT_COUNT; ++slot) {
    PluginEntryTable* table = ctx->plugin_tables[slot];
    if (table == nullptr || table->library_name == nullptr) continue;
    if (std::strcmp(table->library_name, library) != 0) continue;
    const OcxName* copy = copy_for(slot);
    if (copy == nullptr) continue;
    // Only the pointer changes, so library, which may be this very table's old name, still reads
    // correctly for later slots.
    table->library_name = copy->library;
    // A null underlying name is stored too, clearing the native slot's old one.
    if (ctx->plugin_status[slot] != nullptr) ctx->plugin_status[slot]->library_name = copy->underlying;
  }
}
