// Help service: shows one help context of the product's help pages.
// Context ids map to share/dravonix/help/<id>.html beside the bin/ folder
// of the build or installation (help_page_path); a missing page, or one no
// browser opens, is named in a warning (show_help_page).
#pragma once

#include <functional>
#include <string>

class Messages;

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

// Shows a help page: `exists` tells whether the page is there, `open` hands
// it to the desktop's browser (false when nothing could be started). When
// the page is missing or nothing opens it, one warning names the page
// (message 9401, the context's file name when there is no page path).
// Returns whether the page was handed on.
bool show_help_page(const std::string& page, int context_id, const std::function<bool(const std::string&)>& exists,
                    const std::function<bool(const std::string&)>& open, Messages& messages);
