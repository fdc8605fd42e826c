// The file-name lists of a storage file in the form every reader of the
// file agrees on (normalised_name_list, storage_file.h).
//
// The parameter window reads a list with blanks, commas and tabs between
// names, a name in double quotes running to the next double quote (to the
// end when it is never closed), and a character right after a closing
// quote starting the next name (split_file_names, as the run reads it).
// The command's reader of storage files separates names by blanks only
// and drops a name whose quote is never closed. Written as names joined by one blank, with double quotes around a
// name that holds a blank, a comma or a tab, a list means the same names
// to both; a name the list held in quotes for no reason loses them. A name
// that begins with "/" and a double quote (an odd folder name) gets a
// second "/", the same path, so that no reader takes its "/" for the mark
// the writer puts before a leading quote.
#include "gui/edits/file_names.h"
#include "gui/storage/storage_file.h"

std::string normalised_name_list(const std::string& text) {
  std::string out;
  for (const std::string& name : split_file_names(text)) {
    if (!out.empty()) out += ' ';
    const bool quoted = name.empty() || name.find_first_of(" ,\t") != std::string::npos;
    if (quoted) {
      out += '"' + name + '"';
    } else {
      out += name.size() >= 2 && name[0] == '/' && name[1] == '"' ? "/" + name : name;
    }
  }
  return out;
}
