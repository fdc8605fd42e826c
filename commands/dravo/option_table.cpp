// The table of dravo's option letters.
//
//   find_option    the entry of a letter.
//   refuse_option  handler of the letters not built yet (message 4).
//
// Built: -s, -h, -z, -Z, -l, -y, -L, -T (fix without letters), -o, key
// items and input names (option_pass.cpp). Refused for now with message 4:
// the flags -c -f -m -r -u -v -w and the options -k -G -t -q -Q -D -g -X
// -I -F -R -x -e -p -M -P. Argument files (-a) are expanded before pass 2
// (argument_pass.h), so pass 2 only steps over them.
#include "commands/dravo/option_table.h"

#include "commands/dravo/command_messages.h"

namespace {

const OptionSpec kOptions[] = {
    // Flag letters.
    {'c', OPERAND_NONE, "-c", refuse_option},           // copy
    {'f', OPERAND_NONE, "-f", refuse_option},           // equal keys keep their input order
    {'h', OPERAND_NONE, "-h", option_help},             // usage text, exit code 0
    {'m', OPERAND_NONE, "-m", refuse_option},           // merge
    {'r', OPERAND_NONE, "-r", refuse_option},           // reverse order
    {'s', OPERAND_NONE, "-s", option_sort},             // sort
    {'u', OPERAND_NONE, "-u", refuse_option},           // suppress equal keys
    {'v', OPERAND_NONE, "-v", refuse_option},           // an output may be an input
    {'w', OPERAND_NONE, "-w", refuse_option},           // output to the standard output
    // Options with an operand.
    {'z', OPERAND_WORD, "-z", option_record_length},    // record length
    {'Z', OPERAND_WORD, "-Z", option_record_form},      // record form f or v
    {'l', OPERAND_WORD, "-l", option_message_level},    // message level 0..5
    {'k', OPERAND_WORD, "-k", refuse_option},           // check level 0..7
    {'G', OPERAND_WORD, "-G", refuse_option},           // message file
    {'y', OPERAND_WORD, "-y", option_memory_size},      // memory size in kilobytes
    {'t', OPERAND_RAW, "-t", refuse_option},            // field separator
    {'T', OPERAND_WORD, "-T", option_text_fields},      // text field mode and key options
    {'L', OPERAND_WORD, "-L", option_line_delimiter},   // line delimiter lf, cr, cl
    {'q', OPERAND_WORD, "-q", refuse_option},           // code set
    {'Q', OPERAND_WORD, "-Q", refuse_option},           // EBCDIC table variant
    {'D', OPERAND_WORD, "-D", refuse_option},           // keep the work files
    {'o', OPERAND_WORD, "-o", option_output_file},      // output file
    {'g', OPERAND_WORD, "-g", refuse_option},           // summation fields
    {'X', OPERAND_WORD, "-X", refuse_option},           // index items
    {'I', OPERAND_WORD, "-I", refuse_option},           // index flags
    {'F', OPERAND_WORD, "-F", refuse_option},           // file systems
    {'R', OPERAND_WORD, "-R", refuse_option},           // records to skip per input
    {'x', OPERAND_WORD, "-x", refuse_option},           // collating table
    {'e', OPERAND_WORD, "-e", refuse_option},           // reconstruction (parsed after the pass)
    {'p', OPERAND_WORD, "-p", refuse_option},           // selection (parsed after the pass)
    {'M', OPERAND_WORD, "-M", refuse_option},           // kanji keys (parsed after the pass)
    {'P', OPERAND_WORD, "-P", refuse_option},           // procedure-definition file
    {'a', OPERAND_WORD, "-a", option_argument_file},    // argument file (expanded before the pass)
};

}  // namespace

const OptionSpec* find_option(char letter) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.letter == letter) return &spec;
  }
  return nullptr;
}

int refuse_option(CommandContext* ctx, const OptionSpec& spec, const OptionUse&) {
  return option_error(ctx, MSG_OPTION_INVALID, spec.name);
}
