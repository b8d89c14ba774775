#pragma once
// The evaluation: the groups of a parsed expression computed on exact values, the groups from
// the highest number down (brackets innermost first, from the right), and in each group the
// powers from the right, then the products and quotients from the left, then the sums and
// differences from the left. Every operation is one signed operation "[-]A op B" on magnitudes,
// rounded half away from zero to the rounding setting; the first operation that fails stops
// the evaluation.
//
// Signs follow the value a bracket gives where it stands:
// - a negative bracket value directly before "^" is a negative base: the power's sign follows
//   the parity of the exponent's integer part;
// - after "^" (and not before another "^") it is a negative exponent: the base becomes its
//   reciprocal 1 / base (an operation of its own, right after the base's value is known) and
//   the exponent its magnitude;
// - anywhere else its sign goes to the sign of its term (the operator "+" or "-" in front of
//   the term, or the group's own sign);
// - a bracket value that reads "-0" carries no sign.
// A sign in front of a group goes into the first operation of that group: «-2^2» is -4, and a
// product or quotient has the sign of its first operand alone («-5*0» is "-0").
//
// Cost: linear in the number of operands, plus the arithmetic.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Parse.h"
#include "number/LargeValue.h"

// What an evaluation leaves to the next one: the parse's lists, the pool of values (the value
// 1 first, made by the first evaluation) and the scratch values, each with the memory it
// allocated, so that a run of short calculations allocates nothing. One evaluation at a time
// uses it.
struct CEvaluationMemory {
  CEvaluationMemory();
  // Lets go of what a calculation made too large to keep for the next one: lists of more than
  // `keptBytes`, and the values beyond twice that in limbs (the 1 stays).
  void Trim(std::size_t keptBytes = kKeptBytes);
  static constexpr std::size_t kKeptBytes = std::size_t{1} << 19;

  Parse::CProgram program;
  std::vector<LargeValue> values;
  std::vector<std::uint32_t> free;
  LargeValue scratchA, scratchB, result;
};

enum class CFailure {
  kNone,
  kDivisionByZero,
  kOverflow,
  kCancelled,  // m_onOperation asked to stop
};

class CEvaluation {
public:
  // text: the checked expression; rounding: fraction digits of every result; limit: the longest
  // operand text and the capacity of products, quotients and powers in integer digits; memory:
  // the lists and values it works in, kept for the next evaluation.
  CEvaluation(std::string_view text, std::uint64_t rounding, std::uint64_t limit, CEvaluationMemory& memory);

  // Called after every operation that succeeded, with the count of operations so far; false
  // stops the evaluation (CFailure::kCancelled).
  std::function<bool(std::uint64_t)> m_onOperation;

  // Evaluates the whole text; on success `result` is the canonical text of the value.
  CFailure Run(std::string& result);

  // Digit counts of the last operation's result (sign not counted).
  std::uint64_t m_nIntDigits = 0;
  std::uint64_t m_nFracDigits = 0;
  // Operations performed.
  std::uint64_t m_nOperations = 0;

private:
  // An operand of an operation: a computed value or a number of the text.
  struct COperand {
    const LargeValue* value;
    std::uint64_t textLength;  // characters of its text, digits and comma (a bound when far below the limit)
    bool empty;                // its text has no digit and no comma
    std::size_t first, end;    // its text in m_text (a number) or 0, 0
  };
  struct CRef {
    Parse::CKind kind;
    std::uint64_t ref;
  };
  // What a group gave: its value (a number of the text or a computed value) and its sign.
  struct CResult {
    CRef ref{Parse::CKind::kValue, 0};
    bool negative = false;
  };

