// The -input group (kzr8exanlzinput, part of kzr8exanlzfile).
//
// Keywords:
//   file=name,...      input files, read one after the other (several file=
//                      accumulate); their number is added to
//                      DRVOPRIM.input_string
//   reclen=n           record length, 1 to 4294967295
//   filesys=name       file system (btrv/owner,... also hands the Btrieve
//                      owner names over, which needs file names)
//   overwrite          file_oprat 01h: an output may be this input
//   eof=effect|ignore  file_oprat 08h / 10h: an end-of-file mark ends the
//                      input / is ignored
//   include=, omit=    a condition expression: the group's selection
//   reconst=items      the group's reconstruction table
// First pass: every item is checked and the names and reconstruction items
// are counted; then include= with omit=, and a second reclen=, overwrite,
// filesys= or eof= are refused (message 3). Second pass: the items are
// converted in their order into the tables allocated in between.
//
// Example: -input reclen=80 file=a,b filesys=btrv/u1 gives two names, the
// record length 80, file system 20 and the owner names u1 and "".
#include <cstring>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/dravoex/size_values.h"

namespace {

enum InputKeyword { IN_FILE, IN_RECLEN, IN_FILESYS, IN_OVERWRITE, IN_EOF, IN_INCLUDE, IN_OMIT, IN_RECONST };

constexpr KeywordSpec kInputKeywords[] = {
    {"file=", VALUE_QUOTED, IN_FILE},         {"reclen=", VALUE_PLAIN, IN_RECLEN},
    {"filesys=", VALUE_PLAIN, IN_FILESYS},    {"overwrite", VALUE_NONE, IN_OVERWRITE},
    {"eof=", VALUE_PLAIN, IN_EOF},            {"include=", VALUE_CONDITION, IN_INCLUDE},
    {"omit=", VALUE_CONDITION, IN_OMIT},      {"reconst=", VALUE_QUOTED, IN_RECONST},
};
constexpr char kGroupName[] = "-input";
constexpr char kBtrievePrefix[] = "btrv/";
constexpr size_t kBtrievePrefixLength = sizeof kBtrievePrefix - 1;
constexpr uint64_t kLargestRecordLength = 4294967295u;

struct InputCounts {
  uint32_t names;          // file names of every file=
  uint32_t reconst_items;  // room for the reconstruction items
  int reclen, filesys, overwrite, eof;   // how often each keyword came
  bool include, omit;      // which condition keywords came
};

// Whether a condition operand may go to the compiler: not empty, and
// countable.
bool condition_usable(const GroupItem& item) { return !value_empty(item) && count_conditions(item.value) != 0; }

int first_pass(ExCommandContext* ctx, const char* text, InputCounts* c) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kInputKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    switch (item.id) {
      case IN_FILE:
        if (!item.quotes_closed) return refuse_item(ctx, item);
        c->names += count_names(item.value, item.end);
        break;
      case IN_RECLEN: ++c->reclen; break;
      case IN_FILESYS: ++c->filesys; break;
      case IN_OVERWRITE: ++c->overwrite; break;
      case IN_EOF: ++c->eof; break;
      case IN_INCLUDE:
      case IN_OMIT:
        if (!condition_usable(item)) return refuse_item(ctx, item);
        (item.id == IN_INCLUDE ? c->include : c->omit) = true;
        break;
      case IN_RECONST:
        if (item.value == item.end || *item.value == kBlankMarker || !item.quotes_closed) {
          return refuse_item(ctx, item);
        }
        c->reconst_items += count_reconstruction_items(item.value, item.end);
        break;
      default: return refuse_item(ctx, item);
    }
  }
  if (c->include && c->omit) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "include,omit,(-input)");
  if (c->reclen > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "reclen(-input)");
  if (c->overwrite > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "overwrite(-input)");
  if (c->filesys > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "filesys(-input)");
  if (c->eof > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "eof(-input)");
  return EX_OK;
}

