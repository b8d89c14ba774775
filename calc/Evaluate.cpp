// The evaluation of a parsed expression on exact values (see Evaluate.h).
#include "calc/Evaluate.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <type_traits>
#include <utility>

#include "calc/Operators.h"
#include "calc/ShortArithmetic.h"
#include "number/PowersOfTen.h"
#include "number/TextScan.h"

using Operators::CLevel;
using Operators::LevelOf;
using Parse::CKind;
using Parse::CSlot;

namespace {

constexpr std::uint32_t kOne = 0;  // the value 1, always in the pool

// "+" or "-" between operands: the start of a term.
constexpr bool IsSum(char op) { return op != 0 && LevelOf(op) == CLevel::kSum; }

// The signed operation's table of sums and differences, "[-]a + b" and "[-]a - b" on the
// magnitudes a and b: either a + b with the sign in front of a (negative even when zero), or
// the difference of `first` and `second` (first = b, second = a when bFirst: -a + b = b - a),
// negative when first < second.
struct CSumRule {
  bool add;
  bool bFirst;
};
constexpr CSumRule SumRule(bool negative, char op) { return {(op == '+') != negative, negative}; }

}  // namespace

CEvaluationMemory::CEvaluationMemory() = default;

void CEvaluationMemory::Trim(std::size_t keptBytes) {
  // By default 512 KiB in each list and 1 MiB of limbs in the values: enough for every
  // calculation of a few thousand characters at the default capacity.
  const std::size_t keptLimbs = 2 * keptBytes / sizeof(DigitKernels::Limb);
  const auto over = [keptBytes](const auto& list) { return list.capacity() * sizeof(list[0]) > keptBytes; };
  const auto tooLong = [keptLimbs](const LargeValue& v) { return v.m_limbs.capacity() > keptLimbs; };
  // Usually nothing is beyond the bounds, and that is all there is to do.
  std::size_t limbs = 0;
  for (std::size_t i = kOne + 1; i < values.size(); ++i) limbs += values[i].m_limbs.capacity();
  if (!over(program.slots) && !over(program.top) && !over(program.groups) && !over(program.runs) && !over(free) &&
      !over(values) && limbs <= keptLimbs && !tooLong(scratchA) && !tooLong(scratchB) && !tooLong(result))
    return;
  const auto trim = [&over](auto& list) {
    if (over(list)) std::remove_reference_t<decltype(list)>().swap(list);
  };
  trim(program.slots);
  trim(program.top);
  trim(program.groups);
  trim(program.runs);
  trim(free);
  limbs = 0;
  for (std::size_t i = kOne + 1; i < values.size(); ++i) {
    limbs += values[i].m_limbs.capacity();
    if (limbs > keptLimbs || (i + 1) * sizeof(LargeValue) > keptBytes) {
      values.erase(values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
      break;
    }
  }
  if (over(values)) values.shrink_to_fit();
  const auto drop = [&tooLong](LargeValue& v) {
    if (tooLong(v)) std::vector<DigitKernels::Limb>().swap(v.m_limbs);
  };
  drop(scratchA);
  drop(scratchB);
  drop(result);
}

CEvaluation::CEvaluation(std::string_view text, std::uint64_t rounding, std::uint64_t limit, CEvaluationMemory& memory)
    : m_text(text),
      m_nRounding(rounding),
      m_nLimit(limit),
      m_program(memory.program),
      m_values(memory.values),
      m_free(memory.free),
      m_scratchA(memory.scratchA),
      m_scratchB(memory.scratchB),
      m_result(memory.result) {
  // Every value of the pool but the 1 is left from an earlier evaluation, which may have ended
  // anywhere. The 1 is made by the first evaluation on the memory.
  m_free.clear();
  if (m_values.empty()) {
    m_values.emplace_back();
    LargeValue::SetOne(m_values[kOne]);
  }
  assert(m_values[kOne].m_limbs.size() == 1 && m_values[kOne].m_limbs[0] == 1 && m_values[kOne].m_nScale == 0 &&
         !m_values[kOne].m_bNegative);
}

CEvaluation::COperand CEvaluation::Resolve(CRef ref, LargeValue& scratch) {
  if (ref.kind == CKind::kValue) {
    const LargeValue& v = m_values[ref.ref];
    // The exact length of a value's text is needed only near the limit.
    const std::uint64_t bound = v.m_limbs.size() * DigitKernels::kLimbDigits + v.m_nScale + 1;
    return {&v, bound <= m_nLimit ? bound : LargeValue::TextLength(v), false, 0, 0};
  }
  const std::size_t first = ref.ref;
  const std::size_t end = Parse::NumberEnd(m_text, first);
  LargeValue::CNumberText t;
  LargeValue::FromNumberText(m_text.data() + first, end - first, scratch, t);
  const std::uint64_t length = t.digits + (t.comma ? 1 : 0);
  return {&scratch, length, length == 0, first, end};
}

bool CEvaluation::IsZeroText(CRef ref) {
  if (ref.kind == CKind::kValue) return LargeValue::IsZero(m_values[ref.ref]);
  // The number is the single character "0".
  const std::size_t next = ref.ref + 1;
  return m_text[ref.ref] == '0' && (next == m_text.size() || Operators::IsOperator(m_text[next]) || m_text[next] == ')');
}

std::uint32_t CEvaluation::Store(LargeValue& value) {
  m_nShortIndex = 0;
  // A released value or one left from an earlier evaluation changes places with `value`, which
  // keeps its memory for the next result.
  std::uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else if (m_nUsed < m_values.size()) {
    index = static_cast<std::uint32_t>(m_nUsed++);
  } else {
    m_values.push_back(std::move(value));
    value = LargeValue();
    return static_cast<std::uint32_t>(m_nUsed++);
  }
  std::swap(m_values[index], value);
  return index;
}

std::uint32_t CEvaluation::StoreShort(CWide magnitude, std::uint64_t scale) {
  const std::uint32_t index = Store(m_result);
  m_nShortIndex = index;
  m_nShortMagnitude = magnitude;
  m_nShortScale = scale;
  return index;
}

void CEvaluation::Release(CRef ref) {
  if (ref.kind == CKind::kValue && ref.ref != kOne) m_free.push_back(ref.ref);
}

bool CEvaluation::Succeeded() {
  ++m_nOperations;
  if (m_onOperation && !m_onOperation(m_nOperations)) {
    m_failure = CFailure::kCancelled;
    return false;
  }
  return true;
}

bool CEvaluation::Compute(bool negative, const COperand& a, char op, const COperand& b, LargeValue& out) {
  // An operand text longer than the limit is refused before anything is computed.
  if (a.textLength > m_nLimit || b.textLength > m_nLimit) {
    m_failure = CFailure::kOverflow;
    return false;
  }
  // |a| against |b| as the digit registers compare them: an empty text is below every other.
  auto compare = [](const COperand& x, const COperand& y) {
    const int c = LargeValue::CompareMagnitudes(*x.value, *y.value);
    if (c != 0 || x.empty == y.empty) return c;
    return x.empty ? -1 : 1;
  };
  // The integer digits a product counts ("0" one, an empty text none).
  auto integerDigits = [](const COperand& x) { return x.empty ? 0 : LargeValue::IntegerDigits(*x.value); };
  bool resultNegative = negative;
  switch (op) {
    case '+':
    case '-': {
      const CSumRule rule = SumRule(negative, op);
      if (rule.add) {
        LargeValue::Add(*a.value, *b.value, out);
        break;
      }
      const COperand& first = rule.bFirst ? b : a;
      const COperand& second = rule.bFirst ? a : b;
      resultNegative = compare(first, second) < 0;
      if (resultNegative) {
        LargeValue::Subtract(*second.value, *first.value, out);
      } else {
        LargeValue::Subtract(*first.value, *second.value, out);
      }
      break;
    }
    case '*':
      // The capacity counts integer digits: the fraction is rounded anyway.
      if (!ProductFits(integerDigits(a), integerDigits(b))) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      LargeValue::Multiply(*a.value, *b.value, out);
      break;
    case '/':
      if (LargeValue::IsZero(*b.value)) {
        m_failure = CFailure::kDivisionByZero;
        return false;
      }
      LargeValue::Quotient(*a.value, *b.value, m_nRounding, out);
      if (!QuotientFits(LargeValue::IntegerDigits(out))) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      break;
    default:
      assert(op == '^');
      if (!LargeValue::Power(*a.value, *b.value, m_nRounding, m_nLimit, out)) {
        m_failure = CFailure::kOverflow;
        return false;
      }
      break;
  }
  LargeValue::Round(out, m_nRounding);
  out.m_bNegative = resultNegative;
  return true;
}

bool CEvaluation::Operate(bool negative, CRef a, char op, CRef b, CRef& out) {
  const COperand x = Resolve(a, m_scratchA);
  const COperand y = Resolve(b, m_scratchB);
  if (!Compute(negative, x, op, y, m_result)) return false;
  Release(a);
  Release(b);
  // The pool takes the result; m_result keeps a released value's digits for the next one.
  out = {CKind::kValue, Store(m_result)};
  return Succeeded();
}

namespace {

}  // namespace

CEvaluation::CRef CEvaluation::RefOf(const CSlot& slot) { return {slot.Kind(), slot.Ref()}; }

void CEvaluation::SetValue(CSlot& slot, CRef value) { slot.Set(value.kind, value.ref); }

bool CEvaluation::TakeSign(CRef value) {
  LargeValue& v = m_values[value.ref];
  const bool negative = v.m_bNegative;
  v.m_bNegative = false;
  return negative;
}

CEvaluation::CShape CEvaluation::MoveSignsToTerms(CSlot* s, std::size_t n, bool& lead) {
  CShape shape;
  for (std::size_t j = 0, term = 0; j < n; ++j) {
    if (j > 0) {
      const CLevel level = LevelOf(s[j].Op());
      if (level == CLevel::kSum) term = j;
      shape.powers |= level == CLevel::kPower;
      shape.products |= level == CLevel::kProduct;
      shape.sums |= level == CLevel::kSum;
    }
    shape.sums |= s[j].Kind() == CKind::kRun;
    if ((s[j].Flags() & Parse::kNegative) == 0) continue;
    if (term == 0) {
      lead = !lead;
    } else {
      s[term].FlipOp();
    }
  }
  return shape;
}

bool CEvaluation::EvaluatePowers(CSlot* s, std::size_t n, bool& sign) {
  // Slot j - 1 is the base, slot j the exponent; the results stand in the base's slot.
  std::vector<std::uint32_t> termStarts;
  for (std::size_t j = n; j-- > 1;) {
    if (LevelOf(s[j].Op()) != CLevel::kPower) continue;
    const std::size_t base = j - 1;
    // The group's sign goes into a power of its first operand.
    const bool withSign = base == 0 && sign;
    bool negative = withSign;
    if ((s[base].Flags() & Parse::kMarked) != 0) {
      // A negative base: the power's sign follows the parity of the exponent.
      const COperand exponent = Resolve(RefOf(s[j]), m_scratchB);
      negative = negative != LargeValue::IsIntegerPartOdd(*exponent.value);
    }
    if (withSign) sign = false;
    CRef value;
    if (!Perform(negative, RefOf(s[base]), '^', RefOf(s[j]), value)) return false;
    s[base].ClearFlags(Parse::kMarked);
    s[j].SetFlags(Parse::kGone);
    SetValue(s[base], value);
    if (!TakeSign(value)) continue;
    // A negative power: its sign goes where it stands.
    if (base == 0) {
      sign = true;
      continue;
    }
    if (LargeValue::IsZero(m_values[value.ref])) continue;  // a zero carries no sign into the expression
    const CLevel before = LevelOf(s[base].Op());
    if (before == CLevel::kSum) {
      s[base].FlipOp();
    } else if (before == CLevel::kProduct) {
      // The sign of a factor goes to the start of its term.
      if (termStarts.empty()) {
        // Each slot's term start, found once per group when first needed.
        termStarts.resize(n);
        for (std::size_t i = 1; i < n; ++i)
          termStarts[i] = IsSum(s[i].Op()) ? static_cast<std::uint32_t>(i) : termStarts[i - 1];
      }
      const std::size_t t = termStarts[base];
      if (t > 0) {
        s[t].FlipOp();
      } else {
        sign = !sign;
      }
    } else {
      // A negative exponent: the base becomes its reciprocal and the exponent its magnitude.
      CRef reciprocal;
      if (!Perform(false, {CKind::kValue, kOne}, '/', RefOf(s[base - 1]), reciprocal)) return false;
      TakeSign(reciprocal);
      SetValue(s[base - 1], reciprocal);
    }
  }
  return true;
}

bool CEvaluation::EvaluateProducts(CSlot* s, std::size_t first, std::size_t end, bool firstTerm, bool& sign) {
  // Only the group's first operand has the sign; the result stands in the term's first slot.
  for (std::size_t j = first + 1; j < end; ++j) {
    if ((s[j].Flags() & Parse::kGone) != 0) continue;
    const bool negative = firstTerm && sign;
    if (firstTerm) sign = false;
    if (const std::size_t taken = ProductInPlace(s, first, j, end); taken > 0) {
      if (negative) sign = true;  // the sign the products would carry
      for (std::size_t i = 0; i < taken; ++i)
        if (!Succeeded()) return false;
      continue;
    }
    CRef value;
    if (!Perform(negative, RefOf(s[first]), s[j].Op(), RefOf(s[j]), value)) return false;
    if (TakeSign(value)) sign = true;
    SetValue(s[first], value);
    s[j].SetFlags(Parse::kGone);
  }
  return true;
}

namespace {

// A number of a run with at most 18 digits and at most one comma (nothing else, such as "%"):
// its digits as one integer and the count of those after the comma.
struct CPlainNumber {
  std::uint64_t digits = 0;
  unsigned fraction = 0;
  const char* end = nullptr;
};

// Reads the plain number at p, which ends at the next operator, ")" or `end`; false for any
// other.
bool ReadPlainNumber(const char* p, const char* end, CPlainNumber& out) {
  std::uint64_t digits = 0;
  unsigned count = 0, fraction = 0;
  bool comma = false;
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d <= 9) {
      if (++count > 18) return false;
      digits = digits * 10 + d;
      fraction += comma ? 1 : 0;
    } else if (*p == ',' && !comma) {
      comma = true;
    } else {
      break;
    }
  }
  if (count == 0 || (p != end && !Operators::IsOperator(*p) && *p != ')')) return false;
  out.digits = digits;
  out.fraction = fraction;
  out.end = p;
  return true;
}

}  // namespace

