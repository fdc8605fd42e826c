// The file-name lists of a storage file in the form every reader of the
// file agrees on (normalised_name_list, storage_file.h).
//
// The parameter window reads a list with blanks, commas and tabs between
// names, a name in double quotes running to the next double quote (to the
// end when it is never closed), and a character right after a closing
// quote starting the next name. The command's reader of storage files
// separates names by blanks only and drops a name whose quote is never
// closed. Written as names joined by one blank, with double quotes around a
// name that holds a blank, a comma or a tab, a list means the same names
// to both; a name the list held in quotes for no reason loses them. A name
// that begins with "/" and a double quote (an odd folder name) gets a
// second "/", the same path, so that no reader takes its "/" for the mark
// the writer puts before a leading quote.
#include "gui/storage/storage_file.h"

namespace {

bool is_name_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The names of a list as the parameter window reads it.
std::vector<std::string> names_of(const std::string& text) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < text.size()) {
    if (is_name_separator(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      const size_t end = close == std::string::npos ? text.size() : close;
      names.push_back(text.substr(i + 1, end - i - 1));
      i = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_name_separator(text[end])) ++end;
    names.push_back(text.substr(i, end - i));
    i = end;
  }
  return names;
}

}  // namespace

std::string normalised_name_list(const std::string& text) {
  std::string out;
  for (const std::string& name : names_of(text)) {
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
