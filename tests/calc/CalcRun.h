#pragma once
// The calculation function called as the programs call it, with the settings of a test.

#include <cstdint>
#include <string>

#include "calc/Calculate.h"

inline CCalcOutcome Calc(const std::string& text, std::uint32_t rounding = 50,
                         std::uint32_t visibleDigits = CCalcSettings::kAllDigits,
                         std::uint32_t capacity = CalcLimits::kCapacityDefault) {
  CCalcSettings settings;
  settings.m_nRounding = rounding;
  settings.m_nCapacity = capacity;
  settings.m_nVisibleDigits = visibleDigits;
  return Calculate(text, settings);
}
