// The evaluation of a parsed expression on exact values (see Evaluate.h).
#include "calc/Evaluate.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "calc/Operators.h"

using Parse::CKind;
using Parse::CSlot;

namespace {

constexpr std::uint32_t kOne = 0;  // the value 1, always in the pool

}  // namespace

CEvaluation::CEvaluation(const std::string& text, std::uint64_t rounding, std::uint64_t limit)
    : m_text(text), m_nRounding(rounding), m_nLimit(limit) {
  CDecimal one;
  Decimal::SetOne(one);
  m_values.push_back(std::move(one));
}

namespace {

// The digits of a number text (its first comma marks the fraction; "%" and further commas are
// skipped, as they are in an operand).
struct CNumberText {
  std::uint64_t count = 0;
  std::uint64_t fraction = 0;
  bool comma = false;
};

CNumberText CollectDigits(const char* p, std::size_t length, std::string& digits) {
  CNumberText t;
  digits.clear();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = p[i];
    if (Operators::IsDigit(c)) {
      digits.push_back(c);
      if (t.comma) ++t.fraction;
    } else if (c == ',') {
      t.comma = true;
    }
  }
  t.count = digits.size();
  return t;
}

}  // namespace

CEvaluation::COperand CEvaluation::Resolve(CRef ref, CDecimal& scratch) {
  if (ref.kind == CKind::kValue) {
    const CDecimal& v = m_values[ref.ref];
    return {&v, Decimal::TextLength(v), false, 0, 0};
  }
  const std::size_t first = ref.ref;
  const std::size_t end = Parse::NumberEnd(m_text, first);
  const CNumberText t = CollectDigits(m_text.data() + first, end - first, m_digits);
  Decimal::FromDigits(m_digits.data(), m_digits.size(), t.fraction, scratch);
  const std::uint64_t length = t.count + (t.comma ? 1 : 0);
  return {&scratch, length, length == 0, first, end};
}

bool CEvaluation::IsZeroText(CRef ref) {
  if (ref.kind == CKind::kValue) return Decimal::IsZero(m_values[ref.ref]);
  return Parse::NumberEnd(m_text, ref.ref) == ref.ref + 1 && m_text[ref.ref] == '0';
}

std::uint32_t CEvaluation::Store(CDecimal&& value) {
  if (!m_free.empty()) {
    const std::uint32_t index = m_free.back();
    m_free.pop_back();
    std::swap(m_values[index], value);
    return index;
  }
  m_values.push_back(std::move(value));
  return static_cast<std::uint32_t>(m_values.size() - 1);
}

void CEvaluation::Release(CRef ref) {
  if (ref.kind == CKind::kValue && ref.ref != kOne) m_free.push_back(ref.ref);
}

void CEvaluation::Log(bool negative, const COperand& a, char op, const COperand& b) {
  std::string text = negative ? "-" : "";
  auto append = [&](const COperand& x) {
    if (x.end > x.first) {
      text.append(m_text, x.first, x.end - x.first);
    } else {
      Decimal::AppendText(*x.value, text);
    }
  };
  append(a);
  text.push_back(op);
  append(b);
  m_pLog->push_back(std::move(text));
}

bool CEvaluation::Compute(bool negative, const COperand& a, char op, const COperand& b, CDecimal& out) {
  // An operand text longer than the limit is refused before anything is computed.
  if (a.textLength > m_nLimit || b.textLength > m_nLimit) {
    m_failure = CFailure::kOverflow;
    return false;
  }
  // |a| against |b| as the digit registers compare them: an empty text is below every other.
  auto compare = [](const COperand& x, const COperand& y) {
    const int c = Decimal::CompareMagnitudes(*x.value, *y.value);
    if (c != 0 || x.empty == y.empty) return c;
    return x.empty ? -1 : 1;
  };
  // The integer digits a product counts ("0" one, an empty text none).
  auto integerDigits = [](const COperand& x) { return x.empty ? 0 : Decimal::IntegerDigits(*x.value); };
  bool resultNegative = negative;
  switch (op) {
    case '+':
      if (!negative) {
        Decimal::Add(*a.value, *b.value, out);
      } else if (compare(b, a) < 0) {  // -a + b = -(a - b)
        Decimal::Subtract(*a.value, *b.value, out);
      } else {
        Decimal::Subtract(*b.value, *a.value, out);
        resultNegative = false;
      }
      break;
    case '-':
      if (negative) {  // -a - b = -(a + b), negative even when zero
        Decimal::Add(*a.value, *b.value, out);
      } else if (compare(a, b) < 0) {
        Decimal::Subtract(*b.value, *a.value, out);
        resultNegative = true;
      } else {
        Decimal::Subtract(*a.value, *b.value, out);
      }
      break;
    case '*':
      // The capacity counts integer digits: the fraction is rounded anyway.
      if (integerDigits(a) + integerDigits(b) > m_nLimit) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      Decimal::Multiply(*a.value, *b.value, out);
      break;
    case '/':
      if (Decimal::IsZero(*b.value)) {
        m_failure = CFailure::kDivisionByZero;
        return false;
      }
      Decimal::Quotient(*a.value, *b.value, m_nRounding, out);
      if (Decimal::IntegerDigits(out) > m_nLimit) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      break;
    default:
      assert(op == '^');
      if (!Decimal::Power(*a.value, *b.value, m_nRounding, m_nLimit, out)) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      break;
  }
  Decimal::Round(out, m_nRounding);
  out.m_bNegative = resultNegative;
  return true;
}