bool CEvaluation::EvaluateTerms(CSlot* s, std::size_t n, bool sumsOnly, bool& sign, CRef& sum) {
  // Each term's products and quotients from the left, then the term goes into the running sum,
  // so that only the running sum and one term are alive at a time. While the running sum and
  // the next term are short, the sum is kept as a 128-bit magnitude (the same values, signs and
  // texts). The products of every term come before any sum: when a sum fails, the products of
  // the terms after it are still computed, and a failure among them is the one reported.
  CShort running;
  bool isShort = false;
  CFailure failedSum = CFailure::kNone;
  // The next term into the running sum (false: asked to stop).
  auto take = [&](const CSlot& term, bool groupFirst) {
    if (failedSum != CFailure::kNone) {
      Release(RefOf(term));
    } else if (groupFirst) {
      sum = RefOf(term);
    } else if (!AddTerm(sign, sum, running, isShort, term)) {
      if (m_failure == CFailure::kCancelled) return false;
      failedSum = m_failure;
      m_failure = CFailure::kNone;
    }
    return true;
  };
  for (std::size_t first = 0; first < n;) {
    // In a group of sums and differences alone every operand is a term of its own.
    std::size_t end = first + 1;
    if (!sumsOnly) {
      while (end < n && !IsSum(s[end].Op())) ++end;
      if (!EvaluateProducts(s, first, end, first == 0, sign)) return false;
    }
    if (s[first].Kind() != CKind::kRun) {
      if (!take(s[first], first == 0)) return false;
    } else {
      // A run: its numbers from the text, each as the slot it stands for. After a failed sum
      // they hold nothing to release.
      assert(end == first + 1);
      const Parse::CRun run = m_program.runs[s[first].Ref()];
      std::size_t pos = run.first;
      char op = s[first].Op();
      for (bool groupFirst = first == 0; failedSum == CFailure::kNone; groupFirst = false) {
        // The usual case at the cost of the number's characters: a short running sum and a
        // plain number, read as ToShort reads it, into the 128-bit sum as AddTerm adds it.
        std::size_t numberEnd;
        CPlainNumber plain;
        bool added = false;
        if ((isShort || groupFirst) && ReadPlainNumber(m_text.data() + pos, m_text.data() + run.end, plain) &&
            plain.fraction <= m_nRounding) {
          numberEnd = static_cast<std::size_t>(plain.end - m_text.data());
          // The canonical form (no zero fraction digit at the end) on 64 bits.
          std::uint64_t digits = plain.digits;
          unsigned scale = plain.fraction;
          while (scale > 0 && digits % 10 == 0) {
            digits /= 10;
            --scale;
          }
          CShort next;
          next.magnitude = digits;
          next.scale = scale;
          next.ref = {CKind::kNumber, pos};
          if (groupFirst) {
            // The group's first number starts the running sum on 128 bits, as ToShort reads it.
            sum = next.ref;
            running = next;
            isShort = true;
            added = true;
          } else {
            added = ShortSum(sign, running, op, next);
            if (added && m_failure != CFailure::kNone) return false;
          }
        } else {
          numberEnd = Parse::NumberEnd(m_text, pos);
        }
        if (!added && !take(CSlot(pos, op, CKind::kNumber), groupFirst)) return false;
        if (numberEnd == run.end) break;
        op = m_text[numberEnd];
        pos = numberEnd + 1;
      }
    }
    first = end;
  }
  if (failedSum != CFailure::kNone) {
    m_failure = failedSum;
    return false;
  }
  if (isShort) sum = FromShort(running);
  return true;
}

