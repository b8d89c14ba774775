// The evaluation order of a text without brackets: powers from the right, then products and
// quotients from the left, then sums and differences from the left. Each operation is cut out
// and handed to Operate; its value takes the operation's place.
//
// The text is taken apart once into its numbers and operators and each phase is one sweep over
// them, so the cost grows with the number of operations, while Operate receives exactly the
// texts, in exactly the order, that cutting the operations out of the text one at a time gives.
#include <utility>
#include <vector>

#include "calc/ZiffrantDlg.h"

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// A number of the text. marked: a negative value that is the base of the "^" after it
// (written "~" in the working text), so the power's sign follows the exponent's parity.
struct COperand {
  CString text;
  bool marked = false;
};

// Whether the integer part of an exponent text is odd.
bool IsOddExponent(const CString& exponent) {
  char last = '0';
  for (int i = 0; i < exponent.GetLength() && exponent[i] != ','; ++i)
    if (exponent[i] >= '0' && exponent[i] <= '9') last = exponent[i];
  return (last - '0') % 2 == 1;
}

// Splits an operation's result into sign and magnitude. A zero keeps no sign.
bool SplitSign(CString& value) {
  if (value.IsEmpty() || value[0] != '-') return false;
  value.Delete(0);
  return true;
}

}  // namespace

CString CZiffrantDlg::Evaluate(CString text) {
  const int length = text.GetLength();
  bool plain = true;
  for (int i = 1; i + 1 < length; ++i) {
    if (IsOperator(text[i])) {
      plain = false;
      break;
    }
  }
  if (plain) {
    // A marked base standing alone is just a negative number.
    if (length > 0 && text[0] == '~') text.SetAt(0, '-');
    return text;
  }

  char sign = 0;  // the sign at position 0: 0, '+' or '-'
  int pos = 0;
  if (text[0] == '+' || text[0] == '-') {
    sign = text[0];
    pos = 1;
  }
  std::vector<COperand> nums;
  std::vector<char> ops;
  nums.reserve(static_cast<size_t>(length / 2 + 1));
  ops.reserve(static_cast<size_t>(length / 2 + 1));
  auto addNumber = [&](int first, int end) {
    COperand operand;
    if (first < end && text[first] == '~') {
      operand.marked = true;
      ++first;
    }
    operand.text = text.Mid(first, end - first);
    nums.push_back(std::move(operand));
  };
  {
    int first = pos;
    for (int i = pos; i < length; ++i) {
      if (!IsOperator(text[i])) continue;
      addNumber(first, i);
      ops.push_back(text[i]);
      first = i + 1;
    }
    addNumber(first, length);
  }
  // Index of the nearest "+" or "-" operator left of each operator (-1: none).
  std::vector<int> prevSign(ops.size(), -1);
  for (size_t j = 1; j < ops.size(); ++j)
    prevSign[j] = (ops[j - 1] == '+' || ops[j - 1] == '-') ? static_cast<int>(j - 1) : prevSign[j - 1];

  auto failed = [this]() {
    if (!m_bCalcFailed) return false;
    m_lvOperand1.Clear();
    m_lvOperand2.Clear();
    m_lvResult.Clear();
    return true;
  };
  auto dropLeadingPlus = [&sign]() {
    if (sign == '+') sign = 0;
  };

  // Powers, from the right. A power's value replaces its base; the exponent and the "^" go.
  std::vector<bool> gone(ops.size(), false);
  for (size_t k = ops.size(); k-- > 0;) {
    if (ops[k] != '^') continue;
    COperand& base = nums[k];
    const bool withSign = k == 0 && sign != 0;
    CString operation;
    if (base.marked) {
      const bool negative = (withSign && sign == '-') != IsOddExponent(nums[k + 1].text);
      operation = negative ? CString("-") : (withSign && sign == '+' ? CString("+") : CString());
    } else if (withSign) {
      operation = CString(sign);
    }
    operation += base.text + "^" + nums[k + 1].text;
    if (withSign) sign = 0;
    CString value = Operate(operation);
    if (failed()) return CString("0");
    base.marked = false;
    gone[k] = true;
    const bool negative = SplitSign(value);
    base.text = value;
    dropLeadingPlus();
    if (!negative) continue;
    if (k == 0) {
      sign = '-';
      continue;
    }
    // A negative power standing after an operator (its base was a marked negative number).
    if (value == "0") continue;  // a zero carries no sign into the expression
    char& before = ops[k - 1];
    if (before == '+') {
      before = '-';
    } else if (before == '-') {
      before = '+';
    } else if (before == '*' || before == '/') {
      // The sign of a factor goes to the start of its term.
      const int j = prevSign[k - 1];
      if (j >= 0) {
        ops[static_cast<size_t>(j)] = ops[static_cast<size_t>(j)] == '+' ? '-' : '+';
      } else {
        sign = sign == '-' ? 0 : '-';
      }
    } else {
      // A negative exponent: the base becomes its reciprocal and the exponent its magnitude.
      COperand& lower = nums[k - 1];
      CString reciprocal = Operate(CString("1/") + lower.text);
      if (failed()) return CString("0");
      lower.text = reciprocal;
      dropLeadingPlus();
    }
  }
  // Compact: drop the consumed exponents and "^".
  std::vector<COperand> terms;
  std::vector<char> termOps;
  terms.push_back(nums[0]);
  for (size_t k = 0; k < ops.size(); ++k) {
    if (gone[k]) continue;
    termOps.push_back(ops[k]);
    terms.push_back(nums[k + 1]);
  }

  // Products and quotients, from the left; only the first operand of the text carries the sign.
  std::vector<COperand> addends;
  std::vector<char> addOps;
  COperand current = terms[0];
  bool first = true;
  for (size_t k = 0; k < termOps.size(); ++k) {
    const char op = termOps[k];
    if (op == '*' || op == '/') {
      CString operation = (first && sign) ? CString(sign) : CString();
      operation += current.text + op + terms[k + 1].text;
      if (first) sign = 0;
      CString value = Operate(operation);
      if (failed()) return CString("0");
      if (SplitSign(value)) sign = '-';
      current.text = value;
      dropLeadingPlus();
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
  for (size_t k = 0; k < addOps.size(); ++k) {
    CString operation = sign ? CString(sign) : CString();
    operation += current.text + addOps[k] + addends[k + 1].text;
    CString value = Operate(operation);
    if (failed()) return CString("0");
    sign = SplitSign(value) ? '-' : 0;
    current.text = value;
  }

  m_lvOperand1.Clear();
  m_lvOperand2.Clear();
  m_lvResult.Clear();
  return sign ? CString(sign) + current.text : current.text;
}
