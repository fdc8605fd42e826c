// The ordinary edition's binder: a plug-in that cannot be loaded under its
// own name is not looked for under any other.
#include "engine/api/setup/plugin_fallback.h"

void* plugin_fallback_load(SortContext* /*ctx*/, PluginEntryTable* /*table*/) { return nullptr; }
