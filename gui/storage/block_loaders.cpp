// The program's specification loaders (block_loaders.h). Each line of
// default_block_loaders names one loader; a dialog that brings the builder
// of its syntax replaces its own line.
#include "gui/storage/block_loaders.h"

#include "gui/cobolindex/index_keys.h"
#include "gui/recon/reconstruction.h"
#include "gui/select/selection_load.h"
#include "gui/sum/summation.h"
#include "gui/workarea/work_area.h"

namespace {

// Marks a block present with as many entries as the text has items.
bool keep(const std::optional<SpecText>& text, std::optional<EngineBlock>& block) {
  if (!text) return false;
  EngineBlock b;
  b.count = static_cast<uint32_t>(text->items.size());
  block = b;
  return true;
}

}  // namespace

bool keep_selection_text(GuiWorkArea& area, Messages&) {
  return keep(area.current.selection_text, area.current.selection_block);
}
bool keep_recon_text(GuiWorkArea& area, Messages&) { return keep(area.current.recon_text, area.current.recon_block); }
bool keep_sum_text(GuiWorkArea& area, Messages&) { return keep(area.current.sum_text, area.current.sum_block); }
bool keep_index_text(GuiWorkArea& area, Messages&) { return keep(area.current.index_text, area.current.index_block); }

BlockLoaders default_block_loaders() {
  BlockLoaders l;
  l.selection = load_selection_from_storage;
  l.reconstruction = load_recon_from_storage;
  l.summation = load_summation_from_storage;
  l.index = build_index_from_storage;
  return l;
}
