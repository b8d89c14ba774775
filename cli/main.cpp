// ziffrant-calc: the calculator's "=" command from a terminal or a script. Each expression runs
// through the very same calculation as in the window, without a window, settings file or
// system clipboard.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Version.h"
#include "calc/CalcLimits.h"
#include "calc/Calculate.h"
#include "platform/core/CString.h"
#include "platform/core/AsciiScan.h"

namespace {

// The --help text, also the source of the man page ziffrant-calc(1).
std::string Usage() {
  using namespace CalcLimits;
  const auto n = [](std::uint32_t v) { return std::to_string(v); };
  return "Usage: ziffrant-calc [OPTION]... [EXPRESSION]...\n"
         "\n"
         "Calculates each EXPRESSION, or with none each non-blank line of standard input, as the\n"
         "calculator's \"=\" does: numbers with a comma as the decimal separator, + - * / ^,\n"
         "brackets and a leading minus. Prints one line per calculation: the result as the input\n"
         "box shows it (with --short: the short form, a tab, then that result). The short form\n"
         "keeps the first " + n(kShortFormDigits + 1) + " characters of the result, sign and comma included, and writes the\n"
         "digits it leaves out as a power of ten (\"1267650600228 e+18\" for 2^100).\n"
         "A calculation that fails prints an empty line; its message goes to standard error.\n"
         "Messages of the calculation are in Russian. Input must be UTF-8.\n"
         "\n"
         "  --rounding N         fraction digits every result is rounded to, " + n(kRoundingMin) + ".." +
         n(kRoundingMax) + " (default " + n(kRoundingDefault) + ")\n"
         "  --visible-digits N   visible digits of a result, " + n(kVisibleDigitsMin) + ".." + n(kVisibleDigitsMax) +
         " (default " + n(kVisibleDigitsDefault) + ");\n"
         "                       the rounding must stay below the visible digits\n"
         "  --capacity N         digits each part of a value holds (integer digits, and fraction\n"
         "                       digits), " + n(kCapacityMin) + ".." + n(kCapacityMax) + " (default " + n(kCapacityDefault) +
         "); a typed number or an\n"
         "                       operand may have " + n(kCapacityDefault - OperandLimit(kCapacityDefault)) +
         " digits fewer. Above the default, --rounding and\n"
         "                       --visible-digits may go up to that operand limit\n"
         "  --short              also print the short form\n"
         "  --all-digits         print every integer and fraction digit of each result, with no\n"
         "                       power of ten, in place of the visible digits\n"
         "  --help               show this text and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Exit status: 0 when every calculation succeeded, 1 when any failed or the output could\n"
         "not be written, 2 for bad options.\n";
}

const char* const kVersion =
    "ziffrant-calc (Ziffrant) " ZIFFRANT_VERSION_NUMBER "\n" ZIFFRANT_COPYRIGHT_LINE "\n" ZIFFRANT_LICENSE_LINE
    "\n";

// Standard output, collected and written in large pieces. A failed write is kept: the program
// stops calculating and ends with status 1.
class COutput {
public:
  COutput() : m_bTerminal(isatty(STDOUT_FILENO) == 1) {}

  void Append(std::string_view text) { m_strPending.append(text); }
  // Called after each result line: a terminal sees it at once, anything else in batches.
  void EndLine() {
    if (m_bTerminal || m_strPending.size() >= kBatch) Flush();
  }
  bool Flush() {
    size_t done = 0;
    while (m_bGood && done < m_strPending.size()) {
      const ssize_t n = write(STDOUT_FILENO, m_strPending.data() + done, m_strPending.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        m_bGood = false;
      }
    }
    m_strPending.clear();
    return m_bGood;
  }
  bool Good() const { return m_bGood; }

private:
  static constexpr size_t kBatch = 64 * 1024;
  std::string m_strPending;
  bool m_bTerminal;
  bool m_bGood = true;
};

// A growing byte buffer in its own mapping: it grows with mremap, which moves the pages and
// copies nothing, so a long line never has its old and new blocks alive together, and the
// pages of the room not yet filled are never touched.
class CByteBuffer {
public:
  CByteBuffer() = default;
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;
  ~CByteBuffer() {
    if (m_pData != nullptr) munmap(m_pData, m_nCapacity);
  }