bool CEvaluation::Operate(bool negative, CRef a, char op, CRef b, CRef& out) {
  const COperand x = Resolve(a, m_scratchA);
  const COperand y = Resolve(b, m_scratchB);
  if (m_pLog) Log(negative, x, op, y);
  CDecimal result;
  if (!Compute(negative, x, op, y, result)) return false;
  m_nIntDigits = Decimal::IntegerDigits(result);
  m_nFracDigits = result.m_nScale;
  ++m_nOperations;
  Release(a);
  Release(b);
  out = {CKind::kValue, Store(std::move(result))};
  if (m_onOperation) m_onOperation();
  return true;
}

CFailure CEvaluation::RunOperation(bool negative, const std::string& a, char op, const std::string& b,
                                   std::string& result) {
  auto operand = [this](const std::string& text, CDecimal& value) {
    const CNumberText t = CollectDigits(text.data(), text.size(), m_digits);
    Decimal::FromDigits(m_digits.data(), m_digits.size(), t.fraction, value);
    const std::uint64_t length = t.count + (t.comma ? 1 : 0);
    return COperand{&value, length, length == 0, 0, 0};
  };
  const COperand x = operand(a, m_scratchA);
  const COperand y = operand(b, m_scratchB);
  CDecimal value;
  if (!Compute(negative, x, op, y, value)) return m_failure;
  m_nIntDigits = Decimal::IntegerDigits(value);
  m_nFracDigits = value.m_nScale;
  ++m_nOperations;
  if (m_onOperation) m_onOperation();
  result.clear();
  Decimal::AppendText(value, result);
  return CFailure::kNone;
}

bool CEvaluation::EvaluateGroup(std::uint32_t group, CResult& result) {
  CSlot* s = m_program.SlotsOf(group);
  const std::size_t n = m_program.groups[group].count;
  m_nWork += n;
  bool lead = m_program.groups[group].negative;
  // The sign of a negative value that is neither a base nor an exponent goes to its term.
  for (std::size_t j = 0, term = 0; j < n; ++j) {
    if (j > 0 && (s[j].op == '+' || s[j].op == '-')) term = j;
    if ((s[j].flags & Parse::kNegative) == 0) continue;
    if (term == 0) {
      lead = !lead;
    } else {
      s[term].op = s[term].op == '+' ? '-' : '+';
    }
  }
  if (n == 1) {
    result.ref = {s[0].kind, s[0].ref};
    result.negative = lead;
    return true;
  }

  bool sign = lead;  // the sign in front of the group's first operand
  std::vector<CRef> nums(n);
  std::vector<bool> marked(n);
  std::vector<char> ops(n - 1);
  for (std::size_t j = 0; j < n; ++j) {
    nums[j] = {s[j].kind, s[j].ref};
    marked[j] = (s[j].flags & Parse::kMarked) != 0;
    if (j > 0) ops[j - 1] = s[j].op;
  }
  // The nearest "+" or "-" left of each operator (-1: none).
  std::vector<std::int64_t> prevSign(ops.size(), -1);
  for (std::size_t j = 1; j < ops.size(); ++j)
    prevSign[j] = (ops[j - 1] == '+' || ops[j - 1] == '-') ? static_cast<std::int64_t>(j - 1) : prevSign[j - 1];

  // Powers, from the right. The value replaces the base; the exponent and the "^" go.
  std::vector<bool> gone(ops.size(), false);
  for (std::size_t k = ops.size(); k-- > 0;) {
    if (ops[k] != '^') continue;
    // The group's sign goes into a power of its first operand.
    const bool withSign = k == 0 && sign;
    bool negative = withSign;
    if (marked[k]) {
      const COperand exponent = Resolve(nums[k + 1], m_scratchB);
      negative = negative != Decimal::IsIntegerPartOdd(*exponent.value);
    }
    if (withSign) sign = false;
    CRef value;
    if (!Operate(negative, nums[k], '^', nums[k + 1], value)) return false;
    marked[k] = false;
    gone[k] = true;
    nums[k] = value;
    CDecimal& v = m_values[value.ref];
    const bool valueNegative = v.m_bNegative;
    v.m_bNegative = false;
    if (!valueNegative) continue;
    if (k == 0) {
      sign = true;
      continue;
    }
    if (Decimal::IsZero(v)) continue;  // a zero carries no sign into the expression
    char& before = ops[k - 1];
    if (before == '+' || before == '-') {
      before = before == '+' ? '-' : '+';
    } else if (before == '*' || before == '/') {
      // The sign of a factor goes to the start of its term.
      const std::int64_t j = prevSign[k - 1];
      if (j >= 0) {
        char& termSign = ops[static_cast<std::size_t>(j)];
        termSign = termSign == '+' ? '-' : '+';
      } else {
        sign = !sign;
      }
    } else {
      // A negative exponent: the base becomes its reciprocal and the exponent its magnitude.
      CRef reciprocal;
      if (!Operate(false, {CKind::kValue, kOne}, '/', nums[k - 1], reciprocal)) return false;
      m_values[reciprocal.ref].m_bNegative = false;
      nums[k - 1] = reciprocal;
    }
  }
  std::vector<CRef> terms;
  std::vector<char> termOps;
  terms.reserve(n);
  termOps.reserve(ops.size());
  terms.push_back(nums[0]);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (gone[k]) continue;
    termOps.push_back(ops[k]);
    terms.push_back(nums[k + 1]);
  }

  // Products and quotients, from the left; only the first operand of the group has the sign.
  std::vector<CRef> addends;
  std::vector<char> addOps;
  CRef current = terms[0];
  bool first = true;
  for (std::size_t k = 0; k < termOps.size(); ++k) {
    const char op = termOps[k];
    if (op == '*' || op == '/') {
      const bool negative = first && sign;
      if (first) sign = false;
      CRef value;
      if (!Operate(negative, current, op, terms[k + 1], value)) return false;
      CDecimal& v = m_values[value.ref];
      if (v.m_bNegative) sign = true;
      v.m_bNegative = false;
      current = value;
    } else {
      addends.push_back(current);
      addOps.push_back(op);
      current = terms[k + 1];
      first = false;
    }
  }
  addends.push_back(current);

  // Sums and differences, from the left.
  current = addends[0];
  for (std::size_t k = 0; k < addOps.size(); ++k) {
    CRef value;
    if (!Operate(sign, current, addOps[k], addends[k + 1], value)) return false;
    CDecimal& v = m_values[value.ref];
    sign = v.m_bNegative;
    v.m_bNegative = false;
    current = value;
  }
  result.ref = current;
  result.negative = sign;
  return true;
}

