// The calculation function (see Calculate.h): trim, check, evaluate, format.
#include "calc/Calculate.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "calc/CalcTexts.h"
#include "calc/Evaluate.h"
#include "calc/Format.h"
#include "calc/SyntaxCheck.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "platform/core/CString.h"

namespace {

// The text without the white space at both ends, and how much went in front.
std::string_view Trimmed(std::string_view text, std::uint64_t& lead) {
  std::size_t first = 0, end = text.size();
  while (first < end && CString::IsWhiteSpace(text[first])) ++first;
  while (end > first && CString::IsWhiteSpace(text[end - 1])) --end;
  lead = first;
  return text.substr(first, end - first);
}

// The position in `typed` of the k-th character that is not a blank (typed.size() if none).
std::uint64_t TypedPosition(std::string_view typed, std::uint64_t k) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == ' ') continue;
    if (k-- == 0) return i;
  }
  return typed.size();
}

void Fail(CCalcOutcome& outcome, CCalcFailure failure, const char* message) {
  outcome.m_failure = failure;
  outcome.m_strMessage = message;
}

void RecordSyntaxFault(CCalcOutcome& outcome, const SyntaxCheck::CFault& fault, std::string_view typed,
                       std::uint64_t lead) {
  Fail(outcome, CCalcFailure::kSyntax, fault.message);
  if (!fault.marked) return;
  outcome.m_bMarked = true;
  outcome.m_bMarkFirst = fault.markFirst;
  outcome.m_bShowChecked = fault.showChecked;
  outcome.m_nCheckedMarkStart = fault.start;
  outcome.m_nCheckedMarkEnd = fault.end;
  if (fault.showChecked) {
    outcome.m_nMarkStart = fault.start;
    outcome.m_nMarkEnd = fault.end;
  } else if (fault.inTyped) {
    outcome.m_nMarkStart = lead + fault.start;
    outcome.m_nMarkEnd = lead + fault.end;
  } else {
    // The same characters among the typed blanks.
    outcome.m_nMarkStart = lead + TypedPosition(typed, fault.start);
    outcome.m_nMarkEnd = lead + (fault.end == 0 ? 0 : TypedPosition(typed, fault.end - 1) + 1);
  }
}

// A text without any binary operator as a number: signs counted, brackets and "%" dropped, a
// second comma dropped, leading and trailing zeros gone. An over-long number is an overflow.
bool CanonicalNumber(std::string_view text, std::uint64_t limit, std::string& out) {
  LargeValue value;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), value, info);
  if (info.digits + (info.comma ? 1 : 0) > limit) return false;
  const auto minus = std::count(text.begin(), text.end(), '-');
  value.m_bNegative = minus % 2 == 1 && !LargeValue::IsZero(value);
  out.clear();
  LargeValue::AppendText(value, out);
  return true;
}

// The observer's view of the evaluation: the progress bar's positions, and the stop request.
class CProgress {
public:
  CProgress(CCalcObserver* observer, std::uint64_t binaryOperators)
      : m_pObserver(observer),
        m_nOperators(binaryOperators),
        m_nStep(binaryOperators == 0 ? 0 : static_cast<int>(100.0 / static_cast<double>(binaryOperators))) {}

  bool OnOperation(std::uint64_t done) {
    if (m_pObserver == nullptr) return true;
    // Up to 100 operators the bar moves by the step; beyond, where the step is 0, by the share
    // of the operations done, so that a long chain still shows how far it got.
    const std::uint64_t reached = m_nStep != 0 ? done * static_cast<std::uint64_t>(m_nStep)
                                               : done * 100 / std::max<std::uint64_t>(m_nOperators, 1);
    const int position = static_cast<int>(std::min<std::uint64_t>(reached, 100));
    if (position != m_nShown) {
      m_nShown = position;
      m_pObserver->OnProgress(position);
    }
    return !m_pObserver->IsCancelled();
  }

private:
  CCalcObserver* m_pObserver;
  std::uint64_t m_nOperators;
  int m_nStep;
  int m_nShown = 0;
};

CCalcFailure FailureOf(CFailure failure) {
  switch (failure) {
    case CFailure::kNone: return CCalcFailure::kNone;
    case CFailure::kDivisionByZero: return CCalcFailure::kDivisionByZero;
    case CFailure::kOverflow: return CCalcFailure::kOverflow;
    case CFailure::kCancelled: return CCalcFailure::kCancelled;
  }
  return CCalcFailure::kOverflow;
}

const char* MessageOf(CCalcFailure failure) {
  switch (failure) {
    case CCalcFailure::kDivisionByZero: return CalcTexts::kDivisionByZero;
    case CCalcFailure::kOverflow: return CalcTexts::kOverflow;
    case CCalcFailure::kOutOfMemory: return CalcTexts::kOutOfMemory;
    default: return "";
  }
}

// The evaluation of a checked text with binary operators into the outcome; false when it failed.
bool Evaluate(std::string_view checked, std::uint64_t rounding, std::uint64_t limit, std::uint64_t binaryOperators,
              CCalcObserver* observer, CEvaluationMemory& memory, CCalcOutcome& outcome) {
  CEvaluation evaluation(checked, rounding, limit, memory);
  std::optional<CProgress> progress;
  if (observer != nullptr) {
    progress.emplace(observer, binaryOperators);
    evaluation.m_onOperation = [&progress](std::uint64_t done) { return progress->OnOperation(done); };
  }
  const CCalcFailure failure = FailureOf(evaluation.Run(outcome.m_strValue));
  if (failure != CCalcFailure::kNone) {
    outcome.m_strValue.clear();
    Fail(outcome, failure, MessageOf(failure));
    return false;
  }
  outcome.m_nOperations = evaluation.m_nOperations;
  outcome.m_nIntDigits = evaluation.m_nIntDigits;
  outcome.m_nFracDigits = evaluation.m_nFracDigits;
  return true;
}