  char* Data() { return m_pData; }
  size_t Size() const { return m_nSize; }
  size_t Room() const { return m_nCapacity - m_nSize; }
  // Room for at least `room` more bytes; false when the memory is not there.
  bool Reserve(size_t room) {
    if (Room() >= room) return true;
    const size_t capacity = std::max({m_nCapacity * 2, m_nSize + room, kFirstCapacity});
    void* p = m_pData == nullptr
                  ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : mremap(m_pData, m_nCapacity, capacity, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    m_pData = static_cast<char*>(p);
    m_nCapacity = capacity;
    return true;
  }
  void Grow(size_t count) { m_nSize += count; }
  // Drops the first `count` bytes. The room a long line made goes back to the system once the
  // buffer holds far less than it.
  void Consume(size_t count) {
    if (count == 0) return;
    std::memmove(m_pData, m_pData + count, m_nSize - count);
    m_nSize -= count;
    if (m_nCapacity > kKeptCapacity && m_nSize < m_nCapacity / 8) {
      const size_t capacity = std::max(kKeptCapacity, 2 * m_nSize);
      if (mremap(m_pData, m_nCapacity, capacity, 0) != MAP_FAILED) m_nCapacity = capacity;
    }
  }

private:
  static constexpr size_t kFirstCapacity = 256 * 1024;
  static constexpr size_t kKeptCapacity = 4 << 20;
  char* m_pData = nullptr;
  size_t m_nSize = 0;
  size_t m_nCapacity = 0;
};

// Standard input line by line. Before it waits for more input it hands out what is written so
// far, so that a program feeding lines through a pipe gets each answer before it sends the next.
class CInput {
public:
  explicit CInput(COutput& output) : m_output(output) {}

