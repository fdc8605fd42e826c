// Profile access of the front end: the history file and the storage files
// are private-profile files (platform/inifile.h), read and written key by
// key.
//
//   ProfileState       the current section and file (profile_section,
//                      profile_path): every command of the main window
//                      leaves them at "Dravomat" and the history file.
//   profile_get        one value of the current section, the default when
//                      the key is missing; at most kProfileValueMax bytes
//                      (kProfileLongValueMax for definition keys and lists).
//   ProfileWriter      collects the writes of one save (history file at
//                      close, a storage file) and replaces the file once,
//                      atomically, keeping every other section and key, the
//                      file's mode and a link's target.
//   profile_file_writable
//                      whether a save may go ahead: the file can be opened
//                      for writing (it is created when missing; the open
//                      never waits, so a FIFO is passed on to the writer,
//                      which refuses it). false with the reason when it is
//                      write-protected or access is denied.
//   profile_holds_nul_value
//                      whether some value of the file holds a NUL byte
//                      (platform/inifile.h, ini_find_nul_value): the file
//                      was not written by a profile writer and is refused
//                      before anything is read from it.
//   to_profile_file_name, from_profile_file_name
//                      the "/" rule of file-name keys: a value starting with
//                      a double quote (or with "/" and a double quote) is
//                      written with "/" before it; a
//                      reader drops one leading "/" only before a double
//                      quote, so an absolute path stays absolute.
//
// Values are taken as they stand: quotes are not removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kProfileValueMax = 255;
constexpr size_t kProfileLongValueMax = 32766;

constexpr const char kSectionDravomat[] = "Dravomat";

struct ProfileState {
  std::string section = kSectionDravomat;  // profile_section
  std::string path;                        // profile_path
};

std::string profile_get(const ProfileState& p, const char* key, const char* def, size_t max = kProfileValueMax);
// Same, naming the section and file directly.
std::string profile_get(const std::string& path, const std::string& section, const char* key, const char* def,
                        size_t max = kProfileValueMax);

class ProfileWriter {
 public:
  explicit ProfileWriter(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  void put(const std::string& section, const std::string& key, const std::string& value);
  // Writes every put value; true on success (also when nothing was put).
  bool commit();
  // The keys put so far, "section/key=value" in order (for tests).
  std::vector<std::string> trace() const;

 private:
  struct Put {
    std::string section, key, value;
  };
  std::string path_;
  std::vector<Put> puts_;
};

bool profile_holds_nul_value(const std::string& path);

enum class WriteCheck { kWritable, kRefused };
WriteCheck profile_file_writable(const std::string& path);

std::string to_profile_file_name(const std::string& name);
std::string from_profile_file_name(const std::string& value);

// Comparison of two texts with ASCII letters in any case ("Yes", "Sort",
// recent names).
bool same_word(std::string_view a, std::string_view b);
// "Yes" or "No".
inline const char* yes_no(bool on) { return on ? "Yes" : "No"; }
// The signed decimal number at the start of a text (leading blanks, a sign,
// digits); 0 when there is none; clamped to the 32-bit range.
int32_t leading_number(const std::string& text);
