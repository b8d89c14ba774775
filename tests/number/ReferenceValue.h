#pragma once
// CReferenceValue: the reference model of LargeValue. Every operation follows the described
// steps one by one (digit by digit, one shift per repetition, one subtraction per unit, n-fold
// multiplication), with the same digit layout, so the fast LargeValue can be compared with it
// cell by cell. Only the storage differs: cells at and above a high-water mark are known to be
// 0 and are neither stored nor copied, which keeps the by-value passing cheap in tests.
//
// The same decisions as the number type itself: a cell past the arrays reads as 0 and is never
// written; overflow is counted; Power stops at the first overflow and treats exponents of 2^32
// and more by the base 0 / base 1 / overflow rule; Divide works on the divisor's magnitude,
// stops with zero when the quotient outgrows the fraction cells or a text outgrows Parse, and
// answers a zero divisor with zero.

#include <cstdint>

#include "number/LargeValue.h"
#include "platform/core/CString.h"

class CReferenceValue {
public:
  CString m_strValue;
  CString m_strExtra;
  int m_bNegative = 0;
  unsigned m_nIntLen = 1;
  unsigned m_nFracLen = 0;
  int m_nPrecision = 50;

  CReferenceValue() = default;
  CReferenceValue(const CReferenceValue& other);
  CReferenceValue& operator=(const CReferenceValue& other);
  // Full state of a LargeValue, and back.
  explicit CReferenceValue(const LargeValue& v);
  void CopyTo(LargeValue& v) const;
  // Whether every digit cell of v equals this value's (all LARGEVALUE_CAPACITY of each array).
  bool SameCells(const LargeValue& v) const;

  unsigned char Int(std::uint64_t k) const { return k < m_nIntHigh ? m_int[k] : 0; }
  unsigned char Frac(std::uint64_t k) const { return k < m_nFracHigh ? m_frac[k] : 0; }
  void SetInt(std::uint64_t k, unsigned v) { SetCell(m_int, m_nIntHigh, k, v); }
  void SetFrac(std::uint64_t k, unsigned v) { SetCell(m_frac, m_nFracHigh, k, v); }

  void Assign(CReferenceValue v);
  void Clear();
  void Parse(CString text);
  CString ToString() const;
  void SetFromFloat(float f);
  void SetFracLen(unsigned n) { m_nFracLen = n; }
  void SetNegative(int flag) {
    if (flag != 0) m_bNegative = 1;
  }

  CReferenceValue Add(CReferenceValue other) const;
  CReferenceValue Subtract(CReferenceValue other) const;
  CReferenceValue Multiply(CReferenceValue other) const;
  void MulPow10(unsigned n);
  void DivPow10(unsigned n);
  CReferenceValue Divide(CReferenceValue divisor) const;
  int IsLessOrEqual(CReferenceValue other) const;
  int IsGreaterOrEqual(CReferenceValue other) const;
  CReferenceValue Power(CReferenceValue exponent) const;

  static unsigned OverflowCount();

private:
  static void SetCell(unsigned char* cells, unsigned& high, std::uint64_t k, unsigned v);
  bool OtherIsLarger(const CReferenceValue& other) const;
  int CompareStored(const CReferenceValue& other) const;

  unsigned m_nIntHigh = 0;
  unsigned m_nFracHigh = 0;
  unsigned char m_int[LARGEVALUE_CAPACITY];
  unsigned char m_frac[LARGEVALUE_CAPACITY];
};
