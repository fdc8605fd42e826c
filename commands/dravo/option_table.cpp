// The table of dravo's option letters.
//
//   find_option    the entry of a letter.
//
// -P reads its procedure-definition file at once (procdef_reader.cpp).
// -e, -p and -M are only noted in the pass; their parsers run after it
// (late_parsers.h). Argument files (-a) are expanded before pass 2
// (argument_pass.h), so pass 2 only steps over them.
#include "commands/dravo/option_table.h"

namespace {

const OptionSpec kOptions[] = {
    // Flag letters.
    {'c', OPERAND_NONE, "-c", option_copy},             // copy
    {'f', OPERAND_NONE, "-f", option_fifo},             // equal keys keep their input order
    {'h', OPERAND_NONE, "-h", option_help},             // usage text, exit code 0
    {'m', OPERAND_NONE, "-m", option_merge},            // merge
    {'r', OPERAND_NONE, "-r", option_reverse},          // reverse order
    {'s', OPERAND_NONE, "-s", option_sort},             // sort
    {'u', OPERAND_NONE, "-u", option_suppress},         // suppress equal keys
    {'v', OPERAND_NONE, "-v", option_overwrite},        // an output may be an input
    {'w', OPERAND_NONE, "-w", option_stdout},           // output to the standard output
    // Options with an operand.
    {'z', OPERAND_WORD, "-z", option_record_length},    // record length
    {'Z', OPERAND_WORD, "-Z", option_record_form},      // record form f or v
    {'l', OPERAND_WORD, "-l", option_message_level},    // message level 0..5
    {'k', OPERAND_WORD, "-k", option_check_level},      // check level 0..7
    {'G', OPERAND_WORD, "-G", option_message_file},     // message file
    {'y', OPERAND_WORD, "-y", option_memory_size},      // memory size in kilobytes
    {'t', OPERAND_RAW, "-t", option_field_separator},   // field separator
    {'T', OPERAND_WORD, "-T", option_text_fields},      // text field mode and key options
    {'L', OPERAND_WORD, "-L", option_line_delimiter},   // line delimiter lf, cr, cl
    {'q', OPERAND_WORD, "-q", option_code_set},         // code set
    {'Q', OPERAND_WORD, "-Q", option_ebcdic_variant},   // EBCDIC table variant
    {'D', OPERAND_WORD, "-D", option_debug},            // keep the work files
    {'o', OPERAND_WORD, "-o", option_output_file},      // output file
    {'g', OPERAND_WORD, "-g", option_summation},        // summation fields
    {'X', OPERAND_WORD, "-X", option_index_items},      // index items
    {'I', OPERAND_WORD, "-I", option_index_flags},      // index flags
    {'F', OPERAND_WORD, "-F", option_file_systems},     // file systems
    {'R', OPERAND_WORD, "-R", option_skip_list},        // records to skip per input
    {'x', OPERAND_WORD, "-x", option_collating},        // collating table
    {'e', OPERAND_LATE, "-e", option_note_late},        // reconstruction (parsed after the pass)
    {'p', OPERAND_LATE, "-p", option_note_late},        // selection (parsed after the pass)
    {'M', OPERAND_LATE, "-M", option_note_late},        // kanji keys (parsed after the pass)
    {'P', OPERAND_WORD, "-P", option_procdef},          // procedure-definition file (procdef_reader.h)
    {'a', OPERAND_WORD, "-a", option_argument_file},    // argument file (expanded before the pass)
};

}  // namespace

const OptionSpec* find_option(char letter) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.letter == letter) return &spec;
  }
  return nullptr;
}
