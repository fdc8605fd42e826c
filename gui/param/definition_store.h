// Keeping and bringing back a definition: the controls filled again from a
// run text, the per-process copies (ProcessSet) restored when Non
// Initialize is checked, and the end of a definition (command 4011).
//
//   fill_param_controls(v, rs, process) -> false when a format code of the
//       run text is none of the table's: input names (quoted when they hold
//       a blank, one blank apart), output name, key text (Sort and Merge),
//       the two formats, the record length.
//   restore_process_set(a, process)
//       the current definition becomes a fresh copy of the process's saved
//       one (no summation members for Copy); addresses that a copied
//       block's entries hold into its own values are moved onto the copy.
//   end_definition(a, process, param, history_path)
//       after a successful run: the recent lists are saved to the history
//       file and the current definition becomes the process's saved copy
//       (Copy keeps no summation members); otherwise the current definition
//       is dropped. Either way the current definition is empty after.
#pragma once

#include <string>

#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

bool fill_param_controls(View& v, const RunSpecText& rs, int process_kind);
void restore_process_set(GuiWorkArea& a, int process_kind);
void end_definition(GuiWorkArea& a, int process_kind, View& param, const std::string& history_path);
// A copy of a block whose entries' addresses into the block's own values
// point at the copy's values.
EngineBlock copy_engine_block(const EngineBlock& from);
