// The text forms of a record selection (selection_text.h): the SelectCond
// mode, the check of a logical expression over C1, C2, ..., its conversion
// to an OR of AND-groups, the joined text of the groups (commas within a
// group, blanks between groups) and the split of such a text. The dialog,
// the storage loader and the block builder all go through these, so they
// read one text alike.
#include "gui/select/selection_text.h"

#include <cctype>

#include "gui/text/message_ids.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_reference_letter(char c) { return c == 'C' || c == 'c'; }

// The expression's tokens without blanks: references ("C" and digits) and
// the one-character operators and brackets.
std::vector<std::string> tokens_of(const std::string& expression) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < expression.size();) {
    const char c = expression[i];
    if (c == ' ') {
      ++i;
    } else if (is_reference_letter(c)) {
      size_t end = i + 1;
      while (end < expression.size() && is_digit(expression[end])) ++end;
      // The letter is rewritten to upper case, so later code tests only for 'C'. "c1&(C2|c3)"
      // gives C1, &, (, C2, |, C3 and ). A letter without digits becomes a bare "C".
      tokens.push_back("C" + expression.substr(i + 1, end - i - 1));
      i = end;
    } else {
      tokens.emplace_back(1, c);
      ++i;
    }
  }
  return tokens;
}

uint64_t references_in(const SelectionGroups& g) {
  uint64_t n = 0;
  for (const auto& group : g) n += group.size();
  return n;
}

}  // namespace

// The AND and OR tests start at the first character, so " AND" names no combination, while " (C1"
// is an expression because only that last test skips blanks. Empty text gives kJoinNone.
SelectionJoinMode select_cond_mode(const std::string& cond) {
  if (cond == "OR" || cond == "or") return kJoinOr;
  if (cond.compare(0, 3, "AND") == 0 || cond.compare(0, 3, "and") == 0) return kJoinAnd;
  size_t i = cond.find_first_not_of(' ');
  if (i != std::string::npos && (is_reference_letter(cond[i]) || cond[i] == '(')) return kJoinExpression;
  return kJoinNone;
}

// The order of the checks decides which message a text with several errors gets. Letters are
// upper-cased in the caller's string as the scan goes, so a refused text may come back partly
// changed.
int check_expression(std::string* expression, size_t conditions) {
  std::string& e = *expression;
  if (e.empty()) return kMsgExpressionError;
  long open = 0, close = 0;
  for (char c : e) {
    if (c == '(') ++open;
    if (c == ')') ++close;
  }
  if (open != close) return kMsgParenCount;
  // Equal totals do not prove the order: ")C1(" passes the count above and fails here when the
  // depth drops to -1.
  long depth = 0;
  for (char c : e) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return kMsgParenOrder;
  }
  bool any_reference = false;
  for (size_t i = 0; i < e.size(); ++i) {
    if (!is_reference_letter(e[i])) continue;
    e[i] = 'C';
    any_reference = true;
    size_t end = i + 1;
    while (end < e.size() && is_digit(e[end])) ++end;
    // The digits must follow the letter directly, so "C 1" is refused here although blanks are
    // skipped between tokens.
    if (end == i + 1) return kMsgConditionNotNumeric;
    // Written as a list line names it: no leading zero, 1 to the count.
    const std::string digits = e.substr(i + 1, end - i - 1);
    // The length test comes before std::stoul, so a long run of digits cannot overflow the
    // conversion and throw. With 3 conditions, C3 passes, while C0, C03 and C4 are refused.
    if (digits[0] == '0' || digits.size() > 9 || std::stoul(digits) > conditions) return kMsgConditionRange;
    i = end - 1;
  }
  if (!any_reference) return kMsgExpressionError;

  // Syntax: an operand ("(" or a reference) where one is due, then an
  // operator, ")" or the end.
  bool want_operand = true;
  // Bracket balance is already settled, so this pass tracks only whether an operand is due. "C1
  // C2" and "()" fail inside the loop; "C1 &" fails after it, with an operand still due.
  for (const std::string& t : tokens_of(e)) {
    const char c = t[0];
    if (want_operand) {
      if (c == '(') continue;
      if (c != 'C') return kMsgExpressionError;
      want_operand = false;
    } else if (c == '&' || c == '|') {
      want_operand = true;
    } else if (c != ')') {
      return kMsgExpressionError;
    }
  }
  return want_operand ? kMsgExpressionError : 0;
}

