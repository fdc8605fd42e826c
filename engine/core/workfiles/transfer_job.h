// One work-block transfer and its outcome (transfer_job.cpp): the record
// the queue of transfers (work_io.cpp) places on the transfer lane
// (transfer_lane.h), the transfer itself, and the taking over of its
// outcome as the transfer made in place applies it. Internal to the work
// files' concept.
#pragma once

#include <cstdint>

#include "engine/core/workfiles/run_compress.h"

struct SortContext;
struct RunBlockDescriptor;
struct WorkFileEntry;

constexpr int kNotExpanded = -2;  // TransferJob.expanded: no expansion asked for

struct TransferJob {
  bool* broken;               // the queue's flag: a transfer failed the request (read and set by the
                              // transfers alone, in lane order); null: none
  RunBlockDescriptor* block;  // the block transferred
  WorkFileEntry* file;        // its work file
  uint8_t* data;              // first byte transferred
  uint64_t bytes;             // bytes to transfer
  uint64_t position;          // byte offset in the file
  bool write;                 // write (else read)
  bool expand;                // a data block read: expand it after the read
  RunBlockShape shape;        // block geometry for the expansion
  uint32_t outcome;           // the write-behind's barrier open when queued (helpers/outcome_barrier.h), 0: none
  bool cancelled;             // a cancel was seen at its window message or its wait
  bool posted;                // may be made on a helper; else made on the request's thread when taken over
  // set by the transfer itself
  bool failed;                // the transfer stopped before its last byte
  bool skipped;               // not done: an earlier transfer failed the request
  int error;                  // errno of the failing call; 0 when a call moved no byte
  int expanded;               // expand_block's answer, kNotExpanded when not asked
};

// The transfer (arg the TransferJob): the whole byte count with repeated
// calls; then, apart, the expansion of a data block read, which needs no
// order with the next transfer: it touches only this block.
// transfer_perform does both.
void transfer_move(void* arg);
void transfer_expand(void* arg);
void transfer_perform(void* arg);

// The transfer failed in a way that fails the request (a full disk does not).
bool transfer_fails_request(const TransferJob& job);

// Applies the outcome to the block, on the request's thread; `not_done`:
// it counts as not done (status -1, nothing else).
void transfer_take_over(SortContext* ctx, const TransferJob& job, bool not_done);

// Counts one done read of `file` made by a job posted while outcome
// `outcome` was open (helpers/executor.h: made once it is taken over,
// dropped when it failed), as a done transfer's take-over counts it.
void transfer_count_read(SortContext* ctx, uint32_t outcome, WorkFileEntry* file);
