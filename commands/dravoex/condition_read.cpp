// kzr8exoprsel: compiles one include=, omit= or case= expression into
// entries of the group's selection table.
//
// The expression is read once from left to right. Each condition becomes
// one working entry (ExSelectionCondition with its own copy of any
// constant) and one token, its number; ".and.", ".or.", "(", ")" and the
// separators (a run of commas and blank markers, at most one comma) become
// the tokens of condition_internal.h. Reading stops at a blank, tab or NUL
// outside a quoted constant. The token order is then checked; without
// brackets the tokens already are an OR of AND-terms (AND binds more
// strongly), with brackets kzr8expoland multiplies them out. Finally
// lay_out_conditions appends one entry per condition reference.
//
// A condition is
//   position.length type [letters] operator operand-2
//     letters   b d i j n (text options 01h..10h), w (character form 02h)
//     operator  .eq. .ne. .gt. .ge. .lt. .le.
//     operand-2 a field position.length type, 'text', xhh..., d[+|-]digits
//   RECNUM operator digits          (the record's number, 1 or more)
// e.g. 1.2asc.eq.'AB', 5.3zdlb.gt.8.3zdl, RECNUM.le.100. A constant or a
// record number must be followed by a blank marker, comma, point, blank,
// tab, NUL or ")".
//
// Messages (level 2): a fault in a condition, a constant or a separator is
// message 10 with the number of entries already in the table plus the
// conditions of this expression read before it; a token out of place is
// message 6 naming "include", "omit" or "case"; so is an expression with
// more conditions than the group analyser counted room for, and one that
// multiplied out would hold more than kMaxSelectionEntries entries.
//
// The working lists (conditions, tokens) live in pool kind 5; constants and
// the table in pool kind 4.
#include <cstring>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/condition_internal.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/name_tables.h"
#include "common/constant_encode.h"
#include "common/number_text.h"
#include "common/pool.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr int kLogicBadKind = 167;   // message 43: an operand kind other than 1, 2, 4
constexpr char kRecnum[] = "RECNUM";
constexpr size_t kRecnumLength = sizeof kRecnum - 1;
constexpr size_t kOperatorLength = 4;

enum ReadStatus {
  READ_OK = 0,
  READ_BAD_CONDITION,   // message 10
  READ_SYNTAX,          // message 6
  READ_NO_MEMORY,       // the pool has reported
};