bool expression_to_or_of_and(const std::string& expression, SelectionGroups* groups, bool* too_large) {
  *too_large = false;
  // Postfix with one operator stack; "&" and "|" of equal precedence.
  std::vector<std::string> postfix;
  std::vector<char> stack;
  for (const std::string& t : tokens_of(expression)) {
    const char c = t[0];
    if (c == '(') {
      stack.push_back(c);
    } else if (c == ')') {
      while (!stack.empty() && stack.back() != '(') {
        postfix.emplace_back(1, stack.back());
        stack.pop_back();
      }
      if (!stack.empty()) stack.pop_back();
    } else if (c == '&' || c == '|') {
      // One pop is enough: each operator removes the one before it, so at most one waits above a
      // bracket. "C1|C2&C3" becomes C1 C2 | C3 &, which means (C1|C2)&C3.
      if (!stack.empty() && stack.back() != '(') {
        postfix.emplace_back(1, stack.back());
        stack.pop_back();
      }
      stack.push_back(c);
    } else {
      postfix.push_back(t);
    }
  }
  while (!stack.empty()) {
    if (stack.back() != '(') postfix.emplace_back(1, stack.back());
    stack.pop_back();
  }

  // Evaluation stack of the postfix form: each entry is a subexpression already expanded to
  // AND-groups, and an operator merges the top two into one.
  std::vector<SelectionGroups> texts;
  for (const std::string& t : postfix) {
    const char c = t[0];
    if (c == 'C') {
      // Refuses a bare "C" and more than nine digits before std::stoul could throw on them.
      if (t.size() < 2 || t.size() > 10) return false;
      texts.push_back(SelectionGroups{{static_cast<uint32_t>(std::stoul(t.substr(1)))}});
      continue;
    }
    if ((c != '&' && c != '|') || texts.size() < 2) return false;
    // The right operand is moved out before the pop destroys its slot; the reference to the left
    // one is taken after the pop and stays valid because nothing is pushed while it is in use.
    SelectionGroups right = std::move(texts.back());
    texts.pop_back();
    SelectionGroups& left = texts.back();
    if (c == '|') {
      if (references_in(left) + references_in(right) > kMostSelectionReferences) {
        *too_large = true;
        return false;
      }
      left.insert(left.end(), right.begin(), right.end());
      continue;
    }
    // Each left group is copied once per right group and the reverse, so the size is known before
    // anything is allocated. (C1|C2)&(C3|C4) gives 2*2 + 2*2 = 8 references. Both operands are
    // already within the limit, so 64 bits cannot overflow.
    const uint64_t size = references_in(left) * right.size() + references_in(right) * left.size();
    if (size > kMostSelectionReferences) {
      *too_large = true;
      return false;
    }
    SelectionGroups product;
    product.reserve(left.size() * right.size());
    // The loop order fixes the order of the groups in the joined text: the example above yields
    // C1,C3 C2,C3 C1,C4 C2,C4.
    for (const auto& r : right) {
      for (const auto& l : left) {
        std::vector<uint32_t> g = l;
        g.insert(g.end(), r.begin(), r.end());
        product.push_back(std::move(g));
      }
    }
    left = std::move(product);
  }
  // Operands without an operator between them leave more than one entry, and an empty expression
  // leaves none. *groups is written only on success.
  if (texts.size() != 1) return false;
  *groups = std::move(texts.back());
  return true;
}

std::string groups_text(const SelectionGroups& groups) {
  std::string out;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g) out += ' ';
    for (size_t i = 0; i < groups[g].size(); ++i) {
      if (i) out += ',';
      out += "C" + std::to_string(groups[g][i]);
    }
  }
  return out;
}

SelectionJoin join_selection(const std::vector<std::string>& items, SelectionJoinMode mode,
                             const std::string& expression) {
  SelectionJoin j;
  for (const std::string& item : items) {
    // An empty condition would put two separators side by side, which split_selection_text
    // refuses.
    if (item.empty()) {
      j.message = kSelectionMalformed;
      return j;
    }
  }
  if (items.empty() || mode == kJoinNone) {
    j.message = kSelectionMalformed;
    return j;
  }
  if (mode == kJoinOr || mode == kJoinAnd) {
    const char separator = mode == kJoinOr ? ' ' : ',';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) j.text += separator;
      j.text += items[i];
    }
    j.references = static_cast<uint32_t>(items.size());
    return j;
  }

  // check_expression rewrites its argument, so it works on a copy.
  std::string checked = expression;
  if (check_expression(&checked, items.size()) != 0) {
    j.message = kSelectionMalformed;
    return j;
  }
  SelectionGroups groups;
  bool too_large = false;
  if (!expression_to_or_of_and(checked, &groups, &too_large)) {
    j.message = too_large ? kMsgMemoryNotAllocated : kSelectionMalformed;
    return j;
  }
  size_t longest = 0;
  for (const std::string& item : items) longest = item.size() > longest ? item.size() : longest;
  const uint64_t references = references_in(groups);
  // Upper bound of the joined length, taken before any text is built: every reference at the
  // longest condition's size plus one separator each. A longest condition of 100 characters and 8
  // references give 808.
  if (longest * references + references >= (uint64_t{1} << 31)) {
    j.message = kMsgMemoryNotAllocated;
    return j;
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g) j.text += ' ';
    for (size_t i = 0; i < groups[g].size(); ++i) {
      if (i) j.text += ',';
      // References count from 1 and the check above held them within the list, so the index is
      // always valid.
      j.text += items[groups[g][i] - 1];
    }
  }
  j.references = static_cast<uint32_t>(references);
  return j;
}

bool split_selection_text(const std::string& text, std::vector<std::vector<std::string>>* groups) {
  groups->assign(1, {});
  std::string piece;
  bool quoted = false;
  auto end_piece = [&]() {
    if (piece.empty()) return false;
    groups->back().push_back(piece);
    piece.clear();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      piece += c;
      if (c == '\'') {
        // A doubled quote stands for a quote inside the value: both characters are kept and the
        // value stays open, so a comma or blank after it does not split.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          piece += '\'';
          ++i;
        } else {
          quoted = false;
        }
      }
    } else if (c == '\'') {
      piece += c;
      quoted = true;
    } else if (c == ',' || c == ' ') {
      if (!end_piece()) return false;
      // The new group starts empty, so a trailing blank leaves no piece for the final end_piece,
      // which then fails.
      if (c == ' ') groups->emplace_back();
    } else {
      piece += c;
    }
  }
  // No separator follows the last piece, so it is stored here. Empty text returns false, and after
  // a failure *groups may hold part of the split.
  return !quoted && end_piece();
}
