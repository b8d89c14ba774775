// ziffrant-calc: the calculator's "=" command from a terminal or a script. Each expression runs
// through the very same calculation as in the window, without a window, settings file or
// system clipboard.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "platform/core/MessageBox.h"

namespace {

const char* const kUsage =
    "Usage: ziffrant-calc [--rounding N] [--visible-digits N] [--short] [EXPRESSION ...]\n"
    "\n"
    "Calculates each EXPRESSION, or with none each non-blank line of standard input, as the\n"
    "calculator's \"=\" does: numbers with a comma as the decimal separator, + - * / ^,\n"
    "brackets and a leading minus. Prints one line per calculation: the result as the input\n"
    "box shows it (with --short: the 12-digit short form, a tab, then that result).\n"
    "A calculation that fails prints an empty line; its message goes to standard error.\n"
    "\n"
    "  --rounding N         fraction digits every result is rounded to, 1..1000 (default 50)\n"
    "  --visible-digits N   visible digits of a result, 12..1000 (default 100);\n"
    "                       the rounding must stay below the visible digits\n"
    "  --short              also print the short form\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 when every calculation succeeded, 1 when any failed, 2 for bad options.\n";

int BadOption(const std::string& text) {
  std::fprintf(stderr, "ziffrant-calc: %s\nTry 'ziffrant-calc --help'.\n", text.c_str());
  return 2;
}

bool ParseCount(const std::string& text, UINT low, UINT high, UINT& value) {
  if (text.empty() || text.size() > 9) return false;
  UINT v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<UINT>(c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

struct COptions {
  UINT rounding = 50;
  UINT visibleDigits = 100;
  bool shortForm = false;
  std::vector<std::string> expressions;
};

// Runs one calculation; returns true if it gave a result.
bool Calculate(CCalculation& dlg, const COptions& options, const std::string& expression, int number) {
  std::vector<CString> messages;
  MessageBoxPresenter previous = SetMessageBoxPresenter([&messages](const CString& text, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  dlg.m_strHistory.Empty();
  dlg.m_ctlInput.SetWindowText(CString::FromUtf8(expression));
  dlg.OnCalculate();
  SetMessageBoxPresenter(previous);

  if (dlg.m_bCalcSucceeded) {
    const std::string full = dlg.m_ctlInput.GetWindowText().ToUtf8();
    if (options.shortForm) {
      std::cout << dlg.m_strShortResult.ToUtf8() << '\t' << full << '\n';
    } else {
      std::cout << full << '\n';
    }
    return true;
  }
  std::cout << '\n';
  if (messages.empty()) messages.push_back(CString("empty expression"));
  for (const CString& message : messages)
    std::cerr << "ziffrant-calc: " << number << ": " << message.ToUtf8() << '\n';
  if (dlg.m_bSyntaxError) {
    // The checked text, and carets under the place the window selects.
    std::cerr << "  " << dlg.m_strInput.ToUtf8() << '\n';
    if (dlg.m_nErrorSelStart >= 0) {
      const int start = dlg.m_nErrorSelStart;
      const int end = std::max(dlg.m_nErrorSelEnd, start + 1);
      std::cerr << "  " << std::string(static_cast<size_t>(start), ' ')
                << std::string(static_cast<size_t>(end - start), '^') << '\n';
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  COptions options;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsDone || arg.rfind("--", 0) != 0) {
      options.expressions.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "ziffrant-calc 1.0\n";
      return 0;
    }
    if (arg == "--short") {
      options.shortForm = true;
      continue;
    }
    std::string name = arg, value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (name == "--rounding" || name == "--visible-digits") {
      if (i + 1 >= argc) return BadOption("option '" + name + "' needs a number");
      value = argv[++i];
    }
    if (name == "--rounding") {
      if (!ParseCount(value, 1, 1000, options.rounding))
        return BadOption("--rounding takes a whole number from 1 to 1000, not '" + value + "'");
    } else if (name == "--visible-digits") {
      if (!ParseCount(value, 12, 1000, options.visibleDigits))
        return BadOption("--visible-digits takes a whole number from 12 to 1000, not '" + value + "'");
    } else {
      return BadOption("unknown option '" + arg + "'");
    }
  }
  if (options.rounding >= options.visibleDigits)
    return BadOption("the rounding (" + std::to_string(options.rounding) +
                     ") must be below the visible digits (" + std::to_string(options.visibleDigits) + ")");

  auto dlg = std::make_unique<CCalculation>();
  dlg->m_nRounding = options.rounding;
  dlg->m_nVisibleDigits = options.visibleDigits;
  dlg->TransferData(FALSE);
  dlg->m_ctlProgress.SetRange(0, 100);
  dlg->m_ctlProgress.SetPos(0);

  bool allOk = true;
  int number = 0;
  if (!options.expressions.empty()) {
    for (const std::string& expression : options.expressions)
      allOk &= Calculate(*dlg, options, expression, ++number);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r\v\f") == std::string::npos) continue;
      allOk &= Calculate(*dlg, options, line, ++number);
      std::cout.flush();
    }
  }
  std::cout.flush();
  return allOk ? 0 : 1;
}
