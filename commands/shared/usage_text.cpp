// The usage texts of both commands (module kzr8usag).
//
//   print_dravo_usage     writes the grammar of dravo to the standard error
//                         stream: no arguments, -h, and most command-line
//                         errors end with it.
//   print_dravoex_usage   the same for dravoex.
//
// The texts are published as they stand, byte for byte: dravo's lines end
// in CR LF, dravoex's in LF alone. They hold no '%' and are written
// directly, not through a formatter.
#include "commands/shared/usage_text.h"

#include <cstring>

#include "platform/fileio.h"

namespace {

// The POSIX descriptor number of standard error, not a stdio stream. Both print functions pass it
// as the first argument of file_write_full, so a redirection of descriptor 2 moves the usage text
// with it, while standard output stays free for a command's data.
constexpr int kStandardError = 2;

}  // namespace

// The compiler joins the adjacent literals into one NUL-terminated array, so every line must carry
// its own \r\n; a line without it would run into the next one. Square brackets mark what may be
// left out and braces a choice, which is why -z recsize stands without brackets, indented two
// columns further to stay aligned with the options around it. A const array at namespace scope is
// private to its source file unless an extern declaration comes before it.
const char kDravoUsageText[] =
    "Usage: dravo { [ -s ] | -m | -c }\r\n"
    "             [ -h ]\r\n"
    "             [ -v ]\r\n"
    "             [ -l msglevel ]\r\n"
    "             [ -G msgfile ]\r\n"
    "               -z recsize\r\n"
    "             [ -Z recform]\r\n"
    "             { [ -key-def [ ,key-def... ] ] | [ -r ] }\r\n"
    "             [ -M kanji-def [ ,kanji-def...] ]\r\n"
    "             [ -T { flt | fix } [, { n | w | N } b d i j ] ]\r\n"
    "             [ -t chars ]\r\n"
    "             [ -L { cl | cr | lf } ]\r\n"
    "             [ -q { au | ac | eb | u2 | u8 } ]\r\n"
    "             [ -Q altmode ]\r\n"
    "             [ -R skiprec-no [ ,skiprec-no...] ]\r\n"
    "             [ -p sel-def [ ,sel-def...] ]\r\n"
    "             [ -e recon-def [ ,recon-def...] ]\r\n"
    "             { [ -f ] | [ -u ] | [ -g sum-def [ ,sum-def... ] ] }\r\n"
    "             { -w | -o outfile[ -o outfile...] }\r\n"
    "             [ -F ofs, ifs [ /ownername ] [ ,ifs [ /ownername ]...] ]\r\n"
    "             [ -I flg ]\r\n"
    "             [ -X index-def [ ,index-def...] ]\r\n"
    "             [ -a Arg-file ]\r\n"
    "             [ -P ProcDef-file ]\r\n"
    "             [ -y memsize ]\r\n"
    "             [ -x col-def [ ,col-def...] ]\r\n"
    "             [ infile [ infile... ] ]\r\n";

// Joined in the same way, but with a bare \n at the end of each line. An edit must keep to that
// and not copy the \r\n of the other text. Indentation shows which section a keyword belongs to:
// reclen= stands under -input, without brackets because it must be given.
const char kDravoexUsageText[] =
    "Usage: dravoex\n"
    "   [ -a arg-file ]\n"
    "   [ -define KEYWORD=keyword-def ]\n"
    " { [ -sort\n"
    "          [ key=key-def [, key-def ... ] [ vok=vok-def [, vok-def ... ] ] ] ] |\n"
    "     -merge\n"
    "          [ key=key-def [, key-def ... ] [ vok=vok-def [, vok-def ... ] ] ] |\n"
    "     -copy }\n"
    "   [ -record\n"
    "          [ recform=rec-form ]\n"
    "          [ fldsep=field-separate ] ]\n"
    "     -input\n"
    "            reclen=rec-len\n"
    "          [ file=file-name [, file-name ... ] [ filesys=file-sys ] ]\n"
    "          [ overwrite ]\n"
    "          [ eof= { effect | ignore } ]\n"
    "          [ { include=cond-exp | omit=cond-exp } ]\n"
    "          [ reconst=recon-def [, rcon-def ... ] ]\n"
    "   [ -summary\n"
    "          { field=sum-def [, sum-def ... ] | suppress }\n"
    "          [ { first | last } ] ]\n"
    "   [ -output\n"
    "          [ file=file-name [, file-name ... ] [ filesys=file-sys] ]\n"
    "          [ idxkey=idx-key [, idx-key ... ] ]\n"
    "          [ idxflag=idx-flag ]\n"
    "          [ { include=cond-exp | omit=cond-exp | case= { cond-exp | other } } ]\n"
    "          [ reconst=recon-def [, recon-def ... ] ]\n"
    "          [ maxrecnum=max-recnum ]\n"
    "          [ maxfilesize=max-filesize ]\n"
    "          [ linedlmt=line-delimiter ]\n"
    "          [ removeeof ] ]\n"
    "   [ -option\n"
    "          [ fifo ]\n"
    "          [ icode=in-code ]\n"
    "          [ iconv=in-conv ]\n"
    "          [ msgfile=msg-file ]\n"
    "          [ msglevel=msg-level ]\n"
    "          [ memsize=mem-size ]\n"
    "          [ tmpdir=tmp-dir [, tmp-dir ... ]\n"
    "          [ colseq=col-def [, col-def ... ] ] ]\n";

// The length comes from strlen, which leaves out the closing NUL; sizeof would send that byte too.
// It also means that a \0 placed inside the text would cut the output there. The function returns
// nothing, so a caller cannot tell whether the write succeeded, and choosing the exit code is left
// to the caller.
void print_dravo_usage() {
  file_write_full(kStandardError, kDravoUsageText, std::strlen(kDravoUsageText), nullptr);
}

// Takes its length from its own array, so either text can grow or shrink without a size to update
// here.
void print_dravoex_usage() {
  file_write_full(kStandardError, kDravoexUsageText, std::strlen(kDravoexUsageText), nullptr);
}
