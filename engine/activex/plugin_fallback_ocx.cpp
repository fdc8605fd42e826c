// The sort control's edition of the binder's second chance: a plug-in that
// cannot be loaded under its ordinary name is looked for under the name of
// the edition's own copy (ocx_plugin_names.h).
//
// The copies are installed beside this engine library, so that is the one
// place looked in: never the product folder, the loader's search path or the
// current directory, where a planted library could run inside the engine.
#include <string>

#include "engine/activex/ocx_plugin_names.h"
#include "engine/api/setup/plugin_fallback.h"
#include "engine/context/sort_context.h"
#include "platform/dynlib.h"

void* plugin_fallback_load(SortContext* ctx, PluginEntryTable* table) {
  const char* failed = table->library_name;
  if (failed == nullptr || *failed == '\0') failed = "dvxntfs.dll";
  rename_ocx_plugin(ctx, failed);

  const char* name = table->library_name;
  if (name == nullptr || *name == '\0') name = "dvxntfs.dll";
  static const char anchor = 0;
  const std::string folder = dl_module_folder(&anchor);
  if (folder.empty()) return nullptr;
  return dl_open_path(dl_join(folder.c_str(), dl_file_name(name).c_str()).c_str());
}
