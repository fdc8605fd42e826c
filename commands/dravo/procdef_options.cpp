// Pass 5 of the procedure-definition reader (read_procdef_options):
// DRVOOPT from the keys Sum, Reconstruct, Select and SelectCond of the
// process section, read only when pass 1 found the matching key non-empty.
//
//   Sum          summation fields position.length{asc|fbi|ufb|pdl|zdl}
//                (not for Copy)
//   Reconstruct  fields position.length and constants (procdef_constant.cpp):
//                'characters'.length{asc|euc}, x hex.length asc,
//                d[+|-]digits.length{fbi|ufb|pdl|zdl}
//   Select       conditions, combined as SelectCond says
//                (procdef_selection.cpp)
//
// Items of Sum and Reconstruct are separated by blanks, tabs or commas
// (the front end writes one blank; "0.4pdl,10.4zdl" is two fields, not one
// with the rest dropped). A quoted constant runs to its closing quote, two
// quotes inside standing for one, so blanks, commas and points inside it
// do not split the item. A refused constant gives the invalid-value
// notice; every other break fails the pass without one.
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/procdef_state.h"
#include "common/field_types.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr uint32_t kMostPositionDigits = 10;
constexpr uint32_t kMostDigits = 10;

constexpr uint8_t kSumTypes[] = {FT_ASC, FT_FBI, FT_UFB, FT_PDL, FT_ZDL};

bool is_item_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Items of a Sum or Reconstruct value.
uint32_t count_items(const char* value) {
  uint32_t count = 0;
  const char* p = value;
  for (;;) {
    while (is_item_separator(*p)) ++p;
    if (*p == '\0') return count;
    ++count;
    while (*p != '\0' && !is_item_separator(*p)) p = *p == '\'' ? procdef_skip_quoted(p) : p + 1;
  }
}

// position.length at *p, the length not 0.
bool read_field(const char** p, uint32_t* position, uint32_t* length) {
  const char* q = *p;
  if (!procdef_digits(&q, kMostPositionDigits, position) || *q++ != '.') return false;
  if (!procdef_digits(&q, kMostDigits, length) || *length == 0) return false;
  *p = q;
  return true;
}

int read_summation(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "Sum")) return kPassFailed;
  const uint32_t count = count_items(r->value);
  if (count == 0) return kPassOk;
  CommandContext* ctx = r->ctx;
  if (list_replace(ctx, LIST_SUM_FIELDS, count) != 0) return kPassFailed;
  const char* p = r->value;
  for (uint32_t i = 0; i < count; ++i) {
    while (is_item_separator(*p)) ++p;
    auto* field = static_cast<SummationField*>(list_next_slot(ctx, LIST_SUM_FIELDS));
    if (field == nullptr || !read_field(&p, &field->position, &field->length)) return kPassFailed;
    const FieldType* type = field_type_in(kSumTypes, p);
    if (type == nullptr) return kPassFailed;
    field->type = type->code;
    p += 3;
    list_commit(ctx, LIST_SUM_FIELDS);
  }
  return kPassOk;
}

int read_reconstruction(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "Reconstruct")) return kPassFailed;
  const uint32_t count = count_items(r->value);
  if (count == 0) return kPassOk;
  CommandContext* ctx = r->ctx;
  if (list_replace(ctx, LIST_RECONSTRUCTIONS, count) != 0) return kPassFailed;
  const char* p = r->value;
  for (uint32_t i = 0; i < count; ++i) {
    while (is_item_separator(*p)) ++p;
    auto* item = static_cast<ReconstructionItem*>(list_next_slot(ctx, LIST_RECONSTRUCTIONS));
    if (item == nullptr) return kPassFailed;
    if (std::strchr("'dDxX", *p) != nullptr && *p != '\0') {
      if (!parse_recon_constant(r, p, &item->source.constant, &item->length)) return procdef_invalid(r);
      item->kind = RECON_CONSTANT;
    } else {
      if (!read_field(&p, &item->source.position, &item->length)) return kPassFailed;
      item->kind = RECON_FIELD;
    }
    list_commit(ctx, LIST_RECONSTRUCTIONS);
    while (*p != '\0' && !is_item_separator(*p)) p = *p == '\'' ? procdef_skip_quoted(p) : p + 1;
  }
  return kPassOk;
}

int read_selection(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "Select")) return kPassFailed;
  procdef_get(r, r->process_section, "SelectCond", r->value2, r->file_size);
  if (r->missing) return kPassFailed;
  return build_procdef_selection(r, r->value, r->value2);
}

}  // namespace

int read_procdef_options(ProcdefReader* r) {
  r->value2 = static_cast<char*>(procdef_alloc(r, r->file_size));
  if (r->value2 == nullptr) return kPassFailed;

  const uint8_t functions = r->ctx->prim->optionfunc;
  const bool copy = r->process == PROCESS_COPY;
  const uint8_t wanted = copy ? (DRVO_OPT_SELECTION | DRVO_OPT_RECONSTRUCTION)
                              : (DRVO_OPT_SUMMATION | DRVO_OPT_SELECTION | DRVO_OPT_RECONSTRUCTION);
  if ((functions & wanted) == 0) return kPassOk;

  if (!copy && read_summation(r) != kPassOk) return kPassFailed;
  if (read_reconstruction(r) != kPassOk) return kPassFailed;
  if ((functions & DRVO_OPT_SELECTION) == 0) return kPassOk;
  return read_selection(r);
}
