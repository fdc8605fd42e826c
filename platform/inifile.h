// Private-profile (INI) files, with the semantics stored request files rely
// on: sections "[name]" and "key=value" lines; section and key names match
// without regard to case; the first matching section and, within it, the
// first matching key win; blanks around names and values are trimmed; values
// are taken as they stand (quotes are not removed); lines without '=' and
// lines starting with ';' are not keys; a file may end without a line end
// and may use CR LF or LF (a UTF-8 byte-order mark at the start is skipped).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Copies the value of key in section into buf (size bytes, NUL included),
// truncating to size - 1 characters. When the file, section or key is
// missing, copies def (nullptr counts as ""). Returns the number of
// characters copied (without NUL).
size_t ini_get_string(const char* path, const char* section, const char* key,
                      const char* def, char* buf, size_t size);

// As ini_get_string, into a std::string; returns true when the key was found.
bool ini_lookup(const char* path, const char* section, const char* key, std::string* value);

// Integer value: the leading optional sign and decimal digits of the value;
// def when the key is missing or has no digits.
long ini_get_int(const char* path, const char* section, const char* key, long def);

// Names of the keys of a section, in file order (the first of duplicates
// only); empty when the section is missing.
std::vector<std::string> ini_section_keys(const char* path, const char* section);

// Names of all sections, in file order.
std::vector<std::string> ini_section_names(const char* path);

// A value that holds a NUL byte. No writer here puts one into a file (a line
// cannot carry it), and a reader that hands values on as C strings would
// see it cut short while one that takes them whole sees another value: the
// readers of a file refuse it instead of reading either.
struct IniNulValue {
  std::string section;  // the section, as its header names it
  std::string key;      // the key, as its line names it
  std::string head;     // the value's bytes before its first NUL
};

// Whether a lookup (ini_lookup) of some section and key of the file would
// give a value holding a NUL byte; the first such value in file order in
// *found (may be nullptr). false also when the file cannot be read.
bool ini_find_nul_value(const char* path, IniNulValue* found);

// Writes key=value into section (creating the file, section or key when
// missing; replacing the first matching key otherwise), keeping every other
// line as it was. A new key goes after the last key of the first matching
// section; a new section goes at the end of the file, after a blank line;
// new lines use the file's line end. value nullptr removes the key (with
// its duplicates in that section); key nullptr removes the first matching
// section. The file is replaced atomically (file_replace_contents). Returns
// true on success; false on an I/O failure and for what a line cannot hold
// (a line break anywhere, ']' in the section, '=' in the key, a key that is
// empty, has blanks around it or starts with '[' or ';').
bool ini_write_string(const char* path, const char* section, const char* key, const char* value);

// One edit of ini_write_batch: the arguments of one ini_write_string call.
struct IniEdit {
  const char* section;
  const char* key;    // nullptr: remove the section
  const char* value;  // nullptr: remove the key
};

// Applies the edits in order, as ini_write_string would one by one, and
// replaces the file once, atomically; nothing is written when any edit is
// refused or the file cannot be read. A file the edits leave unchanged is
// not rewritten. Returns true on success.
bool ini_write_batch(const char* path, const IniEdit* edits, size_t count);
