// The request context of the sort engine: SortContext.
//
// Every request (one drvoopen to one drvoclse) has one SortContext, and
// every engine routine takes it first. It is one record, made of parts:
//
//   struct SortContext : SortContextPublished,   // drvo.h: comes first
//                        RequestFields, MessageTimeFields, PluginFields,
//                        RecordOpsFields, KeyFields, KanjiFields,
//                        StorageFields, RunFields, MergeFields,
//                        OutputFields, RoutineSlots {};
//
// SortContextPublished comes first, so the context's address is the
// address of its published part and of the CommonContextHeader at its
// head: the common library's message, pool and environment routines work
// on the context directly, and a front end reads the published counters
// and writes the cancel flag through DRVOREC.request_handle. Each other
// part is one plain struct in a header of its own, and each such header has
// one owning area: only that area's routines set its fields (others may
// read them). A routine names a field directly, whichever part holds it
// (ctx->record_length, ctx->key_table, ctx->put_record), except the
// header's (ctx->header.result_code) and the plug-in attributes'
// (ctx->attributes.record_form). Creation: the
// initialisers take the zero-filled block of sizeof(SortContext) bytes that
// pool_create returns and use it as the context as it stands
// (static_cast<SortContext*>): SortContext is a plain aggregate with no
// constructor, so every field starts at 0 but the header, which
// pool_create has filled in. Never value-initialise it in place
// (`new (p) SortContext{}`): that would wipe the header's pool link.
// kzr5term frees the context with the pools.
//
// Field map: which header holds what. The map names the main fields of
// each part; the part's own header is the full, commented list.
//
//   dravonix/dvxcommon.h, CommonContextHeader (ctx->header): pool_control,
//     message_control, result_code, sub_error_code, catalogue, heap.
//   dravonix/drvo.h, SortContextPublished: final_output_count, input_count,
//     output_count, record_sequence, block_records, block_size, work_phase,
//     input_groups, output_group, suppressed_by_suppress, suppressed_by_sum,
//     dropped_by_select, cancel_requested, gui_temp_directory.
//   engine/context/ctx_request.h, RequestFields (request set-up): request,
//     function_table, interface_version, state, function, input_by_caller,
//     output_by_caller, current_directory; overwrite, output_to_stdout,
//     input_from_stdin, record_passing, keep_input_order, reverse_order,
//     per_input_values_given, text_specs_checked, record_length,
//     given_record_length, output_record_length, max_output_record_length,
//     merge_input_count, ebcdic_variant, text_field_mode, field_separator,
//     field_separator_length, field_separator_given, input_text_encoding,
//     output_text_encoding; environment options: check_api_calls,
//     check_level_bit1, check_record_crc, keep_work_files, compress_off,
//     compress_mark, cobol_line_sequential, sum_overflow_continue,
//     unicode_bom, minus_zero, year_pivot, work_open_max, error_exit_code,
//     user_attribute_file, zpf_server.
//   engine/context/ctx_message_time.h, MessageTimeFields (request life and
//     reports): message_file_name, message_file_new, input_name_text,
//     input_slots, and the times start_ns, setup_ns, copy_merge_setup_ns,
//     phase1_end_ns, phase2_end_ns (also called start_second, setup_second,
//     copy_merge_setup_second, phase1_end_second, phase2_end_second when
//     they were seconds of the day; now nanoseconds of clock_monotonic_ns).
//   engine/context/ctx_plugins.h, PluginFields (plug-in binding): attributes
//     (PluginAttributes: record_form, code_set (also called
//     plugin_code_set), separator, separator_length, eof_mark_met,
//     vql_empty_mode, and the extended copies reconstruct_on, key_table,
//     output_record_length), plugin_tables[25], plugin_status[25],
//     input_group_count, output_file_count, mf_sequential_output,
//     mf_relative_output, mf_indexed_output.
//   engine/context/ctx_record_ops.h, RecordOpsFields (record-operation
//     tables): select_on, reconstruct_on, sum_on, suppress_on,
//     summation_mode, first_last_given, first_last, output_select_on,
//     output_reconstruct_on; selection_table, reconstruction_table,
//     summation_table, input_record_ops, output_record_ops;
//     selection_buffer_length, selection_max_position,
//     out_selection_max_position, selection_field_max;
//     reconstruction_field_count, output_recon_field_count,
//     recon_max_position, out_recon_max_position, recon_to_end,
//     recon_reads_input, out_recon_reads_input; sum_format_given,
//     sum_overflow_reported, sum_field_max, sum_work_length,
//     sum_max_position, sum_ucs2_max_length; select_key_buffer,
//     select_key_buffer2, selection_spans, reconstruction_spans,
//     sum_work_area, sum_narrow_kept, sum_narrow_other, sum_fields_kept,
//     sum_fields_other.
//   engine/context/ctx_keys.h, KeyFields (key tables and record put):
//     keys_given, whole_record_key, key_options, key_options2,
//     user_key_count, user_keys, key_table, key_image_length,
//     sort_record_length, line_offset (also called record_copy_offset),
//     line_length_offset, key_field_max, key_spans, key_work_buffer (also
//     called key_scratch), key_work_size, copy_line_length,
//     record_work_buffer, current_record.
//   engine/context/ctx_kanji.h, KanjiFields (kanji keys): kanji_key_count,
//     kanji_key_max, kanji_sub_max, kanji_reading_part, kanji_attr_part,
//     kanji_conversions, kanji_conversion_count, kanji_convert_size,
//     kanji_convert_buffer, kanji_key_copy, kanji_classes,
//     kanji_reading_copy, kanji_attributes, kanji_attr_handle,
//     kanji_attr_module, kanji_conv_module, kanji_entries, kanji_attr_open.
//   engine/context/ctx_storage.h, StorageFields (memory sizing and storage
//     preparation): work_memory_size, input_size_total, io_buffer_count,
//     text_block_limit, work_block_size, work_block_count,
//     whole_input_in_memory, free_blocks, input_block, output_block,
//     slot_count, slots_used, sort_area, next_slot, slot_pointers,
//     partition_stack, partition_stack_end.
//   engine/context/ctx_runs.h, RunFields (runs, work files, run index):
//     runs_started, next_run_count, next_run_limit, records_per_work_block, run_geometry,
//     run_count, run_blocks_written, next_run_list, run_block;
//     free_work_blocks, completed_blocks, completed_blocks_last;
//     work_file_source, work_file_count, next_work_file_name,
//     work_directory_count, next_work_directory, work_file_names,
//     work_directories, work_location_full; work_files_in_use,
//     work_files_ready, work_files_created, work_file_ring, work_file_last,
//     work_file_current, work_file_area, work_file_area_left;
//     index_entry_size, index_node_size, index_entries_per_block,
//     top_index_count, index_entry_count, top_index_position,
//     top_index_file, index_block, index_read_block, index_chain,
//     index_end, free_index_entries, index_chain_count, index_pool_size,
//     index_overflowed, index_overflow_writes, index_overflow_rewrites,
//     index_places, free_index_places.
//   engine/context/ctx_merge.h, MergeFields (both merges): merge_order,
//     exhausted_leaves, merge_order_odd, resume_merge, merge_tree,
//     active_buffers, spill_block, merge_blocks_read, merge_data_spills,
//     merge_index_spills; merge_slots, merge_chain, merge_chain_length,
//     merge_first_in_use, merge_free, merge_current, merge_first_copy,
//     merge_step_array, merge_input_blocks, input_files.
//   engine/context/ctx_output.h, OutputFields (output side): held_record,
//     record_held, output_ended, multiple_outputs, extra_output_count,
//     output_position.
//   engine/context/ctx_routines.h, RoutineSlots (run set-ups): put_record,
//     split_line, split_field_ptrs, split_field_spans, select_input,
//     select_output, sum_records, format_sums, input_block_proc,
//     output_block_proc, move_output_record, merge_proc, merge_step_proc,
//     merge_fetch. Each output FileGroup has its own write_block.
//
// Fields that are also called by other names are used in code only by the
// names above (select_image_length and select_operand_max are
// selection_buffer_length, select_last_byte is selection_max_position, and
// so on; ctx_record_ops.h lists them).
//
// Declarations only: no routine lives here.
#pragma once