bool CEvaluation::TakeReciprocal(std::uint32_t parent, std::uint32_t slot, CResult base) {
  CRef reciprocal;
  if (!Operate(base.negative, {CKind::kValue, kOne}, '/', base.ref, reciprocal)) return false;
  CDecimal& v = m_values[reciprocal.ref];
  // The reciprocal stands before the "^": a negative one is a negative base.
  const bool negative = v.m_bNegative && !Decimal::IsZero(v);
  v.m_bNegative = false;
  CSlot& s = m_program.SlotsOf(parent)[slot];
  s.kind = CKind::kValue;
  s.ref = reciprocal.ref;
  s.flags = negative ? Parse::kMarked : 0;
  return true;
}

bool CEvaluation::Splice(std::uint32_t group, CResult value) {
  const Parse::CGroup& g = m_program.groups[group];
  CSlot* s = m_program.SlotsOf(g.parent);
  const std::size_t n = m_program.groups[g.parent].count;
  const std::size_t j = g.slotInParent;
  // A value that reads "-0" carries no sign.
  if (value.negative && IsZeroText(value.ref)) value.negative = false;
  if ((s[j].flags & Parse::kReciprocal) != 0) return TakeReciprocal(g.parent, static_cast<std::uint32_t>(j), value);
  s[j].kind = value.ref.kind;
  s[j].ref = value.ref.ref;
  if (!value.negative) return true;
  if (j + 1 < n && s[j + 1].op == '^') {
    s[j].flags |= Parse::kMarked;
  } else if (j > 0 && s[j].op == '^') {
    // A negative exponent: the base (the number or the bracket in front of the "^") becomes
    // its reciprocal as soon as its value is known; the exponent is the magnitude.
    CSlot& base = s[j - 1];
    base.flags |= Parse::kReciprocal;
    if (base.kind == CKind::kNumber)
      return TakeReciprocal(g.parent, static_cast<std::uint32_t>(j - 1), CResult{{CKind::kNumber, base.ref}, false});
  } else {
    s[j].flags |= Parse::kNegative;
  }
  return true;
}

CFailure CEvaluation::Run(std::string& result) {
  Parse::ParseExpression(m_text, m_program);
  m_nWork += m_text.size();
  const std::uint32_t groups = static_cast<std::uint32_t>(m_program.groups.size());
  for (std::uint32_t g = groups; g-- > 1;) {
    CResult value;
    if (!EvaluateGroup(g, value) || !Splice(g, value)) return m_failure;
  }
  CResult value;
  if (!EvaluateGroup(0, value)) return m_failure;
  result.clear();
  if (value.ref.kind == CKind::kValue) {
    CDecimal& v = m_values[value.ref.ref];
    v.m_bNegative = value.negative;
    Decimal::AppendText(v, result);
  } else {
    if (value.negative) result.push_back('-');
    result.append(m_text, value.ref.ref, Parse::NumberEnd(m_text, value.ref.ref) - value.ref.ref);
  }
  return CFailure::kNone;
}
