// What the viewer asks of the registered file types (the classes view of
// the registry store, platform/registry_types.h): whether a PDF reader is
// registered, and the icon registered for an extension.
//
//   pdf_reader_registered  ".pdf" names a class (at most 255 characters)
//                          and that class's key exists.
//   registered_icon        the icon file and index of an extension: its
//                          class's DefaultIcon, or that of the class named
//                          by the class's CurVer.
//   parse_default_icon     splits a DefaultIcon value "file,index".
//   build_image_list       the tree's images: the three of our own, then
//                          the registered icons of .pdf, .txt, .htm, .hlp
//                          and .chm, in that order.
#pragma once

#include <string>

#include "viewer/doc_tree.h"

struct RegisteredIcon {
  std::string file;  // file holding the icon
  int index = 0;     // position of the icon in the file
};

bool pdf_reader_registered();

// false when the extension (with its point, ".pdf") has no icon.
bool registered_icon(const std::string& extension, RegisteredIcon* icon);

// "file,index": the text before the last comma is the file, the decimal
// digits after it the index. Without a comma the whole text is the file
// and the index 0; an index written with a minus sign (a resource
// identifier, which only the system's own loader resolves) or without
// digits also gives 0.
RegisteredIcon parse_default_icon(const std::string& value);

// The image list of the tree control, as the viewer fills it.
class ImageSink {
 public:
  virtual ~ImageSink() = default;
  // Appends one of the viewer's own icons; answers its image index.
  virtual int add_own(int icon_id) = 0;
  // Appends the icon at `index` of `file`; answers its image index, or -1
  // when the file holds no such icon.
  virtual int add_from_file(const std::string& file, int index) = 0;
};

ImageIndexes build_image_list(ImageSink& sink);