// The same on memory of its own.
[[gnu::noinline]] bool EvaluateAlone(std::string_view checked, std::uint64_t rounding, std::uint64_t limit,
                                     std::uint64_t binaryOperators, CCalcObserver* observer, CCalcOutcome& outcome) {
  CEvaluationMemory memory;
  return Evaluate(checked, rounding, limit, binaryOperators, observer, memory, outcome);
}

// memory: the evaluation's, kept from one calculation to the next; null for memory of its own.
void Run(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer, CEvaluationMemory* memory,
         CCalcOutcome& outcome) {
  // Trim: nothing but white space is no calculation.
  std::uint64_t lead = 0;
  const std::string_view typed = Trimmed(text, lead);
  if (typed.empty()) {
    outcome.m_failure = CCalcFailure::kEmpty;
    return;
  }
  if (observer != nullptr && observer->IsCancelled()) {
    outcome.m_failure = CCalcFailure::kCancelled;
    return;
  }

  // Check.
  const SyntaxCheck::CVerdict verdict = SyntaxCheck::Check(typed, outcome.m_strChecked);
  if (!verdict.passed) {
    RecordSyntaxFault(outcome, verdict.fault, typed, lead);
    return;
  }
  // The text typed without blanks is checked as it stands.
  const std::string_view checked = outcome.m_strChecked.empty() ? typed : std::string_view(outcome.m_strChecked);

  // Evaluate: a text without any binary operator is the number it holds.
  const std::uint32_t capacity =
      std::clamp(settings.m_nCapacity, CalcLimits::kCapacityMin, CalcLimits::kCapacityMax);
  const std::uint64_t limit = CalcLimits::OperandLimit(capacity);
  const std::uint64_t rounding = std::min<std::uint64_t>(settings.m_nRounding, capacity);
  if (verdict.binaryOperators == 0) {
    if (!CanonicalNumber(checked, limit, outcome.m_strValue)) {
      Fail(outcome, CCalcFailure::kOverflow, CalcTexts::kOverflow);
      return;
    }
  } else {
    const bool evaluated = memory != nullptr
                               ? Evaluate(checked, rounding, limit, verdict.binaryOperators, observer, *memory, outcome)
                               : EvaluateAlone(checked, rounding, limit, verdict.binaryOperators, observer, outcome);
    if (!evaluated) return;
  }

  if (settings.m_bCheckedText && outcome.m_strChecked.empty()) outcome.m_strChecked.assign(typed);
  // Format.
  if (settings.m_bShortForm) FormatShortResult(outcome.m_strValue, CalcLimits::kShortFormDigits, outcome.m_strShort);
  if (settings.m_bFullForm) FormatFullResult(outcome.m_strValue, settings.m_nVisibleDigits, outcome.m_strFull);
}

// `outcome` as a fresh one (every field), its texts emptied but keeping their memory.
void Reset(CCalcOutcome& outcome) {
  outcome.m_failure = CCalcFailure::kNone;
  outcome.m_strMessage = {};
  outcome.m_strChecked.clear();
  outcome.m_bMarked = outcome.m_bShowChecked = outcome.m_bMarkFirst = false;
  outcome.m_nMarkStart = outcome.m_nMarkEnd = outcome.m_nCheckedMarkStart = outcome.m_nCheckedMarkEnd = 0;
  outcome.m_strValue.clear();
  outcome.m_nIntDigits = outcome.m_nFracDigits = 0;
  outcome.m_strFull.clear();
  outcome.m_strShort.clear();
  outcome.m_nOperations = 0;
}

void CalculateInto(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer,
                   CEvaluationMemory* memory, CCalcOutcome& outcome) {
  try {
    Run(text, settings, observer, memory, outcome);
  } catch (const std::bad_alloc&) {
    outcome = CCalcOutcome();
    Fail(outcome, CCalcFailure::kOutOfMemory, CalcTexts::kOutOfMemory);
    // What the evaluation left half done goes, all but the value 1.
    if (memory != nullptr) memory->Trim(0);
  }
}

}  // namespace

CCalcWorkspace::CCalcWorkspace() : m_pMemory(std::make_unique<CEvaluationMemory>()) {}

CCalcWorkspace::~CCalcWorkspace() = default;

CCalcOutcome Calculate(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer) {
  CCalcOutcome outcome;
  CalculateInto(text, settings, observer, nullptr, outcome);
  return outcome;
}

void Calculate(std::string_view text, const CCalcSettings& settings, CCalcObserver* observer, CCalcWorkspace& workspace,
               CCalcOutcome& outcome) {
  Reset(outcome);
  if (workspace.m_bBusy.exchange(true, std::memory_order_acquire)) {
    // Another thread calculates on it.
    CalculateInto(text, settings, observer, nullptr, outcome);
    return;
  }
  CalculateInto(text, settings, observer, workspace.m_pMemory.get(), outcome);
  workspace.m_pMemory->Trim();
  workspace.m_bBusy.store(false, std::memory_order_release);
}
