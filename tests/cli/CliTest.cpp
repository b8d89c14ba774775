// ziffrant-calc as a user meets it: arguments, standard input, output lines, messages on
// standard error, exit codes, UTF-8; it leaves no settings file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZIFFRANT_CALC_PATH
#error "ZIFFRANT_CALC_PATH must name the ziffrant-calc binary"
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
    m_dir = fs::temp_directory_path() / ("ziffrant_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    EXPECT_FALSE(fs::exists(m_dir / "config.ini")) << "the settings file was written";
    fs::remove_all(m_dir);
  }
  CRun Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::ofstream(m_dir / "in.txt", std::ios::binary) << input;
    std::string command = "cd " + Quote(m_dir.string()) + " && " + Quote(ZIFFRANT_CALC_PATH);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " <in.txt >out.txt 2>err.txt";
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
  }
}

TEST_F(CCliTest, HelpAndVersion) {
  const CRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: ziffrant-calc"), std::string::npos);
  const CRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ziffrant-calc ", 0), 0u);
}

TEST_F(CCliTest, DoubleDashEndsTheOptions) {
  EXPECT_EQ(Run({"--", "--5"}).status, 1);
  EXPECT_EQ(Run({"--short", "--", "-5"}).out, "-5\t-5\n");
}

}  // namespace
