// The text forms of a stored selection (part of pass 5): the conditions of
// the key Select combined as SelectCond says, into one text in which
// commas join the conditions of an AND-term and blanks separate the terms.
//
//   count_selection_items        conditions of Select: runs of blanks and
//                                commas separate them; a quoted constant
//                                ('a, b' with '' for a quote) does not split
//   join_selection_items         OR: "A B C", AND: "A,B,C"
//   expand_selection_expression  an expression over C1, C2, ... with &
//                                (and), | (or) and brackets, & and | of equal
//                                precedence from left to right:
//
//     Select "A B C", SelectCond (C1|C2)&C3
//       postfix        C1 C2 | C3 &
//       C1 | C2        terms: [C1] [C2]
//       ... & C3       every term of the left with every term of the right,
//                      right terms outside: [C1,C3] [C2,C3]
//       substituted    "A,C B,C"
//
// A ')' without its '(' is refused with the invalid-value notice; a '(' that
// is never closed is ignored. An operator without two operands, a reference
// to no condition (C0, or C4 of three), a character that is none of these,
// or an expression without a reference fails without a notice. The number
// of operands waiting at a time is not limited (the front end writes any
// expression its dialog accepts).
#include <cstring>
#include <string>
#include <vector>

#include "commands/dravo/procdef_state.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == ','; }

// The conditions of a Select value, as texts.
std::vector<std::string> split_items(const char* select) {
  std::vector<std::string> items;
  const char* p = select;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') return items;
    const char* start = p;
    while (*p != '\0' && !is_separator(*p)) p = *p == '\'' ? procdef_skip_quoted(p) : p + 1;
    items.emplace_back(start, static_cast<size_t>(p - start));
  }
}

// A text copied into the work area; nullptr when it does not fit.
char* keep(ProcdefReader* r, const std::string& text) {
  auto* out = static_cast<char*>(procdef_alloc(r, text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

using Term = std::vector<uint32_t>;    // references joined by AND
using Operand = std::vector<Term>;      // terms joined by OR

size_t references_in(const Operand& operand) {
  size_t n = 0;
  for (const Term& t : operand) n += t.size();
  return n;
}

// The expression without blanks in postfix order: references as 'C' and
// the number, operators as themselves. false for a character that has no
// place in an expression.
bool to_postfix(const std::string& expression, std::vector<std::string>* postfix) {
  std::vector<char> operators;
  for (size_t i = 0; i < expression.size();) {
    const char c = expression[i];
    if (c == 'C' || c == 'c') {
      size_t end = i + 1;
      while (end < expression.size() && expression[end] >= '0' && expression[end] <= '9') ++end;
      if (end == i + 1) return false;
      postfix->push_back(expression.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '(') {
      operators.push_back(c);
    } else if (c == ')') {
      while (!operators.empty() && operators.back() != '(') {
        postfix->emplace_back(1, operators.back());
        operators.pop_back();
      }
      if (!operators.empty()) operators.pop_back();
    } else if (c == '&' || c == '|') {
      // Equal precedence, left to right: a waiting operator goes first.
      while (!operators.empty() && operators.back() != '(') {
        postfix->emplace_back(1, operators.back());
        operators.pop_back();
      }
      operators.push_back(c);
    } else {
      return false;
    }
    ++i;
  }
  while (!operators.empty()) {
    if (operators.back() != '(') postfix->emplace_back(1, operators.back());   // an unclosed '(' is dropped
    operators.pop_back();
  }
  return true;
}

// Evaluates the postfix text into OR-of-AND terms. false for an operator
// without two operands, a reference of no condition, or a result that would
// not fit the work area anyway.
bool evaluate(const std::vector<std::string>& postfix, uint32_t count, uint64_t room, Operand* result) {
  std::vector<Operand> stack;
  for (const std::string& token : postfix) {
    if (token[0] == 'C' || token[0] == 'c') {
      uint64_t number = 0;
      for (size_t i = 1; i < token.size() && number <= count; ++i) number = number * 10 + (token[i] - '0');
      if (number == 0 || number > count) return false;
      stack.push_back(Operand{Term{static_cast<uint32_t>(number)}});
      continue;
    }
    if (stack.size() < 2) return false;
    Operand right = std::move(stack.back());
    stack.pop_back();
    Operand left = std::move(stack.back());
    stack.pop_back();
    Operand joined;
    if (token[0] == '|') {
      joined = std::move(left);
      joined.insert(joined.end(), right.begin(), right.end());
    } else {
      // Each reference takes at least two bytes of the final text.
      if (uint64_t{references_in(left)} * right.size() + uint64_t{references_in(right)} * left.size() > room / 2) {
        return false;
      }
      for (const Term& r : right) {
        for (const Term& l : left) {
          Term t = l;
          t.insert(t.end(), r.begin(), r.end());
          joined.push_back(std::move(t));
        }
      }
    }
    stack.push_back(std::move(joined));
  }
  if (stack.size() != 1) return false;
  *result = std::move(stack.back());
  return true;
}

}  // namespace

uint32_t count_selection_items(const char* select) {
  return static_cast<uint32_t>(split_items(select).size());
}

char* join_selection_items(ProcdefReader* r, const char* select, char separator) {
  std::string text;
  for (const std::string& item : split_items(select)) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return keep(r, text);
}

char* expand_selection_expression(ProcdefReader* r, uint32_t count, const char* select,
                                  const char* expression) {
  int open = 0;
  std::string compact;
  for (const char* p = expression; *p != '\0'; ++p) {
    if (*p == '(') ++open;
    if (*p == ')' && open-- == 0) {
      r->invalid = true;
      return nullptr;
    }
    if (*p != ' ') compact += *p;
  }

  std::vector<std::string> postfix;
  Operand result;
  if (!to_postfix(compact, &postfix) || !evaluate(postfix, count, r->area_left, &result)) return nullptr;

  const std::vector<std::string> items = split_items(select);
  std::string text;
  for (const Term& term : result) {
    if (!text.empty()) text += ' ';
    for (size_t i = 0; i < term.size(); ++i) {
      if (i > 0) text += ',';
      text += items[term[i] - 1];
    }
  }
  return keep(r, text);
}
