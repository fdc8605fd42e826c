// The -output group (kzr8exanlzoutput, part of kzr8exanlzfile).
//
// Keywords:
//   file=name,...          the output's files (several file= accumulate);
//                          more than one file divides the output over them
//   filesys=name           file system (not mfcidx, not btrv)
//   linedlmt=lf|crlf|cr    line delimiter 1, 3, 2
//   removeeof              file_oprat 04h: no end-of-file mark
//   idxkey=items           index keys of an indexed output (DVFILE_IDX)
//   idxflag=letters        c 01h, d 02h, n 04h, r 08h (not d with n); kept
//                          only when the group has idxkey=
//   include=, omit=, case= a condition expression: the output's selection
//   case=other             the records no earlier case= output took
//   reconst=items          the output's reconstruction table
//   maxrecnum=n            records per file, 1 to 18446744073709551615
//   maxfilesize=n[K|M|G]   bytes per file, up to 2^64 - 1
// First pass: every item is checked and the names, index keys and
// reconstruction items are counted; then more than one of include=, omit=,
// case= and case=other, and a second idxflag=, filesys=, linedlmt=,
// removeeof, maxrecnum= or maxfilesize= are refused (message 3). Second
// pass: the items are converted in their order.
//
// Example: -output file=p1,p2 maxrecnum=1000 linedlmt=lf divides the
// records over p1 and p2, 1000 to a file, with LF line ends.
#include <cstring>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/dravoex/size_values.h"

namespace {

enum OutputKeyword {
  OUT_FILE, OUT_FILESYS, OUT_LINEDLMT, OUT_REMOVEEOF, OUT_CASE_OTHER, OUT_MAXRECNUM, OUT_MAXFILESIZE,
  OUT_INCLUDE, OUT_OMIT, OUT_CASE, OUT_IDXKEY, OUT_IDXFLAG, OUT_RECONST,
};

constexpr KeywordSpec kOutputKeywords[] = {
    {"file=", VALUE_QUOTED, OUT_FILE},           {"filesys=", VALUE_PLAIN, OUT_FILESYS},
    {"linedlmt=", VALUE_PLAIN, OUT_LINEDLMT},    {"removeeof", VALUE_NONE, OUT_REMOVEEOF},
    {"case=other", VALUE_NONE, OUT_CASE_OTHER},  {"maxrecnum=", VALUE_PLAIN, OUT_MAXRECNUM},
    {"maxfilesize=", VALUE_PLAIN, OUT_MAXFILESIZE}, {"include=", VALUE_CONDITION, OUT_INCLUDE},
    {"omit=", VALUE_CONDITION, OUT_OMIT},        {"case=", VALUE_CONDITION, OUT_CASE},
    {"idxkey=", VALUE_PLAIN, OUT_IDXKEY},        {"idxflag=", VALUE_PLAIN, OUT_IDXFLAG},
    {"reconst=", VALUE_QUOTED, OUT_RECONST},
};
constexpr char kGroupName[] = "-output";

struct OutputCounts {
  uint32_t names;           // file names of every file=
  uint32_t index_keys;      // index key items of every idxkey=
  uint32_t reconst_items;   // room for the reconstruction items
  int filesys, linedlmt, removeeof, maxrecnum, maxfilesize, idxflag;   // how often each came
  bool include, omit, case_given, case_other;   // which selection keywords came
};

// idxkey=: every '.' between two digits, at least one '.'.
bool index_keys_countable(const GroupItem& item) {
  uint32_t points = 0;
  for (const char* p = item.value; p < item.end; ++p) {
    if (*p != '.') continue;
    if (p == item.value || !is_digit(p[-1]) || p + 1 >= item.end || !is_digit(p[1])) return false;
    ++points;
  }
  return points > 0;
}

int first_pass(ExCommandContext* ctx, const char* text, OutputCounts* c) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kOutputKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    switch (item.id) {
      case OUT_FILE:
        if (!item.quotes_closed) return refuse_item(ctx, item);
        c->names += count_names(item.value, item.end);
        break;
      case OUT_FILESYS: ++c->filesys; break;
      case OUT_LINEDLMT: ++c->linedlmt; break;
      case OUT_REMOVEEOF: ++c->removeeof; break;
      case OUT_CASE_OTHER: c->case_other = true; break;
      case OUT_MAXRECNUM: ++c->maxrecnum; break;
      case OUT_MAXFILESIZE: ++c->maxfilesize; break;
      case OUT_INCLUDE:
      case OUT_OMIT:
      case OUT_CASE:
        if (value_empty(item) || count_conditions(item.value) == 0) return refuse_item(ctx, item);
        (item.id == OUT_INCLUDE ? c->include : item.id == OUT_OMIT ? c->omit : c->case_given) = true;
        break;
      case OUT_IDXKEY:
        if (item.value == item.end || !index_keys_countable(item)) return refuse_item(ctx, item);
        c->index_keys += count_bytes(item.value, item.end, '.');
        break;
      case OUT_IDXFLAG:
        if (item.value == item.end) return refuse_item(ctx, item);
        ++c->idxflag;
        break;
      case OUT_RECONST:
        if (item.value == item.end || *item.value == kBlankMarker || !item.quotes_closed) {
          return refuse_item(ctx, item);
        }
        c->reconst_items += count_reconstruction_items(item.value, item.end);
        break;
      default: return refuse_item(ctx, item);
    }
  }
  const int selections = (c->include ? 1 : 0) + (c->omit ? 1 : 0) + (c->case_given ? 1 : 0) + (c->case_other ? 1 : 0);
  if (selections > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "include,omit,case(-output)");
  if (c->idxflag > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "idxflag(-output)");
  if (c->filesys > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "filesys(-output)");
  if (c->linedlmt > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "linedlmt(-output)");
  if (c->removeeof > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "removeeof(-output)");
  if (c->maxrecnum > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "maxrecnum(-output)");
  if (c->maxfilesize > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "maxfilesize(-output)");
  return EX_OK;
}

