// The include-layer check: which folder may include which.
//
// The source tree is built in floors, and an include line may only point
// to its own folder or to a folder below it:
//
//   top       tools, viewer, samples (side by side)
//   gui/...   the windowed front end, in floors of its own (gui/README.md):
//             gui/app over gui/qt over the concerns, which stand in rows
//             on a base: gui/ids and gui/edits, on gui/services, on
//             gui/text, gui/view and gui/workarea. A circle among the
//             concerns cannot pass: one of its arrows points up.
//   commands/<name>  the commands, on commands/shared
//   plugins/<name>   the file plug-ins
//   engine/activex   the engine edition for the sort control
//   engine/api/...   the engine's entries, in floors of their own: the
//                    extended set-up over the classic one, over the
//                    request's run and end, over the record passing, over
//                    what both set-ups share (setup), over the load stub
//                    the front ends link (stub). A file straight in
//                    engine/api lies in no floor and is reported.
//   engine/core      sort, merge, copy, output, in floors of its own: its
//                    helpers, the memory plan (storage), the plug-in calls
//                    and buffer hand-overs (plugin_io), then input and
//                    workfiles, output, rungen and merge, presorted and
//                    copy, and on top the files of engine/core itself,
//                    which drive the phases. A subfolder without a row is
//                    reported, as a new folder anywhere is.
//   engine/records   record selection and summation
//   engine/keys      key and selection-operand encoders and restorers
//   engine/context   the request context and the engine's records
//   common           the common runtime library
//   include          the public records (include/dravonix), which include
//                    nothing of the tree: common stands on them
//   platform         the only code that calls the operating system
//
// The exact pairs are the table in support_include_layers.cpp: a folder
// that is not in it, or an arrow it does not list, is reported, and so is a
// pair it lists that no include line uses (a hole a later arrow could slip
// through unnoticed). Both include forms count: "..." and <...> alike,
// whenever the name is a file of the tree.
//
//   layer_unit            the unit (table row) a source path belongs to
//   arrow_allowed         whether one unit may include another
//   include_arrows        every include of one file that names a file of
//                         the tree, resolved
//   find_bad_arrows       every arrow of a tree outside the table
//   unused_permissions    every pair of the table no arrow of a tree uses
//   table_floor           the floor of a unit in the table's order
//   upward_table_arrows   every arrow of the table itself that does not
//                         point to a lower floor
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace include_layers {

// One include line of a file and the file it names.
struct Arrow {
  std::string from;  // the including file, relative to the tree root ("engine/core/merge/merge_phase.cpp")
  int line;          // 1-based line of the include
  std::string to;    // the included file, relative to the root; "" when it is in no folder of the tree
};

// A finding: the arrow and why it is refused.
struct BadArrow {
  Arrow arrow;
  std::string reason;  // "engine/core -> engine/api/run is not an allowed arrow", or a folder missing from the table
};

// The unit of a path relative to the root ("engine/core/x.h" -> "engine/core",
// "plugins/native/ntfs_load.cpp" -> "plugins/native", "engine/api/stub/stub_load.h"
// -> "engine/api/stub", "engine/core/merge/merge_phase.cpp" ->
// "engine/core/merge"); "" when the path lies in no checked folder, or in a
// subfolder of engine/core that has no row.
std::string layer_unit(const std::string& relative_path);

// Whether a file of unit `from` may include a file of unit `to`; a unit may
// always include itself. false for a unit missing from the table.
bool arrow_allowed(const std::string& from, const std::string& to);

// The includes of root/relative_path, each resolved as the compiler does:
// a quoted name beside the including file first, then (both forms) from the
// root, then from root/include. An include found nowhere (a system or
// toolkit header, a generated header) is left out.
std::vector<Arrow> include_arrows(const std::filesystem::path& root, const std::string& relative_path);

// Every C and C++ source below the checked folders of root (platform,
// common, include, engine, plugins, commands, gui, tools, viewer, samples)
// whose includes leave the table, in path order. Empty when the layers hold.
std::vector<BadArrow> find_bad_arrows(const std::filesystem::path& root);

// The pairs of the table ("from -> to", in table order) that no include of
// the tree below root uses. A "/*" row counts the arrows of all its
// members. Empty when the table allows nothing beyond what the code needs.
std::vector<std::string> unused_permissions(const std::filesystem::path& root);

// The floor of a unit or table row: floors follow the rows of units,
// bottom first (platform lowest), the units of one row sharing theirs; a
// named row inside a "/*" family (commands/shared) lies just below the
// family's other members, which stand on it. -1 for a name outside the
// units.
int table_floor(const std::string& name);

// The arrows of the table that do not point to a lower floor, as
// "from -> to". Empty when the table keeps its floors.
std::vector<std::string> upward_table_arrows();

}  // namespace include_layers