bool CEvaluation::AddTerm(bool& sign, CRef& sum, CShort& running, bool& isShort, const CSlot& term) {
  CShort next;
  if (!isShort) isShort = ToShort(sum, running);
  if (isShort && ToShort(RefOf(term), next) && ShortSum(sign, running, term.Op(), next))
    return m_failure == CFailure::kNone;
  if (isShort) {
    sum = FromShort(running);
    isShort = false;
  } else if (SumInPlace(sign, sum, term.Op(), RefOf(term))) {
    return Succeeded();
  }
  CRef value;
  if (!Operate(sign, sum, term.Op(), RefOf(term), value)) return false;
  sign = TakeSign(value);
  sum = value;
  return true;
}

bool CEvaluation::EvaluateGroup(std::uint64_t group, CResult& result) {
  CSlot* s = m_program.SlotsOf(group);
  const std::size_t n = m_program.groups[group].count;
  bool sign = m_program.groups[group].negative;  // the sign in front of the group's first operand
  if (n == 1 && s[0].Kind() != CKind::kRun) {
    // One operand: its value with the group's sign and its own.
    result.ref = RefOf(s[0]);
    result.negative = sign != ((s[0].Flags() & Parse::kNegative) != 0);
    return true;
  }
  // 1. The sign of a negative bracket value that is neither a base nor an exponent goes to
  //    its term.
  const CShape shape = MoveSignsToTerms(s, n, sign);
  // 2. Powers, from the right.
  if (shape.powers && !EvaluatePowers(s, n, sign)) return false;
  if (!shape.sums) {
    // A single term: its products and quotients leave its value in its first slot.
    if (shape.products && !EvaluateProducts(s, 0, n, true, sign)) return false;
    result.ref = RefOf(s[0]);
    result.negative = sign;
    return true;
  }
  // 3. Products and quotients, then sums and differences, term by term from the left.
  CRef sum;
  if (!EvaluateTerms(s, n, !shape.powers && !shape.products, sign, sum)) return false;
  result.ref = sum;
  result.negative = sign;
  return true;
}