int allocate(ExCommandContext* ctx, DVOUTFILE_ENTRY* entry, const OutputCounts& c, DVOUTFILE_ATTR** attr) {
  *attr = static_cast<DVOUTFILE_ATTR*>(new_block(ctx, sizeof(DVOUTFILE_ATTR)));
  NameList* names = new_name_list(ctx, c.names);
  if (*attr == nullptr || names == nullptr) return EX_FAILED;
  entry->attr = *attr;
  entry->names = names;
  if (c.reconst_items > 0) {
    ExReconstructionBlock* table = new_reconstruction_table(ctx, c.reconst_items);
    if (table == nullptr) return EX_FAILED;
    (*attr)->reconstruction = table;
  }
  if (c.index_keys > 0) {
    auto* index = static_cast<DVFILE_IDX*>(new_block(ctx, sizeof(DVFILE_IDX) + sizeof(DVFILE_IDX_KEY) * uint64_t{c.index_keys}));
    if (index == nullptr) return EX_FAILED;
    index->count = c.index_keys;
    (*attr)->index = index;
  }
  return EX_OK;
}

// idxflag= letters into their bits; false for another byte or d with n.
bool read_index_flags(const GroupItem& item, uint8_t* flags) {
  uint8_t bits = 0;
  for (const char* p = item.value; p < item.end; ++p) {
    switch (*p) {
      case 'c': bits |= INDEX_FLAG_INDEX_COMPRESSION; break;
      case 'd': bits |= INDEX_FLAG_DUPLICATES; break;
      case 'n': bits |= INDEX_FLAG_UNIQUE; break;
      case 'r': bits |= INDEX_FLAG_RECORD_COMPRESSION; break;
      default: return false;
    }
  }
  if ((bits & (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE)) == (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE)) return false;
  *flags = bits;
  return true;
}

int second_pass(ExCommandContext* ctx, DVOUTFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text,
                DVOUTFILE_ATTR* attr, const ExSelectionBlock* const* case_chain) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kOutputKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    int status = EX_OK;
    switch (item.id) {
      case OUT_FILE:
        if (item.value == item.end) return ex_fail_naming(ctx, MSG_OPERAND_INVALID, "file=");
        status = kzr8exoprfile(const_cast<NameList*>(entry->names), item.value, ctx);
        break;
      case OUT_FILESYS: {
        const int code = file_system_code(item.value, item.end, false);
        if (code < 0) return refuse_item(ctx, item);
        attr->fs_code = static_cast<uint8_t>(code);
        break;
      }
      case OUT_LINEDLMT:
        if (value_is(item.value, item.end, "lf")) {
          attr->linedlmt = 1;
        } else if (value_is(item.value, item.end, "crlf")) {
          attr->linedlmt = 3;
        } else if (value_is(item.value, item.end, "cr")) {
          attr->linedlmt = 2;
        } else {
          return refuse_item(ctx, item);
        }
        break;
      case OUT_REMOVEEOF: attr->file_oprat |= DRVO_OUTFILE_REMOVEEOF; break;
      case OUT_IDXKEY: status = kzr8exoprindex(const_cast<DVFILE_IDX*>(attr->index), item.value, ctx); break;
      case OUT_IDXFLAG: {
        uint8_t flags = 0;
        if (!read_index_flags(item, &flags)) return refuse_item(ctx, item);
        if (attr->index != nullptr) const_cast<DVFILE_IDX*>(attr->index)->idx_flag = flags;
        break;
      }
      case OUT_CASE_OTHER: attr->selection = *case_chain; break;
      case OUT_INCLUDE:
      case OUT_OMIT:
      case OUT_CASE: {
        const int kind = item.id == OUT_INCLUDE ? CONDITION_INCLUDE : item.id == OUT_OMIT ? CONDITION_OMIT : CONDITION_CASE;
        status = kzr8exoprsel(&attr->selection, item.value, count_conditions(item.value), kind, prim->altmode,
                              prim->cdmode, ctx, std::strlen(item.value));
        break;
      }
      case OUT_RECONST:
        status = kzr8exoprrcon(const_cast<ExReconstructionBlock*>(attr->reconstruction), item.value, prim->cdmode,
                               prim->altmode, ctx);
        break;
      case OUT_MAXRECNUM:
        if (!parse_decimal(item.value, item.end, UINT64_MAX, &attr->max_records) || attr->max_records == 0) {
          return refuse_item(ctx, item);
        }
        break;
      case OUT_MAXFILESIZE:
        if (!parse_file_size(item.value, item.end, &attr->max_size)) return refuse_item(ctx, item);
        break;
      default: return refuse_item(ctx, item);
    }
    if (status != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}

}  // namespace

int kzr8exanlzoutput(DVOUTFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text,
                     const ExSelectionBlock** case_chain, ExCommandContext* ctx) {
  OutputCounts counts{};
  if (first_pass(ctx, text, &counts) != EX_OK) return EX_FAILED;
  DVOUTFILE_ATTR* attr = nullptr;
  if (allocate(ctx, entry, counts, &attr) != EX_OK) return EX_FAILED;
  if (second_pass(ctx, entry, prim, text, attr, case_chain) != EX_OK) return EX_FAILED;
  if (attr->reconstruction != nullptr) {
    auto* table = const_cast<ExReconstructionBlock*>(attr->reconstruction);
    table->count = reconstruction_items_used(table);
  }
  if (counts.case_given) return chain_case_output(&attr->selection, case_chain, ctx);
  return EX_OK;
}
