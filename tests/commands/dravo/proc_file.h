// A stored request of the windowed front end, built key by key: the
// private-profile text of a procedure-definition file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dravotest {

// A private-profile file: sections in order, keys in order.
class ProcFile {
 public:
  // key=value in section (replacing the key, or added at the section's end).
  ProcFile& set(const std::string& section, const std::string& key, const std::string& value) {
    auto& keys = section_keys(section);
    for (auto& kv : keys) {
      if (kv.first == key) {
        kv.second = value;
        return *this;
      }
    }
    keys.emplace_back(key, value);
    return *this;
  }
  // Removes the key.
  ProcFile& drop(const std::string& section, const std::string& key) {
    auto& keys = section_keys(section);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].first == key) keys.erase(keys.begin() + static_cast<long>(i));
    }
    return *this;
  }
  std::string text() const {
    std::string out;
    for (const auto& [name, keys] : sections_) {
      out += "[" + name + "]\r\n";
      for (const auto& [key, value] : keys) out += key + "=" + value + "\r\n";
    }
    return out;
  }

 private:
  using Keys = std::vector<std::pair<std::string, std::string>>;
  Keys& section_keys(const std::string& name) {
    for (auto& s : sections_) {
      if (s.first == name) return s.second;
    }
    sections_.emplace_back(name, Keys{});
    return sections_.back().second;
  }
  std::vector<std::pair<std::string, Keys>> sections_;
};

// A sort of fixed 20-byte records of the files in1 and in2 into out, keyed
// by 0.4asc, with every key the front end writes.
inline ProcFile good_request() {
  ProcFile f;
  f.set("Dravomat", "SaveAtEnd", "Yes")
      .set("Dravomat", "Proc", "Sort")
      .set("Dravomat", "MemorySize", "")
      .set("Dravomat", "FieldPosition", "Byte")
      .set("Dravomat", "FieldSeparator", "")
      .set("Dravomat", "RecordSeparator", "CRLF")
      .set("Dravomat", "EqualKey", "None")
      .set("Dravomat", "Order", "Ascend")
      .set("Dravomat", "LowerAsUpper", "No")
      .set("Dravomat", "DictionaryOrder", "No")
      .set("Dravomat", "IgnoreFirstBlank", "No")
      .set("Dravomat", "IgnoreCtrlCode", "No")
      .set("Dravomat", "CompareAsArith", "No")
      .set("Dravomat", "AvailWideChar", "No")
      .set("Dravomat", "Cdmode", "ASCII");
  for (const char* process : {"Sort", "Merge", "Copy"}) {
    f.set(process, "InputFiles", "in1 in2")
        .set(process, "OutputFile", "out")
        .set(process, "Keys", "0.4asc")
        .set(process, "InputFileFormat", "Binary")
        .set(process, "OutputFileFormat", "Binary")
        .set(process, "RecordLength", "20")
        .set(process, "QuellanIdx", "")
        .set(process, "QuellanCompress", "Yes")
        .set(process, "QuellanRecordCompress", "Yes")
        .set(process, "Select", "")
        .set(process, "SelectCond", "")
        .set(process, "Reconstruct", "")
        .set(process, "Sum", "");
  }
  return f;
}

}  // namespace dravotest
