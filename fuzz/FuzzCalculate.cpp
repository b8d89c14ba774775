// Fuzz target: the whole "=" command (OnCalculate on a headless main dialog) on arbitrary text,
// with the rounding and visible-digits settings taken from the input as well, including values
// that only a hand-written settings file can hold (0, 1, beyond the capacity, near 2^32).
//
// Input layout: byte 0 chooses how the settings are taken, the bytes after it that the choice
// uses give them, the rest is the text typed into the input box:
//   mode 0: the defaults (rounding 50, 100 visible digits);
//   mode 1: one byte each (0..255);
//   mode 2: one byte each, an index into a table of boundary values;
//   mode 3: four bytes each, little-endian, as a settings file holds them.
//
// After the command: at most one message, and only one of the calculation's own; a refused
// calculation leaves the history, the displays and (apart from the two-operators rule, which
// writes the checked text back) the input box as they were; a successful one appends exactly
// one history block whose result is the text the input box shows, a number in the full form,
// and puts it on the clipboard. A shown result that is a plain number calculates to itself.
#include <cstring>
#include <string>
#include <vector>

#include "calc/CalcTexts.h"
#include "number/Capacity.h"
#include "ui/ZiffrantDlg.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Clipboard.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"

using FuzzSupport::Check;

namespace {

constexpr const char* kHistoryBefore = "7*6 =\r\n42\r\n\r\n";

constexpr UINT kBoundaries[] = {0,    1,    2,    3,     11,    12,    49,         50,         99,
                                100,  999,  1000, 1001,  9899,  9900,  9901,       9999,       10000,
                                10001, 65535, 65536, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(const std::string& s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!IsDigit(s[i])) return false;
  return true;
}

// A number as ToString writes it, cut by the formatting: "-"? digits ("," digits*)?.
bool IsMantissa(const std::string& s) {
  size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  const size_t comma = s.find(',', i);
  const size_t intEnd = comma == std::string::npos ? s.size() : comma;
  if (intEnd == i || !AllDigits(s, i, intEnd)) return false;
  return comma == std::string::npos || AllDigits(s, comma + 1, s.size());
}

// A mantissa, optionally followed by one power-of-ten suffix of the given kind. The small
// suffix is looked for first: the full form's large one (" *10^") begins it (" *10^(-").
bool IsFormatted(const std::string& s, const std::string& large, const std::string& smallOpen,
                 const std::string& smallClose) {
  size_t cut = s.find(smallOpen);
  if (cut != std::string::npos) {
    const size_t k = cut + smallOpen.size();
    if (s.size() < k + smallClose.size() + 1) return false;
    const size_t end = s.size() - smallClose.size();
    return IsMantissa(s.substr(0, cut)) && s.compare(end, std::string::npos, smallClose) == 0 &&
           AllDigits(s, k, end);
  }
  cut = s.find(large);
  if (cut != std::string::npos) {
    const size_t k = cut + large.size();
    return IsMantissa(s.substr(0, cut)) && k < s.size() && AllDigits(s, k, s.size());
  }
  return IsMantissa(s);
}

// At most 120 characters of a text for a failure report.
std::string Cut(const std::string& s) { return s.size() <= 120 ? s : s.substr(0, 120) + "..."; }

bool IsCalcMessage(const CString& text) {
  static const char* const kTexts[] = {
      CalcTexts::kInvalidChar,         CalcTexts::kTwoOperators,         CalcTexts::kSyntax,
      CalcTexts::kBracketCount,        CalcTexts::kBracketOrder,         CalcTexts::kOperatorBeforeBracket,
      CalcTexts::kWrongOperator,       CalcTexts::kOperatorAfterBracket, CalcTexts::kAfterOpenBracket,
      CalcTexts::kDigitAfterComma,     CalcTexts::kAfterOperator,        CalcTexts::kOperatorAtEnd,
      CalcTexts::kTwoCommas,           CalcTexts::kDivisionByZero,       CalcTexts::kOverflow,
      CalcTexts::kOutOfMemory};
  for (const char* t : kTexts)
    if (text == CString::FromUtf8(t)) return true;
  return false;
}

struct CDisplays {
  std::string intDigits, fracDigits, shortResult;
};

CDisplays ReadDisplays(CZiffrantDlg& dlg) {
  return {dlg.GetDlgItemText(IDC_INT_DIGITS).Str(), dlg.GetDlgItemText(IDC_FRAC_DIGITS).Str(),
          dlg.GetDlgItemText(IDC_SHORT_RESULT).Str()};
}

struct COutcome {
  bool succeeded = false;
  std::string shown;
};

COutcome Calculate(UINT rounding, UINT visible, const CString& typed) {
  CZiffrantDlg dlg;
  dlg.BeginModal();
  dlg.OnInitDialog();
  dlg.m_bSettingsLoaded = false;  // the scratch folder's settings file stays as it is
  Check(FuzzSupport::TakeMessages().empty(), "start-up showed a message");
  dlg.m_nRounding = rounding;
  dlg.m_nVisibleDigits = visible;
  dlg.m_strHistory = kHistoryBefore;
  SetClipboardText(CString("clipboard before"));
  dlg.GetDlgItem(IDC_INPUT)->UserSetText(typed);
  const CDisplays before = ReadDisplays(dlg);

  dlg.OnCalculate();

  const std::vector<FuzzSupport::CShownMessage> shown = FuzzSupport::TakeMessages();
  const std::string inputBox = dlg.GetDlgItemText(IDC_INPUT).Str();
  const std::string history = dlg.m_strHistory.Str();
  Check(shown.size() <= 1, "more than one message for one calculation");
  Check(dlg.m_ctlProgress.GetPos() == 0, "progress bar not back to 0");
  COutcome outcome;
  if (!shown.empty()) {
    Check(IsCalcMessage(shown[0].text), "unknown message: " + shown[0].text.ToUtf8());
    Check(history == kHistoryBefore, "a refused calculation changed the history");
    Check(GetClipboardText() == "clipboard before", "a refused calculation used the clipboard");
    const CDisplays after = ReadDisplays(dlg);
    Check(after.intDigits == before.intDigits && after.fracDigits == before.fracDigits &&
              after.shortResult == before.shortResult,
          "a refused calculation changed the displays");
    if (shown[0].text != CString::FromUtf8(CalcTexts::kTwoOperators))
      Check(inputBox == typed.Str(), "a refused calculation changed the input box");
    return outcome;
  }
  if (history == kHistoryBefore) {
    // Nothing but blanks: nothing happens.
    CString trimmed = typed;
    trimmed.Trim();
    Check(trimmed.IsEmpty(), "no message and no history entry for a non-blank input");
    Check(inputBox == typed.Str(), "a blank input was changed");
    return outcome;
  }
  const std::string block = history.substr(std::strlen(kHistoryBefore));
  Check(history.compare(0, std::strlen(kHistoryBefore), kHistoryBefore) == 0, "the old history was changed");
  const size_t equals = block.find(" =\r\n");
  Check(equals != std::string::npos && equals > 0, "history entry without its expression");
  Check(block == block.substr(0, equals) + " =\r\n" + inputBox + "\r\n\r\n",
        "history entry does not end with the shown result");
  Check(IsFormatted(inputBox, " *10^", " *10^(-", ")"), "shown result is not a full-form number: " + Cut(inputBox));
  Check(IsFormatted(dlg.GetDlgItemText(IDC_SHORT_RESULT).Str(), " e+", "e-", ""),
        "short result is not a short-form number: " + Cut(dlg.GetDlgItemText(IDC_SHORT_RESULT).Str()));
  Check(GetClipboardText().Str() == inputBox, "the clipboard does not hold the result");
  const std::string intDigits = dlg.GetDlgItemText(IDC_INT_DIGITS).Str();
  const std::string fracDigits = dlg.GetDlgItemText(IDC_FRAC_DIGITS).Str();
  Check(!intDigits.empty() && AllDigits(intDigits, 0, intDigits.size()), "integer digit count not a number");
  Check(!fracDigits.empty() && AllDigits(fracDigits, 0, fracDigits.size()), "fraction digit count not a number");
  outcome.succeeded = true;
  outcome.shown = inputBox;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  FuzzSupport::PrepareScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzSupport::CInScratchDirectory scratch;
  UINT rounding = 50;
  UINT visible = 100;
  size_t used = 1;
  switch (data[0] & 3) {
    case 0:
      break;
    case 1:
      if (size < 3) return 0;
      rounding = data[1];
      visible = data[2];
      used = 3;
      break;
    case 2: {
      if (size < 3) return 0;
      constexpr size_t count = sizeof kBoundaries / sizeof kBoundaries[0];
      rounding = kBoundaries[data[1] % count];
      visible = kBoundaries[data[2] % count];
      used = 3;
      break;
    }
    default:
      if (size < 9) return 0;
      rounding = Le32(data + 1);
      visible = Le32(data + 5);
      used = 9;
      break;
  }
  const CString typed(reinterpret_cast<const char*>(data + used), static_cast<int>(size - used));
  const COutcome first = Calculate(rounding, visible, typed);
  // A shown number without a power of ten calculates to itself, read as a number: the full
  // form may have cut the fraction after N + 1 characters, leaving trailing zeros or the comma,
  // and a zero that an operation gave a sign («-5*0» shows «-0») is read as 0. A result longer
  // than a typed number may be (rounding beyond 9900 digits) is refused when typed, so it is not
  // tried.
  if (first.succeeded && first.shown.find(' ') == std::string::npos && first.shown.size() <= Capacity::kOperandLimit) {
    std::string expected = first.shown;
    if (expected.find(',') != std::string::npos) {
      while (expected.back() == '0') expected.pop_back();
      if (expected.back() == ',') expected.pop_back();
    }
    if (expected == "-0") expected = "0";
    const COutcome again = Calculate(rounding, visible, CString(first.shown));
    Check(again.succeeded && again.shown == expected,
          "the shown result \"" + Cut(first.shown) + "\" does not calculate to itself");
  }
  return 0;
}
