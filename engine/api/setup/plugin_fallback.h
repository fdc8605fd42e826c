// The second chance of the plug-in binder, which differs by engine edition.
//
// When a slot's plug-in library cannot be loaded, kzr5aces asks the
// edition for another module before it reports the failure. The ordinary
// edition has none (plugin_fallback_sort.cpp); the edition for the sort
// control renames the request's slots to its own plug-in copies and loads
// the slot's new name (engine/activex/plugin_fallback_ocx.cpp).
#pragma once

struct SortContext;
struct PluginEntryTable;

// A loaded module for table, or nullptr. It may change the library names
// of the request's slots (table's among them), so that the failure message
// names the library tried last.
void* plugin_fallback_load(SortContext* ctx, PluginEntryTable* table);