  // `line` stays valid until the next call.
  bool ReadLine(std::string_view& line) {
    for (;;) {
      // A long line arrives in many reads: each byte is searched for the line end once.
      const std::string_view text(m_buffer.Data(), m_buffer.Size());
      const size_t end = text.find('\n', std::max(m_nStart, m_nSearched));
      if (end != std::string_view::npos) {
        line = text.substr(m_nStart, end - m_nStart);
        m_nStart = end + 1;
        return true;
      }
      m_nSearched = text.size();
      if (m_bEnd) {
        if (m_nStart >= text.size()) return false;
        line = text.substr(m_nStart);
        m_nStart = text.size();
        return true;
      }
      m_buffer.Consume(m_nStart);
      m_nSearched -= m_nStart;
      m_nStart = 0;
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      if (poll(&ready, 1, 0) == 0) m_output.Flush();
      if (!m_buffer.Reserve(kChunk)) {
        m_nError = ENOMEM;
        m_bEnd = true;
        continue;
      }
      // Straight into the buffer, as much as it has room for.
      const ssize_t n = read(STDIN_FILENO, m_buffer.Data() + m_buffer.Size(), m_buffer.Room());
      if (n > 0) {
        m_buffer.Grow(static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        m_nError = n < 0 ? errno : 0;
        m_bEnd = true;
      }
    }
  }
  // The error that stopped reading, 0 when it stopped at the end of the input.
  int Error() const { return m_nError; }

private:
  static constexpr size_t kChunk = 64 * 1024;
  COutput& m_output;
  CByteBuffer m_buffer;
  size_t m_nStart = 0;
  size_t m_nSearched = 0;
  bool m_bEnd = false;
  int m_nError = 0;
};

// The offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF), or npos when the whole text is well-formed; `ascii`
// tells whether the text is ASCII alone.
size_t FirstInvalidUtf8(std::string_view text, bool& ascii) {
  size_t i = AsciiScan::AsciiRun(text.data(), text.size());
  ascii = i == text.size();
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (lead < 0x80) {
      i += AsciiScan::AsciiRun(text.data() + i, text.size() - i);
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;   // below: overlong
      if (lead == 0xED) high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;   // below: overlong
      if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
    } else {
      return i;  // a continuation byte with no lead, an overlong lead (C0, C1) or F5..FF
    }
    for (size_t j = 1; j <= extra; ++j) {
      if (i + j >= text.size()) return i;
      const unsigned char cont = static_cast<unsigned char>(text[i + j]);
      if (j == 1 ? (cont < low || cont > high) : (cont & 0xC0) != 0x80) return i;
    }
    i += extra + 1;
  }
  return std::string_view::npos;
}

int BadOption(const std::string& text) {
  std::fprintf(stderr, "ziffrant-calc: %s\nTry 'ziffrant-calc --help'.\n", text.c_str());
  return 2;
}

// Writes a text that ends the program (--help, --version); 1 if it could not be written.
int PrintAndExit(std::string_view text) {
  COutput output;
  output.Append(text);
  if (output.Flush()) return 0;
  std::fprintf(stderr, "ziffrant-calc: write error\n");
  return 1;
}

bool ParseCount(const std::string& text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

struct COptions {
  std::uint32_t rounding = CalcLimits::kRoundingDefault;
  std::uint32_t visibleDigits = CalcLimits::kVisibleDigitsDefault;
  std::uint32_t capacity = CalcLimits::kCapacityDefault;
  bool shortForm = false;
  bool allDigits = false;
  std::vector<std::string> expressions;
};

// Runs one calculation and appends its line to the output; returns true if it gave a result.
// A failure's message goes to standard error, and for a syntax fault the checked text with
// carets under the place the window marks.
// The workspace and the outcome are those of the line before, kept for their memory.
bool CalculateLine(const CCalcSettings& settings, std::string_view expression, int number, CCalcWorkspace& workspace,
                   CCalcOutcome& outcome, COutput& output) {
  bool ascii = false;
  const size_t invalid = FirstInvalidUtf8(expression, ascii);
  if (invalid != std::string_view::npos) {
    output.Append("\n");
    std::fprintf(stderr, "ziffrant-calc: %d: not valid UTF-8 (byte %zu)\n", number, invalid + 1);
    return false;
  }
  // ASCII is the same in the code page: such a line is calculated where it was read.
  if (ascii) {
    Calculate(expression, settings, nullptr, workspace, outcome);
  } else {
    Calculate(CString::FromUtf8(expression).Str(), settings, nullptr, workspace, outcome);
  }
  if (outcome.Succeeded()) {
    if (settings.m_bShortForm) {
      output.Append(outcome.m_strShort);
      output.Append("\t");
    }
    output.Append(settings.m_bFullForm ? outcome.m_strFull : outcome.m_strValue);
    output.Append("\n");
    return true;
  }
  output.Append("\n");
  std::string report = "ziffrant-calc: " + std::to_string(number) + ": ";
  if (outcome.m_strMessage.empty()) {
    report += "empty expression";
  } else {
    report += outcome.m_strMessage;
  }
  report += '\n';
  if (outcome.m_failure == CCalcFailure::kSyntax) {
    report += "  " + CString(outcome.m_strChecked).ToUtf8() + '\n';
    if (outcome.m_bMarked) {
      const std::uint64_t start = outcome.m_nCheckedMarkStart;
      const std::uint64_t end = std::max(outcome.m_nCheckedMarkEnd, start + 1);
      report += "  " + std::string(start, ' ') + std::string(end - start, '^') + '\n';
    }
  }
  // Written whole: the checked text may hold a NUL byte.
  std::fwrite(report.data(), 1, report.size(), stderr);
  return false;
}

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return CString::IsWhiteSpace(c); });
}

