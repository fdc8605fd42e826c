// Registry store: the machine and user configuration of the suite.
//
// The store is a text file per root. Sections are key paths, matched without
// regard to letter case ("[SOFTWARE\Talvera\Dravomat]"); each value is one
// line "Name=sz:text" or "Name=dword:123" (decimal, or hexadecimal with
// 0x). Value names are matched without regard to case too. Lines starting
// with ';' or '#' are comments. A key exists when a section names it or a
// key below it. The first section of a key and the first line of a value
// count. A line "Name=text" without a type is read as a string; a dword that
// is not a number is ignored.
//
// Where the files are:
//   machine root: $DRAVONIX_HKLM when set; else ../etc/dravonix/registry.ini
//                 from the folder of the running program (/proc/self/exe),
//                 when that file exists; else, for code in a shared object
//                 outside the program's folder (the load stub library a
//                 program links, the engine it loads),
//                 ../etc/dravonix/registry.ini and then
//                 ../../etc/dravonix/registry.ini from that object's folder
//                 (and, for an engine below a deeper library folder such as
//                 lib/x86_64-linux-gnu/dravonix, the way up to etc/ the
//                 build was configured with), when one exists; else
//                 /etc/dravonix/registry.ini.
// So an installed tree finds its own store from its programs
// (<prefix>/bin), its library (<prefix>/lib) and its engine
// (<prefix>/lib/dravonix), wherever the tree was put.
//
// Path values: a folder or file the store names (reg_resolve_path) that
// does not begin with '/' is relative to the folder of the store file, so
// a store written as "../../lib/dravonix" moves with its tree.
//   user root:    $DRAVONIX_HKCU when set; else
//                 $XDG_CONFIG_HOME/dravonix/registry.ini (default ~/.config).
// The file is read afresh on every call: configuration is read rarely and a
// test may change it between two calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RegRoot { REG_MACHINE = 0, REG_USER = 1 };

enum RegStatus {
  REG_OK = 0,             // value found and delivered
  REG_NO_STORE = 1,       // the store file is missing or unreadable (no key can be opened)
  REG_NO_KEY = 2,         // the store exists but has no such key
  REG_NO_VALUE = 3,       // the key exists but has no such value
  REG_TOO_LONG = 4,       // the value does not fit the caller's buffer (with its NUL)
  REG_WRONG_TYPE = 5,     // the value exists with the other type
  REG_WRITE_FAILED = 6,   // a write could not replace the store file
};

// Path of the store file of a root, resolved by the rules above (the file
// need not exist).
std::string reg_store_path(RegRoot root);

// REG_OK when the key can be opened (exists in the store), else REG_NO_STORE
// or REG_NO_KEY.
int reg_open_key(RegRoot root, const char* key);

// Reads a string value into buf (size bytes, NUL included). On REG_OK the
// text and its length (without NUL) are delivered; an empty value is REG_OK
// with length 0. REG_TOO_LONG when strlen(value) + 1 > size: buf is then
// left empty and *length_out holds the value's length. A dword value read
// as string is REG_WRONG_TYPE. buf is emptied (when size > 0) on every
// failure. length_out may be nullptr.
int reg_read_string(RegRoot root, const char* key, const char* name,
                    char* buf, size_t size, size_t* length_out);

// The path a path value of a store stands for (a folder or a file the store
// names: DLL_Name, Product_Directory, insdir, the COBOL run-time folders).
// A value that begins with '/' or '\' is absolute and comes back as it is.
// Any other value is relative to the folder of the root's store file as
// reg_store_path finds it (that name, not the file a link there leads to):
// the two are joined, '\' read as '/', and "." and ".." folded as text
// ("../../lib" beside /opt/d/etc/dravonix/registry.ini is /opt/d/lib).
// "" (a missing or empty value) stays "".
std::string reg_resolve_path(RegRoot root, const char* value);

// Reads a dword value. A string value is REG_WRONG_TYPE.
int reg_read_dword(RegRoot root, const char* key, const char* name, uint32_t* out);

// Direct subkey names of key, sorted without regard to case (the order the
// Windows registry enumerates them in). REG_OK even when there are none.
int reg_enum_subkeys(RegRoot root, const char* key, std::vector<std::string>* names);

// Writes (creates or replaces) a value, creating the key, the store file and
// its folder when missing. The store is replaced atomically: a temporary
// file in the same folder, then rename. REG_WRITE_FAILED on any I/O failure,
// and for what a store line cannot hold (a line break in the key, name or
// text; '=' in the name; ']' in the key; an empty key).
int reg_write_string(RegRoot root, const char* key, const char* name, const char* text);
int reg_write_dword(RegRoot root, const char* key, const char* name, uint32_t value);

// Opens a key for changing: REG_OK when the key exists and the store file
// can be replaced (the file and its folder are writable for this process),
// REG_NO_STORE or REG_NO_KEY when it cannot be opened at all, and
// REG_WRITE_FAILED when it can only be read. Writes still report their own
// failures; this lets a caller refuse before it changes anything.
int reg_open_key_for_write(RegRoot root, const char* key);

// Removes a value; REG_OK also when it did not exist.
int reg_delete_value(RegRoot root, const char* key, const char* name);

// The system error number a failed call reports (Windows numbering): 0 for
// REG_OK; 2 for a missing store, key or value; 234 for REG_TOO_LONG; 13 for
// REG_WRONG_TYPE; 1013 for REG_WRITE_FAILED. Used by callers that print the
// error of a failed key open.
int reg_error_number(int status);