namespace {

// Powers of ten up to 10^38 (below 2^128).
__extension__ typedef unsigned __int128 CWideDigits;
constexpr const CPowersOfTen<CWideDigits>& kPow10 = kPowersOfTen<CWideDigits>;
constexpr unsigned kShortDigits = 36;

}  // namespace

namespace {

constexpr const CPowersOfTen<std::uint64_t>& kPow10Small = kPowersOfTen<std::uint64_t>;

// v followed by `count` digit characters (at most 18 in all) of p[0..end).
inline std::uint64_t AppendDigits(std::uint64_t v, const char* p, std::size_t count, const char* end) {
  for (; count >= 8; count -= 8, p += 8) v = v * DigitKernels::kLimbBase + TextScan::EightDigits(p);
  if (count == 0) return v;
  if (end - p >= 8) return v * kPow10Small[count] + TextScan::FewDigits(p, count);
  for (; count > 0; --count, ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
  return v;
}

// The eight bytes from p as Load8 reads them, zero bytes past `end`; the text from `begin`
// to `end` has at least eight.
inline std::uint64_t WordAt(const char* begin, const char* p, const char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  assert(end - begin >= 8);
  static_cast<void>(begin);
  if (left >= 8) return TextScan::Load8(p);
  if (left == 0) return 0;
  return TextScan::Load8(end - 8) >> (8 * (8 - left));
}

// The value of the first `count` (below eight) bytes of a word of WordAt, digit characters.
inline std::uint64_t DigitsOfWord(std::uint64_t word, std::size_t count) {
  if (count == 0) return 0;
  const auto shift = static_cast<unsigned>(8 * (8 - count));
  return TextScan::EightDigitsOf((word << shift) | (TextScan::kEach('0') >> (64 - shift)));
}

// x mod 10 in 64-bit steps (2^64 = 6 mod 10).
unsigned Mod10(CWideDigits x) {
  const auto high = static_cast<std::uint64_t>(x >> 64), low = static_cast<std::uint64_t>(x);
  if (high == 0) return static_cast<unsigned>(low % 10);
  return static_cast<unsigned>((low % 10 + 6 * (high % 10)) % 10);
}

}  // namespace

bool CEvaluation::ToShortPlain(const char* p, const char* end, CRef ref, CShort& out) const {
  // The usual number: at most 18 digits and one comma, then an operator, ")" or the end. One of
  // fewer than eight whole digits is read from a word of the text, a longer one word by word.
  std::uint64_t magnitude = 0;
  std::size_t fraction = 0;
  if (end - m_text.data() < 8) {
    // A text of fewer than eight characters, read byte by byte.
    const char* q = p;
    for (; q != end && Operators::IsDigit(*q); ++q) magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
    std::size_t digits = static_cast<std::size_t>(q - p);
    if (q != end && *q == ',') {
      const char* first = ++q;
      for (; q != end && Operators::IsDigit(*q); ++q) {
        if (++digits > 18) return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
      }
      fraction = static_cast<std::size_t>(q - first);
    }
    if (q != end && !Operators::IsOperator(*q) && *q != ')') return false;
    if (fraction > m_nRounding || digits == 0) return false;
  } else if (const std::uint64_t bad = TextScan::NonDigitBytes(WordAt(m_text.data(), p, end)); bad != 0) {
    // Fewer than eight whole digits, as the word shows: their value from the word, and so the
    // fraction's where it has fewer than eight.
    std::size_t digits = static_cast<std::size_t>(std::countr_zero(bad)) / 8;
    magnitude = DigitsOfWord(WordAt(m_text.data(), p, end), digits);
    const char* q = p + digits;
    if (q != end && *q == ',') {
      const char* first = ++q;
      const std::uint64_t tail = WordAt(m_text.data(), q, end);
      if (const std::uint64_t tailBad = TextScan::NonDigitBytes(tail); tailBad != 0) {
        const std::size_t count = static_cast<std::size_t>(std::countr_zero(tailBad)) / 8;
        magnitude = magnitude * kPow10Small[count] + DigitsOfWord(tail, count);
        digits += count;
        q += count;
      } else {
        for (; q != end && Operators::IsDigit(*q); ++q) {
          if (++digits > 18) return false;
          magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
        }
      }
      fraction = static_cast<std::size_t>(q - first);
    }
    if (q != end && !(Operators::IsOperator(*q) || *q == ')')) return false;
    if (digits == 0 || m_nRounding < fraction) return false;
  } else {
    const std::size_t whole = TextScan::DigitRun(p, static_cast<std::size_t>(end - p));
    const char* q = p + whole;
    if (q != end && *q == ',') {
      fraction = TextScan::DigitRun(q + 1, static_cast<std::size_t>(end - q - 1));
      q += 1 + fraction;
    }
    if (q != end && *q != ')' && !Operators::IsOperator(*q)) return false;
    const std::size_t digits = whole + fraction;
    if (digits > 18 || fraction > m_nRounding) return false;
    magnitude = AppendDigits(0, p, whole, end);
    if (fraction > 0) magnitude = AppendDigits(magnitude, p + whole + 1, fraction, end);
  }
  // The canonical form: no zero fraction digit at the end.
  while (fraction > 0 && magnitude % 10 == 0) {
    magnitude /= 10;
    --fraction;
  }
  out.magnitude = magnitude;
  out.scale = static_cast<unsigned>(fraction);
  out.ref = ref;
  return true;
}

bool CEvaluation::ToShort(CRef ref, CShort& out) {
  if (ref.kind == CKind::kValue) {
    const LargeValue& v = m_values[ref.ref];
    if (v.m_limbs.size() > kShortDigits / DigitKernels::kLimbDigits || v.m_nScale > m_nRounding ||
        v.m_nScale > kShortDigits)
      return false;
    out.magnitude = 0;
    for (std::size_t i = v.m_limbs.size(); i-- > 0;) out.magnitude = out.magnitude * DigitKernels::kLimbBase + v.m_limbs[i];
    out.scale = static_cast<unsigned>(v.m_nScale);
    out.ref = ref;
    return true;
  }
  // A number of at most 36 digits with no more fraction digits than the rounding keeps.
  const char* p = m_text.data() + ref.ref;
  const char* end = m_text.data() + m_text.size();
  if (ToShortPlain(p, end, ref, out)) return true;
  // The digits in two halves of at most 18, each in 64 bits.
  std::uint64_t high = 0, low = 0;
  unsigned digits = 0, fraction = 0;
  bool comma = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (Operators::IsDigit(c)) {
      if (++digits > kShortDigits) return false;
      if (digits == 19) {
        high = low;
        low = 0;
      }
      low = low * 10 + static_cast<unsigned>(c - '0');
      if (comma) ++fraction;
    } else if (c == ',') {
      comma = true;
    } else if (Operators::IsOperator(c) || c == ')') {
      break;
    }
  }
  // An empty text is compared as less than every other: the general path handles it.
  if (digits == 0 || fraction > m_nRounding) return false;
  CWide magnitude = digits > 18 ? static_cast<CWide>(high) * kPow10[digits - 18] + low : low;
  // The canonical form: no zero fraction digit at the end.
  while (fraction > 0 && magnitude % 10 == 0) {
    magnitude /= 10;
    --fraction;
  }
  out.magnitude = magnitude;
  out.scale = fraction;
  out.ref = ref;
  return true;
}