// Reads the options into `options`; returns -1 to go on, or the exit status (--help, --version,
// a bad option).
int ReadOptions(int argc, char** argv, COptions& options) {
  using namespace CalcLimits;
  const auto range = [](const char* option, std::uint32_t low, std::uint32_t high, const std::string& value) {
    return std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + value + "'";
  };
  // The texts of the numeric options, checked against their ranges once the capacity is known.
  std::optional<std::string> rounding, visibleDigits;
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
    if (arg == "--help") return PrintAndExit(Usage());
    if (arg == "--version") return PrintAndExit(kVersion);
    if (arg == "--short") {
      options.shortForm = true;
      continue;
    }
    if (arg == "--all-digits") {
      options.allDigits = true;
      continue;
    }
    std::string name = arg, value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (name == "--rounding" || name == "--visible-digits" || name == "--capacity") {
      if (i + 1 >= argc) return BadOption("option '" + name + "' needs a number");
      value = argv[++i];
    }
    // A value no capacity allows is refused where it stands; the ranges that depend on the
    // capacity are checked once it is known.
    std::uint32_t ignored = 0;
    if (name == "--rounding") {
      if (!ParseCount(value, kRoundingMin, RoundingMax(kCapacityMax), ignored))
        return BadOption(range("--rounding", kRoundingMin, RoundingMax(options.capacity), value));
      rounding = value;
    } else if (name == "--visible-digits") {
      if (!ParseCount(value, kVisibleDigitsMin, VisibleDigitsMax(kCapacityMax), ignored))
        return BadOption(range("--visible-digits", kVisibleDigitsMin, VisibleDigitsMax(options.capacity), value));
      visibleDigits = value;
    } else if (name == "--capacity") {
      if (!ParseCount(value, kCapacityMin, kCapacityMax, options.capacity))
        return BadOption(range("--capacity", kCapacityMin, kCapacityMax, value));
    } else {
      return BadOption("unknown option '" + arg + "'");
    }
  }
  // The capacity is known: the ranges of the other two follow it.
  const std::uint32_t roundingMax = RoundingMax(options.capacity);
  const std::uint32_t visibleDigitsMax = VisibleDigitsMax(options.capacity);
  if (rounding && !ParseCount(*rounding, kRoundingMin, roundingMax, options.rounding))
    return BadOption(range("--rounding", kRoundingMin, roundingMax, *rounding));
  if (visibleDigits && !ParseCount(*visibleDigits, kVisibleDigitsMin, visibleDigitsMax, options.visibleDigits))
    return BadOption(range("--visible-digits", kVisibleDigitsMin, visibleDigitsMax, *visibleDigits));
  if (!RoundingBelowVisibleDigits(options.rounding, options.visibleDigits))
    return BadOption("the rounding (" + std::to_string(options.rounding) +
                     ") must be below the visible digits (" + std::to_string(options.visibleDigits) + ")");

  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // A batch of calculations allocates and frees the same large buffers again and again: the
  // freed memory stays with the process for the next calculation instead of going back to the
  // system and coming back as fresh pages, each with a page fault.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  COptions options;
  if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;

  CCalcSettings settings;
  settings.m_nRounding = options.rounding;
  settings.m_nCapacity = options.capacity;
  settings.m_nVisibleDigits = options.allDigits ? CCalcSettings::kAllDigits : options.visibleDigits;
  // Every digit is the value's text as it stands: printed from it, with no full form made.
  settings.m_bFullForm = settings.m_nVisibleDigits != CCalcSettings::kAllDigits;
  settings.m_bShortForm = options.shortForm;
  settings.m_bCheckedText = false;  // a syntax fault's report has it all the same

  COutput output;
  CCalcWorkspace workspace;
  CCalcOutcome outcome;
  bool allOk = true;
  int number = 0;
  if (!options.expressions.empty()) {
    for (const std::string& expression : options.expressions) {
      allOk &= CalculateLine(settings, expression, ++number, workspace, outcome, output);
      output.EndLine();
      if (!output.Good()) break;
    }
  } else {
    CInput input(output);
    std::string_view line;
    while (output.Good() && input.ReadLine(line)) {
      if (IsBlankLine(line)) continue;
      allOk &= CalculateLine(settings, line, ++number, workspace, outcome, output);
      output.EndLine();
    }
    if (input.Error() != 0) {
      std::fprintf(stderr, "ziffrant-calc: read error: %s\n", std::strerror(input.Error()));
      allOk = false;
    }
  }
  if (!output.Flush()) {
    std::fprintf(stderr, "ziffrant-calc: write error\n");
    return 1;
  }
  return allOk ? 0 : 1;
}
