// Registered file types for the viewer (see file_types.h).
#include "viewer/file_types.h"

#include <cctype>

#include "platform/registry_types.h"
#include "viewer/viewer_ids.h"

namespace {

constexpr size_t kClassNameRoom = 256;  // a class name holds at most 255 characters
constexpr size_t kIconValueRoom = 1024;

// The default value of a classes key; false when missing or too long.
bool class_default(const std::string& key, size_t room, std::string* out) {
  // The room counts the terminating NUL, so a class name of 255 characters still fits
  // kClassNameRoom.
  std::string buf(room, '\0');
  size_t length = 0;
  if (reg_classes_read_string(key.c_str(), "", buf.data(), room, &length) != REG_OK) return false;
  out->assign(buf.data(), length);
  return true;
}

}  // namespace

// Follows two steps: the default value of ".pdf" names a class, and that class must have a key of
// its own. A name left behind without its key counts as not registered.
bool pdf_reader_registered() {
  std::string cls;
  if (!class_default(".pdf", kClassNameRoom, &cls) || cls.empty()) return false;
  return reg_classes_open_key(cls.c_str()) == REG_OK;
}

RegisteredIcon parse_default_icon(const std::string& value) {
  RegisteredIcon icon;
  // Splitting at the last comma keeps commas inside the path: "C:\a,b.dll,3" gives file
  // "C:\a,b.dll" and index 3.
  size_t comma = value.rfind(',');
  if (comma == std::string::npos) {
    icon.file = value;
    return icon;
  }
  icon.file = value.substr(0, comma);
  size_t p = comma + 1;
  while (p < value.size() && value[p] == ' ') ++p;
  long index = 0;
  for (; p < value.size() && std::isdigit(static_cast<unsigned char>(value[p])); ++p) {
    index = index * 10 + (value[p] - '0');
    // Stops before long digit runs can overflow: the index is at most 1000000 before a step, so it
    // never exceeds 10000009.
    if (index > 1000000) break;
  }
  icon.index = static_cast<int>(index);
  return icon;
}

bool registered_icon(const std::string& extension, RegisteredIcon* icon) {
  std::string cls;
  if (!class_default(extension, kClassNameRoom, &cls) || cls.empty()) return false;
  std::string icon_key = cls + "\\DefaultIcon";
  if (reg_classes_open_key(icon_key.c_str()) != REG_OK) {
    // A class without its own icon key may name a versioned class in CurVer, whose DefaultIcon is
    // then used; only one such step is followed.
    std::string current;
    if (!class_default(cls + "\\CurVer", kClassNameRoom, &current) || current.empty()) return false;
    icon_key = current + "\\DefaultIcon";
    if (reg_classes_open_key(icon_key.c_str()) != REG_OK) return false;
  }
  std::string value;
  if (!class_default(icon_key, kIconValueRoom, &value)) return false;
  *icon = parse_default_icon(value);
  // A value such as ",3" has an index but no file, and counts as no icon.
  return !icon->file.empty();
}

ImageIndexes build_image_list(ImageSink& sink) {
  // The viewer's own images go first, since image_for_path relies on the document image being 2
  // and on 0 meaning no icon.
  sink.add_own(kIdIconFolderClosed);
  sink.add_own(kIdIconFolderOpen);
  sink.add_own(kIdIconDocument);
  ImageIndexes images;
  struct Slot {
    const char* extension;
    int* index;
  } slots[] = {
      {".pdf", &images.pdf}, {".txt", &images.txt}, {".htm", &images.htm},
      {".hlp", &images.hlp}, {".chm", &images.chm},
  };
  for (const Slot& slot : slots) {
    RegisteredIcon icon;
    if (!registered_icon(slot.extension, &icon)) continue;
    int index = sink.add_from_file(icon.file, icon.index);
    // Only .txt has a substitute, used when its registered icon cannot be added; other kinds keep
    // 0 and get the document image.
    if (index < 0 && slot.index == &images.txt) index = sink.add_own(kIdIconTextDocument);
    if (index > 0) *slot.index = index;
  }
  return images;
}
