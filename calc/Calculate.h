#pragma once
// The calculation as one function: an expression text and the settings in, the result or the
// failure out. It holds no control, shows no message and keeps no global state, so it may run
// on any thread, several at once (each on its own workspace, if it uses one). The window (ui/)
// and ziffrant-calc (cli/) both call it; what they show is built from the outcome alone.
//
// Texts are 8-bit text in code page 1251 (the bytes of a CString) unless said otherwise; the
// results are ASCII. Messages are UTF-8. Lengths and positions are 64-bit.
//
// The stages, each a function with values between them: the syntax check (SyntaxCheck.h), the
// parse and the evaluation on exact values (Evaluate.h), and the formatting (Format.h).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "calc/CalcLimits.h"

struct CCalcSettings {
  // Fraction digits every result is rounded to (values above the capacity act as the capacity).
  std::uint32_t m_nRounding = CalcLimits::kRoundingDefault;
  // Digits of the full form; kAllDigits keeps every digit.
  std::uint32_t m_nVisibleDigits = CalcLimits::kVisibleDigitsDefault;
  // Digits per part of a value (CalcLimits::IsValidCapacity); typed numbers and operands may
  // have CalcLimits::OperandLimit of them.
  std::uint32_t m_nCapacity = CalcLimits::kCapacityDefault;
  // Which forms of the result to make (a form not asked for is left empty).
  bool m_bFullForm = true;
  bool m_bShortForm = true;
  // Whether a successful outcome carries the checked text (m_strChecked; the history needs it).
  bool m_bCheckedText = true;

  static constexpr std::uint32_t kAllDigits = UINT32_MAX;
};

enum class CCalcFailure {
  kNone,
  kEmpty,  // nothing but white space: no message
  kSyntax,
  kDivisionByZero,
  kOverflow,
  kOutOfMemory,
  kCancelled,  // the observer asked to stop: no message
};

struct CCalcOutcome {
  CCalcFailure m_failure = CCalcFailure::kNone;
  // The failure's message: a static UTF-8 text, empty for kNone, kEmpty and kCancelled.
  std::string_view m_strMessage;

  // The expression as the syntax check left it: white space trimmed from both ends and the
  // blanks removed, except when the fault is an invalid character (then only trimmed). On
  // success (if the settings ask for it) this is the text the history records before " =".
  std::string m_strChecked;

  // A syntax fault's place, if the rule marks one. m_nMarkStart..m_nMarkEnd are positions in
  // the text passed in, or in m_strChecked when m_bShowChecked (the window then shows
  // m_strChecked in the input box before marking it); m_nCheckedMarkStart..m_nCheckedMarkEnd
  // are the same characters in m_strChecked. m_bMarkFirst: the place is marked before the
  // message is shown (otherwise after it).
  bool m_bMarked = false;
  bool m_bShowChecked = false;
  bool m_bMarkFirst = false;
  std::uint64_t m_nMarkStart = 0;
  std::uint64_t m_nMarkEnd = 0;
  std::uint64_t m_nCheckedMarkStart = 0;
  std::uint64_t m_nCheckedMarkEnd = 0;

  // On success: the canonical text of the value ("-" when negative, the integer digits, then ","
  // and the fraction digits when there are any; a zero that an operation gave a sign is "-0"),
  // the digit counts of the last operation (when m_nOperations > 0; otherwise the displays keep
  // what they showed), and the forms asked for.
  std::string m_strValue;
  std::uint64_t m_nIntDigits = 0;
  std::uint64_t m_nFracDigits = 0;
  std::string m_strFull;
  std::string m_strShort;
  // Arithmetic operations performed.
  std::uint64_t m_nOperations = 0;

  bool Succeeded() const { return m_failure == CCalcFailure::kNone; }
  // (A field added here is reset in Calculate.cpp's Reset as well.)
};

// Told of the progress of a calculation, on the thread that calculates.
class CCalcObserver {
public:
  virtual ~CCalcObserver() = default;
  // The progress bar's position (0..100), called when it changes: after the k-th operation
  // k times 100 / n truncated (n the binary operators of the expression) for n up to 100, and
  // beyond, where that step is 0, k * 100 / n truncated, so that a long chain moves the bar.
  virtual void OnProgress(int position) = 0;
  // Asked between the operations and inside the long scans: true ends the calculation with
  // kCancelled.
  virtual bool IsCancelled() const = 0;
};

struct CEvaluationMemory;

// What calculations on the same workspace pass on to each other: the memory of the
// evaluation's lists and values, so that a run of short calculations allocates next to nothing.
// No value, setting or result carries over: an outcome is the same with a workspace, a fresh
// one or none. One calculation at a time uses a workspace; a calculation that finds it in use
// (on another thread) works without it.
class CCalcWorkspace {
public:
  CCalcWorkspace();
  ~CCalcWorkspace();
  CCalcWorkspace(const CCalcWorkspace&) = delete;
  CCalcWorkspace& operator=(const CCalcWorkspace&) = delete;

private:
  friend void Calculate(std::string_view, const CCalcSettings&, CCalcObserver*, CCalcWorkspace&, CCalcOutcome&);
  std::unique_ptr<CEvaluationMemory> m_pMemory;
  std::atomic<bool> m_bBusy{false};
};

// Calculates `text` as the "=" command does: trims it, checks it, evaluates it and formats the
// result. Never throws; a memory shortage is the failure kOutOfMemory.
CCalcOutcome Calculate(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer = nullptr);
// The same on a workspace, into `outcome`: whatever it held is replaced, and its texts keep
// their memory for the new ones.
void Calculate(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer, CCalcWorkspace& workspace,
               CCalcOutcome& outcome);