bool CEvaluation::SumInPlace(bool sign, CRef sum, char op, CRef next) {
  using DigitKernels::kLimbBase;
  using DigitKernels::Limb;
  if (sum.kind != CKind::kValue || sum.ref == kOne) return false;
  m_nShortIndex = 0;  // the value may change in place
  LargeValue& v = m_values[sum.ref];
  // The running value's text within the limit, as an operand must be (else the general
  // operation decides).
  if (v.m_limbs.size() * DigitKernels::kLimbDigits + v.m_nScale + 1 > m_nLimit) return false;
  CShort b;
  if (!ToShort(next, b) || b.scale > v.m_nScale) return false;
  // The short operand in limbs at the running value's scale: `offset` limbs and a factor below
  // one limb further up.
  const std::uint64_t shift = v.m_nScale - b.scale;
  const std::size_t offset = static_cast<std::size_t>(shift / DigitKernels::kLimbDigits);
  Limb limbs[6];
  std::size_t count = 0;
  for (CWide m = b.magnitude; m != 0; m /= kLimbBase) limbs[count++] = static_cast<Limb>(m % kLimbBase);
  if (const unsigned rest = static_cast<unsigned>(shift % DigitKernels::kLimbDigits); rest != 0 && count > 0) {
    const Limb carry = DigitKernels::MultiplySmall(limbs, count, static_cast<std::uint32_t>(kPow10.p[rest]));
    if (carry != 0) limbs[count++] = carry;
  }
  if (count == 0) {
    // Plus or minus zero leaves the value as it is, and its sign.
    Release(next);
    return true;
  }
  std::vector<Limb>& x = v.m_limbs;
  // By the sum rule: an addition of the magnitudes, or a difference, here only where |a| > |b|
  // is plain (a has a limb above all of b's): b comes off a and the sign stays.
  if (SumRule(sign, op).add) {
    if (x.size() < offset + count) x.resize(offset + count, 0);
    Limb carry = 0;
    std::size_t i = offset;
    for (std::size_t k = 0; k < count; ++k, ++i) {
      const Limb t = x[i] + limbs[k] + carry;
      carry = t >= kLimbBase ? 1 : 0;
      x[i] = carry != 0 ? t - kLimbBase : t;
    }
    for (; carry != 0 && i < x.size(); ++i) {
      carry = x[i] == kLimbBase - 1 ? 1 : 0;
      x[i] = carry != 0 ? 0 : x[i] + 1;
    }
    if (carry != 0) x.push_back(1);
  } else {
    if (x.size() <= offset + count) return false;
    Limb borrow = 0;
    std::size_t i = offset;
    for (std::size_t k = 0; k < count; ++k, ++i) {
      const Limb sub = limbs[k] + borrow;
      borrow = x[i] < sub ? 1 : 0;
      x[i] = borrow != 0 ? x[i] + kLimbBase - sub : x[i] - sub;
    }
    for (; borrow != 0; ++i) {
      borrow = x[i] == 0 ? 1 : 0;
      x[i] = borrow != 0 ? kLimbBase - 1 : x[i] - 1;
    }
    while (x.back() == 0) x.pop_back();
  }
  LargeValue::Canonicalize(v);
  Release(next);
  return true;
}