#include <type_traits>

#include "dravonix/drvo.h"
#include "dravonix/dvxcommon.h"
#include "dravonix/dvxplugin.h"
#include "engine/context/ctx_kanji.h"
#include "engine/context/ctx_keys.h"
#include "engine/context/ctx_merge.h"
#include "engine/context/ctx_message_time.h"
#include "engine/context/ctx_output.h"
#include "engine/context/ctx_plugins.h"
#include "engine/context/ctx_record_ops.h"
#include "engine/context/ctx_request.h"
#include "engine/context/ctx_routines.h"
#include "engine/context/ctx_runs.h"
#include "engine/context/ctx_storage.h"

struct SortContext : SortContextPublished,
                     RequestFields,
                     MessageTimeFields,
                     PluginFields,
                     RecordOpsFields,
                     KeyFields,
                     KanjiFields,
                     StorageFields,
                     RunFields,
                     MergeFields,
                     OutputFields,
                     RoutineSlots {};

// The context is a plain aggregate: the zero-filled block from pool_create
// is a valid context without a constructor run, and nothing needs to run
// when the pools are freed. No part may give a field a default member
// initializer: zero is every field's starting value.
static_assert(std::is_aggregate_v<SortContext>, "SortContext is a plain aggregate");
static_assert(std::is_trivially_default_constructible_v<SortContext>, "no constructor runs");
static_assert(std::is_trivially_destructible_v<SortContext>, "freeing the pools ends the context");
