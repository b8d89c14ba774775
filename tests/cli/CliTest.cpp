// ziffrant-calc as a user meets it: arguments, standard input, output lines, messages on
// standard error, exit codes, UTF-8; it leaves no settings file behind.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(ZIFFRANT_CALC_PATH) || !defined(ZIFFRANT_PROJECT_VERSION)
#error "ZIFFRANT_CALC_PATH must name the ziffrant-calc binary, ZIFFRANT_PROJECT_VERSION the version"
#endif

namespace {

namespace fs = std::filesystem;

struct CRun {
  int status;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CCliTest : public ::testing::Test {
protected:
  void SetUp() override {
    // One folder per test: a parameterised test's name holds "/", which must not nest it.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    m_dir = fs::temp_directory_path() /
            ("ziffrant_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    EXPECT_FALSE(fs::exists(m_dir / "config.ini")) << "the settings file was written";
    fs::remove_all(m_dir);
  }
  // Runs ziffrant-calc in the test's folder; `output` is where its standard output goes.
  CRun Run(const std::vector<std::string>& args, const std::string& input = "",
           const std::string& output = "out.txt") {
    std::ofstream(m_dir / "in.txt", std::ios::binary) << input;
    std::ofstream(m_dir / "out.txt", std::ios::binary).close();
    std::string command = "cd " + Quote(m_dir.string()) + " && " + Quote(ZIFFRANT_CALC_PATH);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " <in.txt >" + Quote(output) + " 2>err.txt";
    const int raw = std::system(command.c_str());
    CRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(m_dir / "out.txt");
    r.err = Slurp(m_dir / "err.txt");
    return r;
  }
  fs::path m_dir;
};

TEST_F(CCliTest, ArgumentsAreCalculations) {
  const CRun r = Run({"2+3", "1/4", "  2 * (1+3) ", "-5*2", "(0-2)^3", "((7))"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "5\n0,25\n8\n-10\n-8\n7\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CCliTest, StandardInputLinesSkippingBlankOnes) {
  const CRun r = Run({}, "1+1\n\n   \n2*3\r\n1000000/3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\n6\n333333," + std::string(50, '3') + "\n");
}

TEST_F(CCliTest, LinesOfOnlyWhiteSpaceAreBlank) {
  // A CRLF blank line leaves "\r" alone on the line; tabs, form and line feeds are blank too.
  for (const char* blank : {"\r", "\t", "\f", "\v", " \t\r", "\t\f \v\r"}) {
    const CRun r = Run({}, std::string("1+1\n") + blank + "\n2*3\r\n" + blank + "\n");
    EXPECT_EQ(r.status, 0) << testing::PrintToString(blank);
    EXPECT_EQ(r.out, "2\n6\n") << testing::PrintToString(blank);
    EXPECT_EQ(r.err, "") << testing::PrintToString(blank);
  }
}

TEST_F(CCliTest, ShortFormThenTabThenFullForm) {
  const CRun r = Run({"--short", "1/3", "2^100"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3,33333333333e-1\t0," + std::string(50, '3') + "\n1267650600228 e+18\t1267650600228229401496703205376\n");
}

TEST_F(CCliTest, PrecisionOptions) {
  EXPECT_EQ(Run({"--rounding", "3", "1/7", "22/7"}).out, "0,143\n3,143\n");
  EXPECT_EQ(Run({"--rounding=2", "1000000/3"}).out, "333333,33\n");
  EXPECT_EQ(Run({"--visible-digits", "12", "--rounding", "11", "2^100"}).out, "1267650600228 *10^18\n");
  // 999 fraction digits make 1001 characters: the value below 1 is written with a power of ten.
  EXPECT_EQ(Run({"--visible-digits", "1000", "--rounding", "999", "1/3"}).out,
            "3," + std::string(998, '3') + " *10^(-1)\n");
  // The rounding must stay below the visible digits.
  EXPECT_EQ(Run({"--visible-digits", "12", "2^100"}).status, 2);
}

TEST_F(CCliTest, CapacityOptionWidensTheLimitsAndTheRanges) {
  // 2^65536 has 19729 digits: over the default capacity, within a larger one.
  EXPECT_EQ(Run({"2^65536"}).out, "\n");
  const std::string all = Run({"--capacity", "20000", "--all-digits", "2^65536"}).out;
  EXPECT_EQ(all.size(), 19729u + 1);
  EXPECT_EQ(all.substr(0, 10), "2003529930");
  EXPECT_EQ(all.substr(all.size() - 7), "156736\n");
  // The rounding and the visible digits may go up to the operand limit of the capacity.
  EXPECT_TRUE(Run({"--capacity=20000", "--rounding", "19899", "--visible-digits", "19900", "--all-digits", "1/3"}).out ==
              "0," + std::string(19899, '3') + "\n");
  EXPECT_EQ(Run({"--rounding", "1500", "--capacity", "20000", "--visible-digits", "2000", "1/8"}).out, "0,125\n")
      << "the capacity may follow the options that depend on it";
}

TEST_F(CCliTest, FailedCalculationPrintsAnEmptyLineAndTheMessage) {
  const CRun r = Run({"1+1", "7/0", "2^32885", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "2\n\n\n3\n");
  EXPECT_EQ(r.err,
            "ziffrant-calc: 2: Ошибка! Деление на ноль !!!\n"
            "ziffrant-calc: 3: Ошибка! Переполнение памяти!\n");
}

TEST_F(CCliTest, SyntaxErrorShowsTheCheckedTextAndCarets) {
  const CRun r = Run({}, "2 ++ 3\n(2+3\n1,2,3\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n\n");
  EXPECT_EQ(r.err,
            "ziffrant-calc: 1: Ошибка синтаксиса! Вы ввели два знака операции подряд !\n"
            "  2++3\n"
            "   ^^\n"
            "ziffrant-calc: 2: Ошибка синтаксиса! Не хватает одной или более скобок.\n"
            "  (2+3\n"
            "ziffrant-calc: 3: Ошибка синтаксиса! В одном числе не может быть 2 запятых.\n"
            "  1,2,3\n"
            "     ^\n");
}

// A NUL byte is an invalid character like any other: the report shows the whole line, the
// carets and every line after it.
TEST_F(CCliTest, LineWithANulByteIsReportedWhole) {
  const CRun r = Run({}, std::string("1+\0" "2\n3*3\n", 8));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n9\n");
  using namespace std::string_literals;
  EXPECT_EQ(r.err, "ziffrant-calc: 1: Ошибка синтаксис! Вы ввели неверный символ !\n"
                   "  1+\0" "2\n"
                   "    ^\n"s);
}

TEST_F(CCliTest, Utf8InAndOut) {
  const CRun r = Run({"1+ж"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ziffrant-calc: 1: Ошибка синтаксис! Вы ввели неверный символ !\n"
            "  1+ж\n"
            "    ^\n");
}

TEST_F(CCliTest, BadOptions) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--rounding", "0", "1"},
                                             {"--rounding", "1001", "1"},
                                             {"--capacity", "20000", "--rounding", "19901", "1"},
                                             {"--capacity", "1000001", "1"},
                                             {"--capacity", "9999", "1"},
                                             {"--rounding", "x", "1"},
                                             {"--visible-digits", "11", "1"},
                                             {"--visible-digits", "1001", "1"},
                                             {"--rounding", "100", "1"},
                                             {"--rounding"},
                                             {"--frobnicate"}}) {
    const CRun r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ziffrant-calc: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nTry 'ziffrant-calc --help'.\n"), std::string::npos) << r.err;
  }
}

TEST_F(CCliTest, HelpAndVersion) {
  const CRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: ziffrant-calc"), std::string::npos);
  const CRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The first line as help2man and users read it, then the copyright and the licence.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "ziffrant-calc (Ziffrant) " ZIFFRANT_PROJECT_VERSION);
  EXPECT_NE(version.out.find("\nCopyright (C) 2026 The Ziffrant developers\n"), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("\nLicense: MIT."), std::string::npos) << version.out;
}

TEST_F(CCliTest, DoubleDashEndsTheOptions) {
  EXPECT_EQ(Run({"--", "--5"}).status, 1);
  EXPECT_EQ(Run({"--short", "--", "-5"}).out, "-5\t-5\n");
}

// Decimal digits of 2^n by repeated doubling: an oracle that shares nothing with the program.
std::string PowerOfTwo(int n) {
  std::string digits = "1";  // least significant first
  for (int i = 0; i < n; ++i) {
    int carry = 0;
    for (char& d : digits) {
      const int v = (d - '0') * 2 + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    if (carry) digits += static_cast<char>('0' + carry);
  }
  return std::string(digits.rbegin(), digits.rend());
}

TEST_F(CCliTest, AllDigitsPrintsTheCompleteResult) {
  // 2^3000 has 904 digits; the full form would keep 101 of them and add a power of ten.
  EXPECT_EQ(Run({"--all-digits", "2^3000"}).out, PowerOfTwo(3000) + "\n");
  EXPECT_EQ(Run({"2^3000"}).out, PowerOfTwo(3000).substr(0, 101) + " *10^803\n");
  // Every fraction digit of the rounding, also below 1 and negative.
  EXPECT_EQ(Run({"--all-digits", "--rounding", "999", "--visible-digits", "1000", "0-1/3", "1/8"}).out,
            "-0," + std::string(999, '3') + "\n0,125\n");
  // A whole number of 9899 digits and the result of an expression without any operation.
  EXPECT_EQ(Run({"--all-digits", "10^9898", "007,50"}).out, "1" + std::string(9898, '0') + "\n7,5\n");
  // With --short: the short form, a tab, the complete result.
  EXPECT_EQ(Run({"--all-digits", "--short", "2^100", "1/3"}).out,
            "1267650600228 e+18\t" + PowerOfTwo(100) + "\n3,33333333333e-1\t0," + std::string(50, '3') + "\n");
}

// Bytes that are not UTF-8: the calculation they are in is refused with its number and the
// offset of the first bad byte; the others go on.
struct CInvalidUtf8Case {
  const char* name;
  std::string text;
  int badByte;
};

class CInvalidUtf8Test : public CCliTest, public ::testing::WithParamInterface<CInvalidUtf8Case> {};

TEST_P(CInvalidUtf8Test, RefusesThatCalculationOnly) {
  const CInvalidUtf8Case& c = GetParam();
  const std::string expected = "ziffrant-calc: 2: not valid UTF-8 (byte " + std::to_string(c.badByte) + ")\n";
  const CRun args = Run({"1+1", c.text, "2*3"});
  EXPECT_EQ(args.status, 1);
  EXPECT_EQ(args.out, "2\n\n6\n");
  EXPECT_EQ(args.err, expected);
  const CRun lines = Run({}, "1+1\n" + c.text + "\n2*3\n");
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.out, "2\n\n6\n");
  EXPECT_EQ(lines.err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CInvalidUtf8Test,
    ::testing::Values(CInvalidUtf8Case{"OverlongPlus", "1\xC0\xAB" "1", 2},
                      CInvalidUtf8Case{"OverlongThreeBytes", "1\xE0\x80\xAB" "1", 2},
                      CInvalidUtf8Case{"OverlongFourBytes", "1\xF0\x80\x80\xAB" "1", 2},
                      CInvalidUtf8Case{"LoneContinuation", "1+\x80" "1", 3},
                      CInvalidUtf8Case{"TruncatedAtTheEnd", "1+\xD0", 3},
                      CInvalidUtf8Case{"TruncatedBeforeAnOperator", "\xE2\x82+1", 1},
                      CInvalidUtf8Case{"Surrogate", "1+\xED\xA0\x80", 3},
                      CInvalidUtf8Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80" "1", 1},
                      CInvalidUtf8Case{"NotALeadByte", "1\xFF" "1", 2},
                      CInvalidUtf8Case{"AfterValidCyrillic", "\xD0\xB6\xC1\x81", 3},
                      // Lead bytes that start nothing: C0, C1 (overlong), F5..F7 (beyond U+10FFFF),
                      // F8..FF (no such form).
                      CInvalidUtf8Case{"LeadC0", "1\xC0\x80+1", 2}, CInvalidUtf8Case{"LeadC1", "1\xC1\xBF+1", 2},
                      CInvalidUtf8Case{"LeadF5", "1\xF5\x80\x80\x80+1", 2},
                      CInvalidUtf8Case{"LeadF6", "1\xF6\x80\x80\x80+1", 2},
                      CInvalidUtf8Case{"LeadF7", "1\xF7\xBF\xBF\xBF+1", 2},
                      CInvalidUtf8Case{"LeadF8", "1\xF8\x88\x80\x80\x80+1", 2},
                      CInvalidUtf8Case{"LeadFC", "1\xFC\x84\x80\x80\x80\x80+1", 2},
                      CInvalidUtf8Case{"LeadFE", "1\xFE+1", 2},
                      // A continuation byte out of 80..BF, at each place: below (ASCII), above
                      // (C0..FF, whose top bit is set too).
                      CInvalidUtf8Case{"SecondOfTwoAscii", "1\xC3+1", 2},
                      CInvalidUtf8Case{"SecondOfTwoC0", "1\xC3\xC0+1", 2},
                      CInvalidUtf8Case{"SecondOfTwoFF", "1\xC3\xFF+1", 2},
                      CInvalidUtf8Case{"SecondOfThreeC0", "1\xE2\xC0\x80+1", 2},
                      CInvalidUtf8Case{"ThirdOfThreeAscii", "1\xE2\x82+1", 2},
                      CInvalidUtf8Case{"ThirdOfThreeC0", "1\xE2\x82\xC0+1", 2},
                      CInvalidUtf8Case{"ThirdOfThreeFF", "1\xE2\x82\xFF+1", 2},
                      CInvalidUtf8Case{"ThirdOfThreeLead", "1\xE2\x82\xE2\x82\xAC", 2},
                      CInvalidUtf8Case{"SecondOfFourC0", "1\xF0\xC0\x80\x80+1", 2},
                      CInvalidUtf8Case{"ThirdOfFourC0", "1\xF0\x9F\xC0\x80+1", 2},
                      CInvalidUtf8Case{"ThirdOfFourAscii", "1\xF0\x9F+1", 2},
                      CInvalidUtf8Case{"FourthOfFourAscii", "1\xF0\x9F\x98+1", 2},
                      CInvalidUtf8Case{"FourthOfFourC0", "1\xF0\x9F\x98\xC0+1", 2},
                      CInvalidUtf8Case{"FourthOfFourFF", "1\xF0\x9F\x98\xFF+1", 2},
                      // The narrower second bytes: overlongs, surrogates, beyond U+10FFFF.
                      CInvalidUtf8Case{"OverlongE0Lowest", "1\xE0\x80\x80+1", 2},
                      CInvalidUtf8Case{"OverlongE0Highest", "1\xE0\x9F\xBF+1", 2},
                      CInvalidUtf8Case{"OverlongF0Lowest", "1\xF0\x80\x80\x80+1", 2},
                      CInvalidUtf8Case{"OverlongF0Highest", "1\xF0\x8F\xBF\xBF+1", 2},
                      CInvalidUtf8Case{"SurrogateHighest", "1\xED\xBF\xBF+1", 2},
                      CInvalidUtf8Case{"BeyondF490", "1\xF4\x90\x80\x80+1", 2},
                      CInvalidUtf8Case{"BeyondF4BF", "1\xF4\xBF\xBF\xBF+1", 2},
                      // Cut short by the end of the text, one byte or more before it.
                      CInvalidUtf8Case{"TwoCutAfterOne", "1+\xC3", 3},
                      CInvalidUtf8Case{"ThreeCutAfterOne", "1+\xE2", 3},
                      CInvalidUtf8Case{"ThreeCutAfterTwo", "1+\xE2\x82", 3},
                      CInvalidUtf8Case{"FourCutAfterOne", "1+\xF0", 3},
                      CInvalidUtf8Case{"FourCutAfterTwo", "1+\xF0\x9F", 3},
                      CInvalidUtf8Case{"FourCutAfterThree", "1+\xF0\x9F\x98", 3}),
    [](const ::testing::TestParamInfo<CInvalidUtf8Case>& info) { return std::string(info.param.name); });

TEST_F(CCliTest, WellFormedUtf8AtTheEdgesIsNotRefused) {
  // The highest code point, the last before the surrogates, and a Cyrillic letter: each is read
  // (and then refused by the syntax check as a character no expression has).
  // The same for the lowest and highest of every other form.
  for (const std::string& text :
       {std::string("1+\xF4\x8F\xBF\xBF"), std::string("1+\xED\x9F\xBF"), std::string("1+\xD0\xB6"),
        std::string("1+\xC2\x80"), std::string("1+\xDF\xBF"), std::string("1+\xE0\xA0\x80"),
        std::string("1+\xE1\x80\x80"), std::string("1+\xEC\xBF\xBF"), std::string("1+\xEE\x80\x80"),
        std::string("1+\xEF\xBF\xBF"), std::string("1+\xF0\x90\x80\x80"), std::string("1+\xF1\x80\x80\x80"),
        std::string("1+\xF3\xBF\xBF\xBF"), std::string("1+\xF4\x80\x80\x80")}) {
    const CRun r = Run({text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("UTF-8"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBD\xD1\x8B\xD0\xB9"), std::string::npos)
        << r.err;  // «неверный»
  }
}

TEST_F(CCliTest, FailedWriteEndsWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--version"}, {"2+2"}, {"--short", "1/3", "2^100"}, {}}) {
    const CRun r = Run(args, "5*5\n", "/dev/full");
    EXPECT_EQ(r.status, 1) << (args.empty() ? "standard input" : args[0]);
    EXPECT_EQ(r.err, "ziffrant-calc: write error\n") << (args.empty() ? "standard input" : args[0]);
  }
}

TEST_F(CCliTest, LongBatchOfLinesComesOutWholeAndInOrder) {
  // About 190 KB of output, several batches of the buffered output, with failed calculations
  // (their empty lines) among them.
  std::string input, expected;
  for (int i = 1; i <= 20000; ++i) {
    input += std::to_string(i) + "*3\n";
    expected += std::to_string(i * 3) + "\n";
    if (i % 5000 == 0) {
      input += "1/0\n";
      expected += "\n";
    }
  }
  const CRun r = Run({}, input);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out == expected) << "output of " << r.out.size() << " bytes differs";
}

// Long lines from a file and through a pipe, at and around the sizes where the input buffer
// grows, between short ones, the last without a line end: each read whole, each sum of ones its
// count. The largest takes well under 2 bytes of memory per character (not held to that under
// an address sanitizer or valgrind, whose own memory grows with the program's).
TEST_F(CCliTest, LongLinesAreReadWholeInLittleMemory) {
#if !defined(__SANITIZE_ADDRESS__)
  const char* preload = std::getenv("LD_PRELOAD");
  const bool underValgrind = preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
#endif
  const std::size_t ones[] = {1, 2, 65535, 131072, 131073, 262145, 1000001, 4000000};
  std::string input, expected;
  for (const std::size_t n : ones) {
    input.reserve(input.size() + 2 * n + 8);
    input += '1';
    for (std::size_t i = 1; i < n; ++i) input += "+1";
    input += "\n2*3\n";
    expected += std::to_string(n) + "\n6\n";
  }
  input += "7-1-1";
  expected += "5\n";
  std::ofstream(m_dir / "in.txt", std::ios::binary) << input;
  for (const std::string& feed : {std::string(" <in.txt"), std::string("cat in.txt | ")}) {
    const bool pipe = feed[0] != ' ';
    const std::string command = "cd " + Quote(m_dir.string()) + " && " + (pipe ? feed : std::string()) +
                                Quote(ZIFFRANT_CALC_PATH) + (pipe ? std::string() : feed) + " >out.txt 2>err.txt";
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const int raw = std::system(command.c_str());
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << feed << ": " << Slurp(m_dir / "err.txt");
    EXPECT_TRUE(Slurp(m_dir / "out.txt") == expected) << feed << ": " << Slurp(m_dir / "out.txt").substr(0, 200);
#if !defined(__SANITIZE_ADDRESS__)
    // ru_maxrss (KiB) is the largest child's so far: it says something only when it grew.
    const long bound = static_cast<long>((2 * 8000000 + (16 << 20)) / 1024);
    if (!underValgrind && after.ru_maxrss > before.ru_maxrss) {
      EXPECT_LE(after.ru_maxrss, bound) << feed;
    }
#endif
  }
}

TEST_F(CCliTest, UnreadableInputIsAnError) {
  // A folder as standard input: reading it fails, which is no empty input.
  const std::string command = Quote(ZIFFRANT_CALC_PATH) + " <" + Quote(m_dir.string()) + " >" +
                              Quote((m_dir / "out.txt").string()) + " 2>" + Quote((m_dir / "err.txt").string());
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  EXPECT_EQ(Slurp(m_dir / "err.txt").rfind("ziffrant-calc: read error: ", 0), 0u) << Slurp(m_dir / "err.txt");
}

// A program that feeds lines through a pipe and waits for each answer gets it before it sends
// the next line (the output is not held back until the input ends).
TEST_F(CCliTest, AnswersEachLineOfAPipeBeforeTheNextArrives) {
  int toCalc[2], fromCalc[2];
  ASSERT_EQ(pipe(toCalc), 0);
  ASSERT_EQ(pipe(fromCalc), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(toCalc[0], STDIN_FILENO);
    dup2(fromCalc[1], STDOUT_FILENO);
    for (int fd : {toCalc[0], toCalc[1], fromCalc[0], fromCalc[1]}) close(fd);
    execl(ZIFFRANT_CALC_PATH, ZIFFRANT_CALC_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toCalc[0]);
  close(fromCalc[1]);
  auto answer = [&](const std::string& line) {
    EXPECT_EQ(write(toCalc[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string got;
    char c = 0;
    // A generous wait: the answer is due at once, the limit only keeps a fault from hanging.
    pollfd ready{fromCalc[0], POLLIN, 0};
    while (got.find('\n') == std::string::npos && poll(&ready, 1, 30000) == 1 && read(fromCalc[0], &c, 1) == 1)
      got += c;
    return got;
  };
  EXPECT_EQ(answer("6*7\n"), "42\n");
  EXPECT_EQ(answer("2^10\n"), "1024\n");
  close(toCalc[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fromCalc[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