struct Reader {
  ExCommandContext* ctx;            // messages, pools, the UCS-2 byte order
  const char* p;                    // next byte of the expression
  ExSelectionCondition* conditions; // working entries, condition n at n - 1 (pool kind 5)
  uint32_t count;                   // conditions read so far
  uint32_t room;                    // entries in conditions (the analyser's bound)
  int32_t* tokens;                  // the token list (pool kind 5)
  uint32_t token_count;             // tokens read so far
  uint32_t token_room;              // tokens that fit, not counting the end code
  ConstantEnv env;                  // code set and EBCDIC variant for the constants
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the expression stops: a blank, tab or NUL outside a constant.
bool ends_expression(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// What may follow a constant or a record number.
bool ends_constant(char c) {
  return c == kBlankMarker || c == ',' || c == '.' || c == ')' || ends_expression(c);
}

// The bytes the expression can reach, at most limit: up to the first
// blank, tab or NUL outside quotes. No token is shorter than a byte, so the
// token list needs no more room than this.
size_t expression_extent(const char* text, size_t limit) {
  bool quoted = false;
  size_t n = 0;
  for (; n < limit && text[n] != '\0'; ++n) {
    if (text[n] == '\'') quoted = !quoted;
    if (!quoted && (text[n] == ' ' || text[n] == '\t')) break;
  }
  return n;
}

// position.length type at *p: the operand-1 form without letters, and the
// whole of a field operand 2. The type code is 214 for uc2 under the
// BIG_ENDIAN byte order.
bool read_field(const Reader& r, const char** p, uint32_t* position, uint32_t* length, uint8_t* type) {
  if (!read_digits(p, UINT32_MAX, position) || **p != '.') return false;
  ++*p;
  if (!read_digits(p, UINT32_MAX, length)) return false;
  size_t width = 0;
  const int code = name_code_prefix(kExConditionTypes, *p, &width);
  if (code < 0) return false;
  *p += width;
  *type = static_cast<uint8_t>(code);
  if (*type == FT_UC2 && r.ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN) *type = FT_UC2_BE;
  return true;
}

bool read_operator(const char** p, uint8_t* op) {
  size_t width = 0;
  const int code = name_code_prefix(kExOperators, *p, &width);
  if (code < 0) return false;
  *op = static_cast<uint8_t>(code);
  *p += kOperatorLength;
  return true;
}

// Option letters up to the point before the operator.
bool read_letters(const char** p, ExSelectionCondition* c) {
  for (; **p != '.'; ++*p) {
    switch (**p) {
      case 'b': c->attributes |= KEYATTR_SKIP_BLANKS; break;
      case 'd': c->attributes |= KEYATTR_DICTIONARY; break;
      case 'i': c->attributes |= KEYATTR_NO_CONTROLS; break;
      case 'j': c->attributes |= KEYATTR_FOLD_CASE; break;
      case 'n': c->attributes |= KEYATTR_ARITHMETIC; break;
      case 'w': c->char_form = CHARFORM_CHARS; break;
      default: return false;
    }
  }
  return true;
}

// A constant at *p ('text', xhh..., d[+|-]digits) built for operand 1's
// type and copied into pool kind 4.
ReadStatus read_constant(Reader& r, const char** p, ExSelectionCondition* c) {
  ConstantSource source{};
  source.type = c->operand1_type;
  uint8_t text[kConstantMaxBytes];
  const char* s = *p;
  if (*s == '\'') {
    uint32_t size = 0;
    const int used = scan_quoted_text(s, kBlankMarker, kConstantMaxBytes, text, &size);
    if (used < 0) return READ_BAD_CONDITION;
    source.form = CONST_CHARACTER;
    source.bytes = text;
    source.size = size;
    s += used;
  } else if (*s == 'x') {
    source.form = CONST_HEX;
    source.bytes = reinterpret_cast<const uint8_t*>(s + 1);
    source.size = count_hex_digits(s + 1);
    s += 1 + source.size;
  } else {   // 'd'
    const size_t used = scan_decimal(s + 1, &source.decimal);
    if (used == 0) return READ_BAD_CONDITION;
    source.form = CONST_DECIMAL;
    s += 1 + used;
  }
  if (!ends_constant(*s)) return READ_BAD_CONDITION;

  ConstantBytes built;
  if (constant_build(kRulesExCondition, source, r.env, &built) != CONST_OK) return READ_BAD_CONDITION;
  auto* copy = static_cast<uint8_t*>(new_block(r.ctx, built.size));
  if (copy == nullptr) return READ_NO_MEMORY;
  std::memcpy(copy, constant_data(built), built.size);
  c->operand2.constant = copy;
  c->operand2_length = built.size;
  c->operand2_kind = SELKIND_CONSTANT;
  *p = s;
  return READ_OK;
}

// position.length type letters operator operand-2, at r.p.
ReadStatus read_field_condition(Reader& r, ExSelectionCondition* c) {
  const char* p = r.p;
  if (!read_field(r, &p, &c->operand1_position, &c->operand1_length, &c->operand1_type)) return READ_BAD_CONDITION;
  if (c->operand1_length == 0 && c->operand1_type != FT_BIT) return READ_BAD_CONDITION;
  if (!read_letters(&p, c) || !read_operator(&p, &c->op)) return READ_BAD_CONDITION;
  if (is_digit(*p)) {
    uint32_t position = 0;
    if (!read_field(r, &p, &position, &c->operand2_length, &c->operand2_kind)) return READ_BAD_CONDITION;
    c->operand2.position = position;
  } else if (*p == '\'' || *p == 'x' || *p == 'd') {
    const ReadStatus s = read_constant(r, &p, c);
    if (s != READ_OK) return s;
  } else {
    return READ_BAD_CONDITION;
  }
  r.p = p;
  return READ_OK;
}

// RECNUM operator digits, at r.p.
ReadStatus read_record_number_condition(Reader& r, ExSelectionCondition* c) {
  const char* p = r.p + kRecnumLength;
  uint64_t number = 0;
  if (!read_operator(&p, &c->op) || !read_digits_u64(&p, UINT64_MAX, &number)) return READ_BAD_CONDITION;
  if (number == 0 || !ends_constant(*p)) return READ_BAD_CONDITION;
  c->operand2.record_number = number;
  c->operand2_kind = SELKIND_RECORD_NUMBER;
  r.p = p;
  return READ_OK;
}

ReadStatus add_token(Reader& r, int32_t token) {
  if (r.token_count == r.token_room) return READ_SYNTAX;
  r.tokens[r.token_count++] = token;
  return READ_OK;
}

// One condition at r.p into the next working entry.
ReadStatus read_condition(Reader& r, bool record_number) {
  // More conditions than the analyser counted joins for: the expression is
  // out of order (two conditions meet without AND or OR between them).
  if (r.count == r.room) return READ_SYNTAX;
  ExSelectionCondition* c = &r.conditions[r.count];
  *c = ExSelectionCondition{};
  const ReadStatus s = record_number ? read_record_number_condition(r, c) : read_field_condition(r, c);
  if (s != READ_OK) return s;
  ++r.count;
  return add_token(r, static_cast<int32_t>(r.count));
}

ReadStatus read_expression(Reader& r) {
  while (*r.p == kBlankMarker) ++r.p;
  while (!ends_expression(*r.p)) {
    ReadStatus s = READ_OK;
    const char* p = r.p;
    if (is_digit(*p)) {
      s = read_condition(r, false);
    } else if (std::strncmp(p, kRecnum, kRecnumLength) == 0) {
      s = read_condition(r, true);
    } else if (std::strncmp(p, ".and.", 5) == 0) {
      r.p += 5;
      s = add_token(r, TOKEN_AND);
    } else if (std::strncmp(p, ".or.", 4) == 0) {
      r.p += 4;
      s = add_token(r, TOKEN_OR);
    } else if (*p == '(' || *p == ')') {
      ++r.p;
      s = add_token(r, *p == '(' ? TOKEN_OPEN : TOKEN_CLOSE);
    } else if (*p == ',' || *p == kBlankMarker) {
      int commas = 0;
      for (; *r.p == ',' || *r.p == kBlankMarker; ++r.p) commas += *r.p == ',' ? 1 : 0;
      if (commas > 1) return READ_BAD_CONDITION;
      s = add_token(r, TOKEN_AND);
    } else {
      return READ_BAD_CONDITION;
    }
    if (s != READ_OK) return s;
  }
  r.tokens[r.token_count] = TOKEN_END;
  return READ_OK;
}

// The order the tokens must come in: an operand (a condition or a
// bracketed expression) first and after every AND and OR, an operator, ")"
// or the end after every operand, every ")" closing an open "(".
bool tokens_in_order(const int32_t* tokens, bool* brackets) {
  bool want_operand = true;
  uint32_t open = 0;
  *brackets = false;
  for (const int32_t* t = tokens;; ++t) {
    const int32_t code = *t;
    if (want_operand) {
      if (code > 0) {
        want_operand = false;
      } else if (code == TOKEN_OPEN) {
        ++open;
        *brackets = true;
      } else {
        return false;
      }
      continue;
    }
    if (code == TOKEN_END) return open == 0;
    if (code == TOKEN_AND || code == TOKEN_OR) {
      want_operand = true;
    } else if (code == TOKEN_CLOSE) {
      if (open == 0) return false;
      --open;
    } else {
      return false;
    }
  }
}

int fail_syntax(ExCommandContext* ctx, int kind) {
  return ex_fail_naming(ctx, MSG_SYNTAX, condition_kind_name(kind));
}

}  // namespace

const char* condition_kind_name(int kind) {
  switch (kind) {
    case CONDITION_INCLUDE: return "include";
    case CONDITION_OMIT: return "omit";
    case CONDITION_CASE: return "case";
    default: return nullptr;
  }
}

int kzr8exoprsel(const ExSelectionBlock** table_word, const char* expression, uint32_t bound, int kind,
                 uint8_t altmode, uint8_t cdmode, ExCommandContext* ctx, size_t text_length) {
  if (condition_kind_name(kind) == nullptr) return ex_fail_logic(ctx, "kzr8exoprsel", kLogicBadKind);
  const uint32_t old_entries = *table_word == nullptr ? 0 : (*table_word)->count;

  Reader r{};
  r.ctx = ctx;
  r.p = expression;
  r.room = bound;
  const size_t extent = expression_extent(expression, text_length);
  r.token_room = extent >= UINT32_MAX ? UINT32_MAX - 1 : static_cast<uint32_t>(extent);
  r.env.cdmode = cdmode;
  r.env.altmode = altmode;
  r.env.text_records = ctx->prim != nullptr && ctx->prim->fieldmode != 0 ? 1 : 0;
  r.conditions = static_cast<ExSelectionCondition*>(
      pool_alloc(ctx, POOL_TEMP, sizeof(ExSelectionCondition) * (uint64_t{bound} == 0 ? 1 : uint64_t{bound})));
  r.tokens = static_cast<int32_t*>(pool_alloc(ctx, POOL_TEMP, sizeof(int32_t) * (uint64_t{r.token_room} + 1)));
  if (r.conditions == nullptr || r.tokens == nullptr) return EX_FAILED;

  switch (read_expression(r)) {
    case READ_OK: break;
    case READ_BAD_CONDITION: return ex_fail_index(ctx, MSG_SELECTION_FIELD, old_entries + r.count);
    case READ_SYNTAX: return fail_syntax(ctx, kind);
    case READ_NO_MEMORY: return EX_FAILED;
  }
  bool brackets = false;
  if (!tokens_in_order(r.tokens, &brackets)) return fail_syntax(ctx, kind);

  const uint32_t table_room = old_entries >= kMaxSelectionEntries ? 0 : kMaxSelectionEntries - old_entries;
  if (!brackets) {
    // Every condition once, in the order written.
    if (r.count > table_room) return fail_syntax(ctx, kind);
    return lay_out_conditions(table_word, r.conditions, r.tokens, r.count, kind, ctx);
  }
  TermList terms;
  if (kzr8expoland(r.tokens, r.count, table_room, &terms) != POLISH_OK) return fail_syntax(ctx, kind);
  return lay_out_conditions(table_word, r.conditions, terms.codes.data(), terms.references, kind, ctx);
}