  // A value of at most 36 digits with no more fraction digits than the rounding, and where
  // it came from (the one: none).
  __extension__ typedef unsigned __int128 CWide;
  struct CShort {
    CWide magnitude = 0;
    unsigned scale = 0;
    CRef ref{Parse::CKind::kValue, 0};
  };
  bool ToShort(CRef ref, CShort& out);
  // ToShort's road for a number of digits and at most one comma; false for any other.
  bool ToShortPlain(const char* p, const char* end, CRef ref, CShort& out) const;
  bool ShortSum(bool& sign, CShort& running, char op, const CShort& next);
  // The running value of a sum changed in place by a short operand, at the cost of that
  // operand: true when done so (then it is counted by the caller), false to leave it to the
  // general operation.
  bool SumInPlace(bool sign, CRef sum, char op, CRef next);
  // The running product s[first] multiplied in place by the short factors from s[j] on, as many
  // in one pass over its limbs as fit one factor below 10^11: the count of the products so
  // taken (to be counted by the caller), 0 to leave s[j] to the other ways.
  std::size_t ProductInPlace(Parse::CSlot* s, std::size_t first, std::size_t j, std::size_t end);
  CRef FromShort(const CShort& v);
  // A product, quotient or power of two short operands on 128 bits, exactly as the general
  // operation gives it: true when done so (stored, not yet counted), false to leave it to the
  // general operation, which also reports every failure.
  bool ShortOperation(bool negative, CRef a, char op, CRef b, CRef& out);
  // The operation on 128 bits where that gives its result, else the general one; counted.
  bool Perform(bool negative, CRef a, char op, CRef b, CRef& out);
  // The capacity of a product (the integer digits of its operands) and of a quotient (those
  // of the result), for both ways of computing them.
  bool ProductFits(std::uint64_t integerDigitsA, std::uint64_t integerDigitsB) const {
    return integerDigitsA + integerDigitsB <= m_nLimit;
  }
  bool QuotientFits(std::uint64_t integerDigits) const { return integerDigits <= m_nLimit; }

  COperand Resolve(CRef ref, LargeValue& scratch);
  bool IsZeroText(CRef ref);
  std::uint32_t Store(LargeValue& value);
  void Release(CRef ref);
  // Counts a succeeded operation and tells m_onOperation.
  // false when asked to stop (m_failure set).
  bool Succeeded();
  bool Operate(bool negative, CRef a, char op, CRef b, CRef& out);
  bool Compute(bool negative, const COperand& a, char op, const COperand& b, LargeValue& out);
  // What a group holds besides sums.
  struct CShape {
    bool powers = false;
    bool products = false;
    bool sums = false;  // sums or differences, or a run of them
  };
  static CRef RefOf(const Parse::CSlot& slot);
  static void SetValue(Parse::CSlot& slot, CRef value);
  // Takes the sign off a computed value; returns whether it was negative.
  bool TakeSign(CRef value);

  // A group's value, in three steps (each false when an operation failed).
  bool EvaluateGroup(std::uint64_t group, CResult& result);
  CShape MoveSignsToTerms(Parse::CSlot* s, std::size_t n, bool& lead);
  bool EvaluatePowers(Parse::CSlot* s, std::size_t n, bool& sign);
  bool EvaluateTerms(Parse::CSlot* s, std::size_t n, bool sumsOnly, bool& sign, CRef& sum);
  // The products and quotients of the term s[first..end).
  bool EvaluateProducts(Parse::CSlot* s, std::size_t first, std::size_t end, bool firstTerm, bool& sign);
  // The running sum (on 128 bits while it is short) and the next term.
  bool AddTerm(bool& sign, CRef& sum, CShort& running, bool& isShort, const Parse::CSlot& term);
  // A group's value put in its place in the parent group.
  bool Splice(std::uint64_t group, CResult value);
  bool TakeReciprocal(std::uint64_t parent, std::uint64_t slot, CResult base);

  std::string_view m_text;
  std::uint64_t m_nRounding;
  std::uint64_t m_nLimit;
  CFailure m_failure = CFailure::kNone;
  Parse::CProgram& m_program;
  // The pool: m_values[0] is 1, [1, m_nUsed) are values or released ones listed in m_free,
  // and those from m_nUsed on are left from an earlier evaluation, for their memory.
  std::vector<LargeValue>& m_values;
  std::vector<std::uint32_t>& m_free;
  std::size_t m_nUsed = 1;
  LargeValue &m_scratchA, &m_scratchB, &m_result;
  // The pool's value last stored from a result on 128 bits, and that result, so that a final
  // value that is one is written from its 128 bits (index 0, the one: none). Any other store
  // and any change in place forgets it.
  std::uint32_t m_nShortIndex = 0;
  CWide m_nShortMagnitude = 0;
  std::uint64_t m_nShortScale = 0;
  // Stores m_result, the value of the short result {magnitude, scale}.
  std::uint32_t StoreShort(CWide magnitude, std::uint64_t scale);
};
