/* The public headers seen from C: this file only has to compile (strict
 * C11, no implicit padding) and report the layout it sees, which the C++
 * side compares with its own. */
#include <stddef.h>
#include <stdint.h>

#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

size_t dvx_c_layout(size_t *out, size_t room);

size_t dvx_c_layout(size_t *out, size_t room) {
  const size_t figures[] = {
      sizeof(DRVOFUNC),
      sizeof(DRVOREC),
      offsetof(DRVOREC, put_side_operations),
      sizeof(DRVOPRIM),
      sizeof(DRVOPRIM_EX),
      sizeof(KeyEntry),
      sizeof(DVKANJI),
      sizeof(DRVOFILE),
      sizeof(DRVOFILE_EX),
      sizeof(DRVOOPT),
      sizeof(DRVOOPT_EX),
      sizeof(SelectionCondition),
      sizeof(ExSelectionCondition),
      sizeof(ExReconstructionItem),
      sizeof(SortContextPublished),
      offsetof(SortContextPublished, cancel_requested),
      sizeof(PluginAttributes),
      sizeof(PluginEntryTable),
      sizeof(PluginStatusBlock),
      sizeof(FileGroup),
      offsetof(FileGroup, info),
      sizeof(RecordInfo),
      sizeof(FileControlBlock),
      offsetof(FileControlBlock, handle),
      offsetof(FileControlBlock, mf_offset),
      sizeof(((FileControlBlock *)0)->mf_offset),
      sizeof(FileStatRecord),
      sizeof(RunBlockDescriptor),
      sizeof(BtrieveFileSpec),
      sizeof(IndexKeyDescriptionItem),
  };
  const size_t n = sizeof figures / sizeof figures[0];
  for (size_t i = 0; i < n && i < room; ++i) out[i] = figures[i];
  return n;
}