std::size_t CEvaluation::ProductInPlace(CSlot* s, std::size_t first, std::size_t j, std::size_t end) {
  const CRef product = RefOf(s[first]);
  if (s[j].Op() != '*' || product.kind != CKind::kValue || product.ref == kOne || m_nLimit <= kShortDigits) return 0;
  m_nShortIndex = 0;  // the value may change in place
  LargeValue& v = m_values[product.ref];
  // Every product on the way (the running value times at most 11 digits) and its factor within
  // the limit with room to spare, texts and integer digits alike, and no rounding on the way
  // (else the general operation decides, one factor at a time).
  const std::uint64_t bound = v.m_limbs.size() * DigitKernels::kLimbDigits + 2 * 11 + 2;
  std::uint64_t factor = 1, scale = v.m_nScale;
  std::size_t taken = 0, k = j;
  for (; k < end; ++k) {
    if ((s[k].Flags() & Parse::kGone) != 0) continue;  // an exponent, taken into its power
    CShort f;
    if (s[k].Op() != '*' || !ToShort(RefOf(s[k]), f) || f.magnitude == 0 ||
        f.magnitude >= ShortArithmetic::kFactorLimit / factor || scale + f.scale > m_nRounding ||
        bound + scale + f.scale > m_nLimit)
      break;
    factor *= static_cast<std::uint64_t>(f.magnitude);
    scale += f.scale;
    ++taken;
  }
  if (taken == 0) return 0;
  ShortArithmetic::MultiplyInPlace(v.m_limbs, factor);
  v.m_nScale = scale;
  LargeValue::Canonicalize(v);
  for (std::size_t i = j; i < k; ++i) {
    if ((s[i].Flags() & Parse::kGone) != 0) continue;
    Release(RefOf(s[i]));
    s[i].SetFlags(Parse::kGone);
  }
  return taken;
}

