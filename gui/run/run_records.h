// The engine records of one run, completed from the work area when the run
// starts: DRVOPRIM's run-start fields, DRVOFILE (input list, output name,
// file-system codes, index description), DRVOOPT (summation, selection and
// reconstruction blocks) and DRVOKEY. Every list and block the records
// point to lives in RunBuffers, which the run keeps until the engine has
// been closed.
//
//   complete_run_records(a, process, b, &key) -> 0 ready; else the message
//       id that refuses the run (538 Copy with Suppress or Reverse, with
//       *param the string id of the option; 1006, 1009, 1008 or 1063 for a
//       summation, selection, reconstruction or index block that its
//       dialog has not built).
//
// EngineBlock layout (what a dialog or loader that builds a block writes):
// entries holds `count` entries laid out exactly as the engine's entry
// record (SummationField, SelectionCondition, ReconstructionItem); the
// constants of selection conditions and the value images of reconstruction
// items are the block's `values`, in entry order. The index block holds
// the whole IndexDescription (header and `count` IndexKeyItems), as the
// index dialog builds it. The run lays each block out as the engine reads
// it (selection_block_image, summation_block_image, recon_block_image):
// the entries behind the header, the values behind the entries, each
// entry's address pointing at its value in that copy.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/workarea/work_area.h"

struct RunBuffers {
  std::vector<uint64_t> input_list;      // NameList
  std::vector<uint64_t> fs_codes;        // FileSystemCodeList
  std::vector<uint64_t> keys;            // DRVOKEY
  std::vector<uint64_t> summation;       // SummationBlock
  std::vector<uint64_t> selection;       // SelectionBlock
  std::vector<uint64_t> reconstruction;  // ReconstructionBlock
  std::vector<uint64_t> index;           // IndexDescription
};

int complete_run_records(GuiWorkArea& a, int process_kind, RunBuffers* b, DRVOKEY** key, int* param);

constexpr uint32_t kRunInterfaceWord = 0x11600000;
