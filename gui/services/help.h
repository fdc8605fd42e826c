// Help service: shows one help context of the product's help pages.
// Context ids map to share/dravonix/help/<id>.html beside the bin/ folder
// of the build or installation (help_page_path); a missing page opens
// nothing.
#pragma once

#include <string>

class Help {
 public:
  virtual ~Help() = default;
  virtual void show_context(int context_id) = 0;
  // Closes every help window the program opened (at program end).
  virtual void close_all() = 0;
};

// The page of a context id for a program in bin_dir: <bin_dir>/../share/
// dravonix/help/<id>.html. Empty when bin_dir is empty.
std::string help_page_path(const std::string& bin_dir, int context_id);