bool CEvaluation::ShortSum(bool& sign, CShort& running, char op, const CShort& next) {
  const unsigned scale = std::max(running.scale, next.scale);
  // Both on the common scale below 10^37, so that their sum stays below 2^128.
  const unsigned shiftA = scale - running.scale, shiftB = scale - next.scale;
  // Both are below 10^36 already: only a shifted one needs the test.
  if ((shiftA != 0 && running.magnitude >= kPow10[37 - shiftA]) ||
      (shiftB != 0 && next.magnitude >= kPow10[37 - shiftB]))
    return false;
  const CWide a = shiftA == 0 ? running.magnitude : running.magnitude * kPow10[shiftA];
  const CWide b = shiftB == 0 ? next.magnitude : next.magnitude * kPow10[shiftB];
  CWide magnitude;
  bool negative;
  const CSumRule rule = SumRule(sign, op);
  if (rule.add) {
    magnitude = a + b;
    negative = sign;
  } else {
    const CWide first = rule.bFirst ? b : a;
    const CWide second = rule.bFirst ? a : b;
    negative = first < second;
    magnitude = negative ? second - first : first - second;
  }
  unsigned resultScale = scale;
  while (resultScale > 0 && Mod10(magnitude) == 0) {
    // In 64 bits where it fits: the 128-bit division is a library call.
    magnitude = (magnitude >> 64) == 0 ? static_cast<std::uint64_t>(magnitude) / 10 : magnitude / 10;
    --resultScale;
  }
  if (magnitude >= kPow10[kShortDigits]) return false;
  Release(running.ref);
  Release(next.ref);
  running.ref = {CKind::kValue, kOne};  // no value of the pool holds it any more
  running.magnitude = magnitude;
  running.scale = resultScale;
  sign = negative;
  Succeeded();  // a stop request shows in m_failure
  return true;
}

CEvaluation::CRef CEvaluation::FromShort(const CShort& v) {
  if (v.ref.kind == CKind::kValue && v.ref.ref != kOne) {
    // Still the pool's value it was read from.
    return v.ref;
  }
  if (v.ref.kind == CKind::kNumber) return v.ref;
  ShortArithmetic::ToValue({v.magnitude, v.scale}, m_result);
  return {CKind::kValue, StoreShort(v.magnitude, v.scale)};
}

bool CEvaluation::ShortOperation(bool negative, CRef a, char op, CRef b, CRef& out) {
  using ShortArithmetic::CDecimal;
  // A short operand's text (at most 36 digits and a comma) is within any limit above 36.
  if (m_nLimit <= kShortDigits) return false;
  CShort x, y;
  if (!ToShort(a, x) || !ToShort(b, y)) return false;
  const CDecimal dx{x.magnitude, x.scale}, dy{y.magnitude, y.scale};
  CDecimal r;
  bool onWide = true;  // the result is r
  switch (op) {
    case '*':
      // Short operands have at most 39 integer digits each: from a limit of 78 on they always fit.
      if ((m_nLimit < 2 * 39 && !ProductFits(ShortArithmetic::IntegerDigits(dx), ShortArithmetic::IntegerDigits(dy))) ||
          !ShortArithmetic::Multiply(dx, dy, m_nRounding, r))
        return false;
      ShortArithmetic::ToValue(r, m_result);
      break;
    case '/':
      if (!ShortArithmetic::Quotient(dx, dy, m_nRounding, m_result) ||
          !QuotientFits(LargeValue::IntegerDigits(m_result)))
        return false;
      onWide = false;
      break;
    case '^': {
      // The exponent's integer part; x^0 = 1 (0^0 too), 1^n = 1 and 0^n = 0 with no capacity.
      const CWide n = y.scale == 0 ? y.magnitude : y.magnitude / kPow10[y.scale];
      if (n == 0 || (x.magnitude == 1 && x.scale == 0)) {
        r = {1, 0};
      } else if (x.magnitude != 0) {
        if ((n >> 64) != 0) return false;
        const auto whole = static_cast<std::uint64_t>(n);
        std::uint64_t partialDigits = 0;
        // Refused when x^(n-1) and x together have more integer digits than the limit.
        auto refused = [&] { return partialDigits + ShortArithmetic::IntegerDigits(dx) > m_nLimit; };
        if (!ShortArithmetic::Power(dx, whole, m_nRounding, r, partialDigits)) {
          // Beyond 128 bits: exactly on limbs while it is short, rounded once.
          if (!ShortArithmetic::PowerOnLimbs(dx, whole, m_result, partialDigits) || refused()) return false;
          LargeValue::Round(m_result, m_nRounding);
          onWide = false;
          break;
        }
        if (refused()) return false;
      }
      ShortArithmetic::ToValue(r, m_result);
      break;
    }
    default:
      return false;
  }
  m_result.m_bNegative = negative;
  Release(a);
  Release(b);
  out = {CKind::kValue, onWide ? StoreShort(r.magnitude, r.scale) : Store(m_result)};
  return true;
}

