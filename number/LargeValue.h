#pragma once
// LargeValue: a signed decimal fixed-point number with LARGEVALUE_CAPACITY integer and fraction
// digit cells, one decimal digit (0..9) per byte, units and tenths at index 0 of their arrays.
// The arithmetic works on magnitudes; callers decide signs. Operands go by value, results come
// back by value and are stored with Assign.

#include "platform/core/CString.h"

#ifndef LARGEVALUE_CAPACITY
#define LARGEVALUE_CAPACITY 10000
#endif
// The longest operand (digits per part, or characters of a text to Parse) that is accepted.
#ifndef LARGEVALUE_LIMIT
#define LARGEVALUE_LIMIT 9900
#endif

class LargeValue {
public:
  CString m_strValue;
  CString m_strExtra;
  int m_bNegative;
  unsigned m_nIntLen;
  unsigned m_nFracLen;
  unsigned char m_IntDigits[LARGEVALUE_CAPACITY];
  unsigned char m_FracDigits[LARGEVALUE_CAPACITY];
  int m_nPrecision;

  LargeValue();
  LargeValue(const LargeValue& other);
  LargeValue& operator=(const LargeValue& other);
  virtual ~LargeValue();

  void Assign(LargeValue v);
  void Clear();
  void Parse(CString text);
  CString ToString() const;
  void SetFromFloat(float f);
  unsigned GetIntLen() const { return m_nIntLen; }
  unsigned GetFracLen() const { return m_nFracLen; }
  void SetFracLen(unsigned n);
  void SetNegative(int flag);
  CString GetExtra() const { return m_strExtra; }

  LargeValue Add(LargeValue other) const;
  LargeValue Subtract(LargeValue other) const;
  LargeValue Multiply(LargeValue other) const;
  void MulPow10(unsigned n);
  void DivPow10(unsigned n);
  // The reciprocal of |divisor| (called on a value holding 1). When the quotient would need
  // more fraction cells than the capacity, the overflow is shown and counted and the result is
  // 0. A zero divisor (refused by the callers) gives 0 without a message.
  LargeValue Divide(LargeValue divisor) const;
  int IsLessOrEqual(LargeValue other) const;
  int IsGreaterOrEqual(LargeValue other) const;
  // The receiver to the integer part of exponent. Stops at the first overflow: one message,
  // counted, result 1. An integer part of 2^32 or more gives 0 for the base 0, 1 for the
  // base 1 and an overflow for any other base.
  LargeValue Power(LargeValue exponent) const;

  // Capacity overflow signal: every routine that shows the overflow message also counts it
  // here, so a caller can tell that an operation overflowed without reading message texts:
  // compare the count before and after.
  static unsigned OverflowCount();
};
