// The merge of pre-sorted inputs (function 'm'): its run set-up, the merge
// steps with their record chain, the movers and the four drivers.
//
//   presorted_setup.cpp    kzr1mprg: nodes, blocks, buffers and routine slots
//   presorted_chain.cpp    the chain of input records in key order, the
//                          fetch routines, the sequence check, kzr4mgpr and
//                          merge_chain_next
//   presorted_movers.cpp   the movers merge_move_fixed / _variable / _text,
//                          kzr4outc and kzr4otcp
//   presorted_drivers.cpp  kzr5ioff and kzr5iofr (inputs are files)
//   presorted_caller.cpp   kzr5iorf and kzr5iorr (the caller gives records)
//
// A driver and the merge meet only in MergeControl (merge_node.h) and the
// step routine SortContext.merge_step_proc; the drivers are stored in
// SortContext.merge_proc by the initialiser after kzr1mprg succeeded.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"
#include "engine/context/merge_node.h"

struct SortContext;

// --- Set-up ------------------------------------------------------------------

// Run set-up of a merge of pre-sorted inputs. 0, or -1 after a message.
int kzr1mprg(SortContext* ctx);

// Bytes from one MergeNode to the next: the node head and one SortRecord,
// rounded up to 8 so that every node's link word stays aligned.
uint64_t merge_node_stride(const SortContext* ctx);

// --- The chain (lowest key first; equal keys by input number) ----------------

// The states of the chain's head (SortContext.merge_head_taken).
constexpr uint8_t kChainHeadSettled = 0;  // node 0 of the chain's tree is the head
constexpr uint8_t kChainHeadTaken = 1;    // the head was taken; its input's next record, or its end, is to come
constexpr uint8_t kChainPriming = 2;      // the inputs' first records are being collected; no tree yet (set-up)

// Puts a node into the chain.
void merge_chain_insert(SortContext* ctx, MergeNode* node);
// The head of the chain (the next record out), or null when it is empty.
MergeNode* merge_chain_head(SortContext* ctx);
// Takes the head (just read with merge_chain_head) off the chain.
void merge_chain_take_head(SortContext* ctx);

// --- Steps and fetches (routine slots) -----------------------------------------

// merge_step_proc while the inputs are being primed, then the later steps.
// 0, or -1 after a message.
int kzr4mgpr(SortContext* ctx);
int merge_chain_next(SortContext* ctx);

// merge_fetch: the next record of input `input` into `node`. 0 fetched,
// 1 the input's block holds no further record, -1 after a message. The
// _sel form asks the input-side selection first and steps over what it
// drops.
int merge_next_record(SortContext* ctx, uint32_t input, MergeNode* node);
int merge_next_record_sel(SortContext* ctx, uint32_t input, MergeNode* node);

// --- Movers (move_output_record) -----------------------------------------------
//
// Called with SortContext.output_block and the chain head's SortRecord (null
// when the chain is empty: the merge is over). Each writes one record into
// the block and moves the nodes along (the old current node becomes the
// free node, the head becomes current). 0: the block has room for another
// record; 1: it has none, or the merge is over (deliver the block); -1 after
// a message.
int merge_move_fixed(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head);
int merge_move_variable(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head);
int merge_move_text(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head);
int kzr4outc(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head);
int kzr4otcp(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head);

// --- Drivers (merge_proc) --------------------------------------------------------
//
// 0 more to come (a record was handed out or is wanted), 1 the merge is
// complete, -1 after a message (or a cancel).
int kzr5ioff(SortContext* ctx);  // files in, files out: the whole merge in one call
int kzr5iofr(SortContext* ctx);  // files in, the caller takes one record per call
int kzr5iorf(SortContext* ctx);  // the caller gives one record per call, files out
int kzr5iorr(SortContext* ctx);  // the caller gives and takes records

// The checks of a record the caller gives to the merge (request 16 while
// the merge wants a record): address 0 gives message 21 (result 110),
// a length other than the record length (fixed) or above it (variable,
// text) message 22 (result 111), both naming "drvomrge". 0 accepted, -1
// refused after the message.
int merge_check_given_record(SortContext* ctx, const DRVOREC* rec);

// The initialiser's merge dispatch: output files opened (or standard output
// taken, with its byte-order mark for text), input files opened. 0, or -1
// after a message (result 208 or 201).
int merge_open_files(SortContext* ctx);