bool CEvaluation::Perform(bool negative, CRef a, char op, CRef b, CRef& out) {
  if (ShortOperation(negative, a, op, b, out)) return Succeeded();
  return Operate(negative, a, op, b, out);
}

bool CEvaluation::TakeReciprocal(std::uint64_t parent, std::uint64_t slot, CResult base) {
  CRef reciprocal;
  if (!Operate(base.negative, {CKind::kValue, kOne}, '/', base.ref, reciprocal)) return false;
  LargeValue& v = m_values[reciprocal.ref];
  // The reciprocal stands before the "^": a negative one is a negative base.
  const bool negative = v.m_bNegative && !LargeValue::IsZero(v);
  v.m_bNegative = false;
  CSlot& s = m_program.SlotsOf(parent)[slot];
  SetValue(s, reciprocal);
  s.ClearFlags(0xF);
  if (negative) s.SetFlags(Parse::kMarked);
  return true;
}

bool CEvaluation::Splice(std::uint64_t group, CResult value) {
  const Parse::CGroup& g = m_program.groups[group];
  CSlot* s = m_program.SlotsOf(g.parent);
  const std::size_t n = m_program.groups[g.parent].count;
  const std::size_t j = g.slotInParent;
  // A value that reads "-0" carries no sign.
  if (value.negative && IsZeroText(value.ref)) value.negative = false;
  if ((s[j].Flags() & Parse::kReciprocal) != 0) return TakeReciprocal(g.parent, j, value);
  SetValue(s[j], value.ref);
  if (!value.negative) return true;
  if (j + 1 < n && s[j + 1].Op() == '^') {
    s[j].SetFlags(Parse::kMarked);
  } else if (j > 0 && s[j].Op() == '^') {
    // A negative exponent: the base (the number or the bracket in front of the "^") becomes
    // its reciprocal as soon as its value is known; the exponent is the magnitude.
    CSlot& base = s[j - 1];
    base.SetFlags(Parse::kReciprocal);
    if (base.Kind() == CKind::kNumber)
      return TakeReciprocal(g.parent, j - 1, CResult{{CKind::kNumber, base.Ref()}, false});
  } else {
    s[j].SetFlags(Parse::kNegative);
  }
  return true;
}

CFailure CEvaluation::Run(std::string& result) {
  Parse::ParseExpression(m_text, m_program);
  for (std::uint64_t g = m_program.groups.size(); g-- > 1;) {
    const Parse::CGroup& group = m_program.groups[g];
    if (group.count == 1 && m_program.slots[group.first].Kind() != CKind::kRun) {
      // A bracket around one operand, as in deep nests: the operand with the group's sign and
      // its own, and where no sign is left, straight into its place.
      const CSlot& only = m_program.slots[group.first];
      const CResult value{RefOf(only), group.negative != ((only.Flags() & Parse::kNegative) != 0)};
      CSlot& place = m_program.SlotsOf(group.parent)[group.slotInParent];
      if (!value.negative && (place.Flags() & Parse::kReciprocal) == 0) {
        SetValue(place, value.ref);
      } else if (!Splice(g, value)) {
        return m_failure;
      }
      continue;
    }
    CResult value;
    if (!EvaluateGroup(g, value) || !Splice(g, value)) return m_failure;
  }
  CResult value;
  if (!EvaluateGroup(0, value)) return m_failure;
  result.clear();
  if (value.ref.kind == CKind::kValue) {
    LargeValue& v = m_values[value.ref.ref];
    // The digit counts of the last operation: its value is the final one, or the final one is
    // that value in brackets.
    v.m_bNegative = value.negative;
    m_nFracDigits = v.m_nScale;
    if (m_nShortIndex != 0 && value.ref.ref == m_nShortIndex) {
      // A result on 128 bits: its text straight from them, without the walk over the limbs.
      m_nIntDigits = ShortArithmetic::AppendText({m_nShortMagnitude, m_nShortScale}, value.negative, result);
    } else {
      m_nIntDigits = LargeValue::IntegerDigits(v);
      LargeValue::AppendText(v, result);
    }
  } else {
    if (value.negative) result.push_back('-');
    result.append(m_text.substr(value.ref.ref, Parse::NumberEnd(m_text, value.ref.ref) - value.ref.ref));
  }
  return CFailure::kNone;
}
