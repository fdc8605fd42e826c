// The writing machinery the Micro Focus writers share (mf_slot_write.cpp):
// slots of many records are built in the I/O area and go to the file in
// one write; a write that meets a full disk keeps only whole slots.
//
// A SlotWrite walks the records of the engine's output block from `next`
// on: fixed records of the record length back to back, or variable records
// as a 4-byte little-endian length and exactly that many bytes. Each
// record becomes one slot through the builder chosen for the call.
#pragma once

#include <cstdint>

#include "plugins/mfcobol/mf_internal.h"

namespace mf {

struct SlotWrite {
  RecordInfo* info;             // the output group's record information (limits)
  FileControlBlock* file;       // the output file
  PluginStatusBlock* status;    // error text, output division, areas
  RunBlockDescriptor* block;    // the engine's output block
  SlotBuilder build;            // makes one record's slot
  bool variable;                // block records carry a length word
  uint32_t header_size;         // record header size of the file (0 none)
  uint32_t record_length;       // the file's record length (the longest for variable records)
  uint8_t* first;               // the block's data start when the call began
  uint8_t* next;                // the first record not yet written
  uint32_t left;                // records not yet written
  uint8_t* area;                // the I/O area's bytes
  uint64_t capacity;            // bytes of the I/O area
};

// Sets up a SlotWrite for the block of file; the I/O area must hold the
// largest slot. 0, or -1 with the text set.
int32_t begin_slot_write(SlotWrite* w, RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status,
                         SlotBuilder build, bool variable, uint32_t header_size);

// Records a limit on the records of this file still allows (all that are
// left when there is no limit). Sets limit_reached when it allows none
// while records are left.
uint32_t records_allowed(SlotWrite* w);

// Writes the slots of up to max_records records (never more bytes than
// budget) in as few writes as the I/O area allows, and counts them: the
// block's walk, records_written, bytes_written and mf_offset. Returns 0
// when all were written; 1 when the disk filled and the output may go on
// in the next file (only whole slots stay in the file, the block's data
// start and record count describe the rest); -1 with the text set.
int32_t write_slots(SlotWrite* w, uint32_t max_records, uint64_t budget);

// Counts records already written straight from the block (fixed records):
// k records of `bytes` bytes.
void count_written(SlotWrite* w, uint32_t k, uint64_t bytes);

// A write that met error `err` after `put` bytes of the k records from
// w->next reached the file: a full disk with output division keeps the
// whole slots, fills the free space with more, and answers 1 as
// write_slots does; anything else answers -1 with the text set ("112" for
// a full disk without division).
int32_t write_failed(SlotWrite* w, int err, uint32_t k, uint64_t put);

// Writes the 128-byte file header of a variable file at its first write
// (mf_offset 0), built in the engine's MfWorkArea. 0 written (or already
// there); 1 the disk is full and the output may go on (the file stays
// empty); -1 with the text set.
int32_t write_file_header(SlotWrite* w, uint8_t kind);

// Cuts the last `bytes` bytes written off the file and sets the position
// back to the new end. 0, or -1 with errno.
int cut_back(int fd, uint64_t bytes);

}  // namespace mf
