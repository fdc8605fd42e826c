// The program's specification loaders (block_loaders.h): one line per
// text, each naming the builder of the dialog that owns the text's syntax
// (selection, reconstruction, summation, COBOL index keys).
#include "gui/storage/block_loaders.h"

#include "gui/cobolindex/index_keys.h"
#include "gui/recon/reconstruction.h"
#include "gui/select/selection_load.h"
#include "gui/sum/summation.h"
#include "gui/workarea/work_area.h"

BlockLoaders default_block_loaders() {
  BlockLoaders l;
  l.selection = load_selection_from_storage;
  l.reconstruction = load_recon_from_storage;
  l.summation = load_summation_from_storage;
  l.index = build_index_from_storage;
  return l;
}