// The attribute record and the tables the counts call for.
int allocate(ExCommandContext* ctx, DVINFILE_ENTRY* entry, DRVOPRIM_EX* prim, const InputCounts& c,
             DVINFILE_ATTR** attr) {
  *attr = static_cast<DVINFILE_ATTR*>(new_block(ctx, sizeof(DVINFILE_ATTR)));
  if (*attr == nullptr) return EX_FAILED;
  entry->attr = *attr;
  if (c.names > 0) {
    NameList* names = new_name_list(ctx, c.names);
    NameList* owners = new_name_list(ctx, c.names);
    auto* owner_block = static_cast<BtrieveFileSpec*>(new_block(ctx, sizeof(BtrieveFileSpec)));
    if (names == nullptr || owners == nullptr || owner_block == nullptr) return EX_FAILED;
    entry->names = names;
    prim->input_string += c.names;
    owner_block->owner_names = owners;
    (*attr)->owner_block = owner_block;
  }
  if (c.reconst_items > 0) {
    ExReconstructionBlock* table = new_reconstruction_table(ctx, c.reconst_items);
    if (table == nullptr) return EX_FAILED;
    (*attr)->reconstruction = table;
  }
  return EX_OK;
}

int convert_file_system(ExCommandContext* ctx, const GroupItem& item, DVINFILE_ATTR* attr, const InputCounts& c) {
  if (static_cast<size_t>(item.end - item.value) >= kBtrievePrefixLength &&
      std::strncmp(item.value, kBtrievePrefix, kBtrievePrefixLength) == 0) {
    if (c.names == 0) return refuse_item(ctx, item);
    attr->fs_code = FS_TYPE_BTRIEVE;
    auto* owners = const_cast<NameList*>(attr->owner_block->owner_names);
    return convert_owner_names(owners, item.value + kBtrievePrefixLength, ctx);
  }
  const int code = file_system_code(item.value, item.end, true);
  if (code < 0) return refuse_item(ctx, item);
  attr->fs_code = static_cast<uint8_t>(code);
  return EX_OK;
}

int second_pass(ExCommandContext* ctx, DVINFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text,
                DVINFILE_ATTR* attr, const InputCounts& c) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kInputKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    int status = EX_OK;
    switch (item.id) {
      case IN_FILE:
        if (item.value == item.end) return ex_fail_naming(ctx, MSG_OPERAND_INVALID, "file=");
        status = kzr8exoprfile(const_cast<NameList*>(entry->names), item.value, ctx);
        break;
      case IN_RECLEN: {
        uint64_t length = 0;
        if (!parse_decimal(item.value, item.end, kLargestRecordLength, &length) || length == 0) {
          return refuse_item(ctx, item);
        }
        attr->record_length = static_cast<uint32_t>(length);
        break;
      }
      case IN_FILESYS: status = convert_file_system(ctx, item, attr, c); break;
      case IN_RECONST:
        status = kzr8exoprrcon(const_cast<ExReconstructionBlock*>(attr->reconstruction), item.value, prim->cdmode,
                               prim->altmode, ctx);
        break;
      case IN_OVERWRITE: attr->file_oprat |= DRVO_INFILE_OVERWRITE; break;
      case IN_INCLUDE:
      case IN_OMIT:
        status = kzr8exoprsel(&attr->selection, item.value, count_conditions(item.value),
                              item.id == IN_INCLUDE ? CONDITION_INCLUDE : CONDITION_OMIT, prim->altmode,
                              prim->cdmode, ctx, std::strlen(item.value));
        break;
      case IN_EOF:
        if (value_is(item.value, item.end, "effect")) {
          attr->file_oprat |= DRVO_INFILE_EOF_EFFECT;
        } else if (value_is(item.value, item.end, "ignore")) {
          attr->file_oprat |= DRVO_INFILE_EOF_IGNORE;
        } else {
          return refuse_item(ctx, item);
        }
        break;
      default: return refuse_item(ctx, item);
    }
    if (status != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}

}  // namespace

int kzr8exanlzinput(DVINFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text, ExCommandContext* ctx) {
  InputCounts counts{};
  if (first_pass(ctx, text, &counts) != EX_OK) return EX_FAILED;
  DVINFILE_ATTR* attr = nullptr;
  if (allocate(ctx, entry, prim, counts, &attr) != EX_OK) return EX_FAILED;
  if (second_pass(ctx, entry, prim, text, attr, counts) != EX_OK) return EX_FAILED;
  if (attr->reconstruction != nullptr) {
    auto* table = const_cast<ExReconstructionBlock*>(attr->reconstruction);
    table->count = reconstruction_items_used(table);
  }
  return EX_OK;
}
