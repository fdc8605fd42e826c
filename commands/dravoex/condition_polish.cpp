// kzr8expoland: turns the checked token list of an expression with
// brackets into an OR of AND-terms, the form the engine evaluates as a flat
// run of comparisons with forward jumps.
//
// First half, reverse Polish notation. Tokens are read from left to
// right: a condition goes to the postfix list; "(" is pushed; ")" moves
// AND and OR from the stack to the postfix list down to its "(", which is
// dropped; AND is pushed on an empty stack, "(" or OR, otherwise it takes
// the place of the AND on top, which goes to the postfix list; OR is
// pushed on an empty stack or "(", otherwise it takes the place of the AND
// or OR on top in the same way. What is left goes out top first.
//
// Second half, multiplying out. The postfix list is evaluated on a stack of
// term lists: a condition pushes the one-term list of itself; OR joins the
// two top lists, left terms first; AND replaces them with their product,
// for each right term in order and within it for each left term in order
// the left term AND the right term. So (a OR b) AND (c OR d) gives
// a-c, b-c, a-d, b-d.
//
// Worked example: (c1.or.c2).and.c3 is -3 1 -2 2 -4 -1 3; the postfix list
// is 1 2 OR 3 AND; the stack goes [1] [1][2] [1 OR 2] [1 OR 2][3]
// [1 AND 3 OR 2 AND 3]; the term list is 1 -1 3 -2 2 -1 3 0.
//
// Growth. The product of AND multiplies the numbers of terms, so k
// bracketed OR pairs joined by AND give 2^k terms of k conditions each.
// Every list on the stack is the expansion of its own piece of the
// expression, and the final list holds at least as many references as the
// lists of all pieces together (OR adds them, AND multiplies them by term
// counts of at least 1). So the conversion keeps the references of all
// lists on the stack within the caller's limit and stops with
// POLISH_TOO_LARGE as soon as they pass it: the expression could only grow
// from there. The working lists are vectors freed as they are combined;
// they never hold much more than the limit allows.
#include <utility>

#include "commands/dravoex/condition_internal.h"

namespace {

// One operand's expansion during the evaluation.
struct Terms {
  std::vector<int32_t> codes;   // condition numbers, TOKEN_AND, TOKEN_OR; no end code
  uint64_t terms;               // number of AND-terms
  uint64_t references;          // number of condition numbers in codes
};

std::vector<int32_t> to_postfix(const int32_t* tokens) {
  std::vector<int32_t> postfix;
  std::vector<int32_t> stack;
  for (const int32_t* t = tokens; *t != TOKEN_END; ++t) {
    const int32_t code = *t;
    if (code > 0) {
      postfix.push_back(code);
    } else if (code == TOKEN_OPEN) {
      stack.push_back(code);
    } else if (code == TOKEN_CLOSE) {
      while (!stack.empty() && (stack.back() == TOKEN_AND || stack.back() == TOKEN_OR)) {
        postfix.push_back(stack.back());
        stack.pop_back();
      }
      if (!stack.empty() && stack.back() == TOKEN_OPEN) stack.pop_back();
    } else if (code == TOKEN_AND) {
      if (stack.empty() || stack.back() == TOKEN_OPEN || stack.back() == TOKEN_OR) {
        stack.push_back(code);
      } else {
        postfix.push_back(stack.back());
        stack.back() = code;
      }
    } else if (code == TOKEN_OR) {
      if (stack.empty() || stack.back() == TOKEN_OPEN) {
        stack.push_back(code);
      } else {
        postfix.push_back(stack.back());
        stack.back() = code;
      }
    }
  }
  while (!stack.empty()) {
    postfix.push_back(stack.back());
    stack.pop_back();
  }
  return postfix;
}

// Where each term of the codes begins, and one past the last code.
std::vector<size_t> term_starts(const std::vector<int32_t>& codes) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == TOKEN_OR) starts.push_back(i + 1);
  }
  starts.push_back(codes.size() + 1);
  return starts;
}

Terms product(const Terms& left, const Terms& right, uint64_t references) {
  Terms out;
  out.terms = left.terms * right.terms;
  out.references = references;
  out.codes.reserve(references * 2);
  const std::vector<size_t> ls = term_starts(left.codes);
  const std::vector<size_t> rs = term_starts(right.codes);
  for (size_t r = 0; r + 1 < rs.size(); ++r) {
    for (size_t l = 0; l + 1 < ls.size(); ++l) {
      if (!out.codes.empty()) out.codes.push_back(TOKEN_OR);
      out.codes.insert(out.codes.end(), left.codes.begin() + static_cast<ptrdiff_t>(ls[l]),
                       left.codes.begin() + static_cast<ptrdiff_t>(ls[l + 1] - 1));
      out.codes.push_back(TOKEN_AND);
      out.codes.insert(out.codes.end(), right.codes.begin() + static_cast<ptrdiff_t>(rs[r]),
                       right.codes.begin() + static_cast<ptrdiff_t>(rs[r + 1] - 1));
    }
  }
  return out;
}

}  // namespace

PolishStatus kzr8expoland(const int32_t* tokens, uint32_t conditions, uint32_t max_references, TermList* terms) {
  const std::vector<int32_t> postfix = to_postfix(tokens);
  std::vector<Terms> stack;
  stack.reserve(conditions);
  uint64_t live = 0;   // references of every list on the stack
  for (const int32_t code : postfix) {
    if (code > 0) {
      if (++live > max_references) return POLISH_TOO_LARGE;
      stack.push_back(Terms{{code}, 1, 1});
      continue;
    }
    Terms right = std::move(stack.back());
    stack.pop_back();
    Terms& left = stack.back();
    if (code == TOKEN_OR) {
      left.codes.push_back(TOKEN_OR);
      left.codes.insert(left.codes.end(), right.codes.begin(), right.codes.end());
      left.terms += right.terms;
      left.references += right.references;
      continue;
    }
    const uint64_t references = right.terms * left.references + left.terms * right.references;
    live = live - left.references - right.references + references;
    if (live > max_references) return POLISH_TOO_LARGE;
    left = product(left, right, references);
  }
  terms->codes = std::move(stack.back().codes);
  terms->codes.push_back(TOKEN_END);
  terms->references = static_cast<uint32_t>(stack.back().references);
  return POLISH_OK;
}
