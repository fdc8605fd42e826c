// Profile access (profile.h) over the one private-profile reader and
// writer of the suite, platform/inifile.
#include "gui/profile/profile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>

#include "platform/fileio.h"
#include "platform/inifile.h"

std::string profile_get(const std::string& path, const std::string& section, const char* key, const char* def,
                        size_t max) {
  std::string value;
  if (!ini_lookup(path.c_str(), section.c_str(), key, &value)) value = def ? def : "";
  if (value.size() > max) value.resize(max);
  return value;
}

std::string profile_get(const ProfileState& p, const char* key, const char* def, size_t max) {
  return profile_get(p.path, p.section, key, def, max);
}

bool profile_holds_nul_value(const std::string& path) { return ini_find_nul_value(path.c_str(), nullptr); }

void ProfileWriter::put(const std::string& section, const std::string& key, const std::string& value) {
  puts_.push_back(Put{section, key, value});
}

bool ProfileWriter::commit() {
  if (puts_.empty()) return true;
  // A NUL byte cannot go through a line of the file: such a save fails
  // rather than writing a cut value.
  for (const Put& p : puts_) {
    if (p.section.find('\0') != std::string::npos || p.key.find('\0') != std::string::npos ||
        p.value.find('\0') != std::string::npos) {
      puts_.clear();
      return false;
    }
  }
  std::vector<IniEdit> edits;
  edits.reserve(puts_.size());
  for (const Put& p : puts_) edits.push_back(IniEdit{p.section.c_str(), p.key.c_str(), p.value.c_str()});
  bool ok = ini_write_batch(path_.c_str(), edits.data(), edits.size());
  puts_.clear();
  return ok;
}

std::vector<std::string> ProfileWriter::trace() const {
  std::vector<std::string> out;
  for (const Put& p : puts_) out.push_back(p.section + "/" + p.key + "=" + p.value);
  return out;
}

WriteCheck profile_file_writable(const std::string& path) {
  // Without blocking: a FIFO named as the file would otherwise hold the
  // window up until some program reads it. (The write refuses it later.)
  int fd = file_open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // Write protection, a write fault and denied access refuse the save;
    // other failures (a missing folder) show up when the file is written.
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == EIO || errno == EISDIR) {
      return WriteCheck::kRefused;
    }
    return WriteCheck::kWritable;
  }
  file_close(fd);
  return WriteCheck::kWritable;
}

std::string to_profile_file_name(const std::string& name) {
  // A name that itself starts with "/" and a quote gets the mark too, or
  // the reader would take its own "/" for the mark.
  bool mark = (!name.empty() && name[0] == '"') || (name.size() >= 2 && name[0] == '/' && name[1] == '"');
  return mark ? "/" + name : name;
}

std::string from_profile_file_name(const std::string& value) {
  return value.size() >= 2 && value[0] == '/' && value[1] == '"' ? value.substr(1) : value;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

int32_t leading_number(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<long long>(INT32_MAX) + 1) v = static_cast<long long>(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}
