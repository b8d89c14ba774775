// The short and the full form of a result.
#include <climits>

#include "tests/calc/DialogFixture.h"

namespace {

// Checks how a result too long for the chosen digit count is shortened, in a short form with "e"
// and a full form with "*10^". Each table row supplies a text, a digit count and the two expected
// strings; the parameterized test passes the row to both format methods of the dialog and
// compares. A last test takes the whole route instead, from a typed expression to the text in the
// box.
struct CFormatCase {
  const char* text;
  UINT digits;
  const char* shortForm;  // nullptr: unchanged
  const char* fullForm;
};
// Lets GoogleTest print a failing row as its text and count; argument-dependent lookup finds it
// because it shares the struct's namespace.
std::ostream& operator<<(std::ostream& os, const CFormatCase& c) { return os << c.text << " / " << c.digits; }

// The dialog fixture also serves plain TEST_F tests, so only the parameter interface is added
// here, not a second Test base.
class CFormatTest : public CDialogTest, public ::testing::WithParamInterface<CFormatCase> {};

TEST_P(CFormatTest, BothForms) {
  const CFormatCase& c = GetParam();
  const char* shortForm = c.shortForm ? c.shortForm : c.text;
  const char* fullForm = c.fullForm ? c.fullForm : c.text;
  EXPECT_EQ(Utf8(m_dlg->FormatShortResult(CString(c.text), c.digits)), shortForm);
  EXPECT_EQ(Utf8(m_dlg->FormatFullResult(CString(c.text), c.digits)), fullForm);
  // Shortening is no error: even the longest row must raise no message.
  EXPECT_EQ(m_messages.Total(), 0);
}

// The cut text has room for digits + 1 characters, with minus and comma counted, and is truncated,
// never rounded. With 12, "-12345678901234567890" keeps the minus and 12 of its 20 digits, so the
// power is 8. A number below 1 has one character less before it is rewritten: "0,5" has three
// characters and changes at 2, while "12,34" has five and stays whole at 4.
const CFormatCase kCases[] = {
    {"5", 12, nullptr, nullptr},
    {"123456789012", 12, nullptr, nullptr},
    {"1234567890123", 12, nullptr, nullptr},
    {"12345678901234", 12, "1234567890123 e+1", "1234567890123 *10^1"},
    {"12345678901234567890", 12, "1234567890123 e+7", "1234567890123 *10^7"},
    {"-12345678901234567890", 12, "-123456789012 e+8", "-123456789012 *10^8"},
    {"3,14159265358979", 12, "3,14159265358", "3,14159265358"},
    {"123456789012,5", 12, "123456789012,", "123456789012,"},
    {"-12345678901,5", 12, "-12345678901,", "-12345678901,"},
    {"1234567890123,5", 12, "1234567890123 e+0", "1234567890123 *10^0"},
    {"12345678901234,56", 12, "1234567890123 e+1", "1234567890123 *10^1"},
    {"-12345678901234,56", 12, "-123456789012 e+2", "-123456789012 *10^2"},
    {"0,5", 12, nullptr, nullptr},
    {"0,333333333333333333", 12, "3,33333333333e-1", "3,33333333333 *10^(-1)"},
    {"0,000123456789012345", 12, "1,23456789012e-4", "1,23456789012 *10^(-4)"},
    {"-0,000123456789012345", 12, "-1,2345678901e-4", "-1,2345678901 *10^(-4)"},
    {"0,12345678901", 12, "1,2345678901e-1", "1,2345678901 *10^(-1)"},
    {"0,000000000000005", 12, "5,e-15", "5, *10^(-15)"},
    {"-0,000000000000005", 12, "-5,e-15", "-5, *10^(-15)"},
    {"19999999999999", 12, "1999999999999 e+1", "1999999999999 *10^1"},
    // Counts about the comma's place, both signs, above and below 1: the sign takes a place,
    // a count that reaches the comma keeps it, one short of it writes the power 0.
    {"1234,5678", 3, "1234 e+0", "1234 *10^0"},
    {"1234,5678", 4, "1234,", "1234,"},
    {"1234,5678", 5, "1234,5", "1234,5"},
    {"1234,5678", 8, nullptr, nullptr},
    {"1234,5678", 9, nullptr, nullptr},
    {"-1234,5678", 4, "-1234 e+0", "-1234 *10^0"},
    {"-1234,5678", 5, "-1234,", "-1234,"},
    {"-1234,5678", 6, "-1234,5", "-1234,5"},
    {"-1234,5678", 9, nullptr, nullptr},
    {"-1234,5678", 10, nullptr, nullptr},
    {"12,34", 2, "12,", "12,"},
    {"12,34", 3, "12,3", "12,3"},
    {"12,34", 4, nullptr, nullptr},
    {"-12,34", 2, "-12 e+0", "-12 *10^0"},
    {"-12,34", 3, "-12,", "-12,"},
    {"-12,34", 4, "-12,3", "-12,3"},
    {"-12,34", 5, nullptr, nullptr},
    {"0,0012345678", 2, "1,2e-3", "1,2 *10^(-3)"},
    {"0,0012345678", 3, "1,23e-3", "1,23 *10^(-3)"},
    {"0,0012345678", 11, "1,2345678e-3", "1,2345678 *10^(-3)"},
    {"0,0012345678", 12, nullptr, nullptr},
    {"-0,0012345678", 2, "-1,e-3", "-1, *10^(-3)"},
    {"-0,0012345678", 3, "-1,2e-3", "-1,2 *10^(-3)"},
    {"-0,0012345678", 4, "-1,23e-3", "-1,23 *10^(-3)"},
    {"-0,0012345678", 12, "-1,2345678e-3", "-1,2345678 *10^(-3)"},
    {"-0,0012345678", 13, nullptr, nullptr},
    {"0,5", 2, "5,e-1", "5, *10^(-1)"},
    {"0,5", 3, nullptr, nullptr},
    {"-0,5", 2, "-5,e-1", "-5, *10^(-1)"},
    {"-0,5", 3, "-5,e-1", "-5, *10^(-1)"},
    {"-0,5", 4, nullptr, nullptr},
    // Texts without a significant digit are zero.
    {"0,0000000000000", 12, "0", "0"},
    {"-0,000000000000000", 12, "0", "0"},
    // Digit counts outside the precision dialog's range: below 2 acts as 2, the largest fits.
    {"12345", 0, "123 e+2", "123 *10^2"},
    {"12345", 1, "123 e+2", "123 *10^2"},
    {"0,00012345", 0, "1,2e-4", "1,2 *10^(-4)"},
    {"12345", UINT_MAX, nullptr, nullptr},
    {"-0,5", UINT_MAX, nullptr, nullptr},
};
// Rows are named by their index, so a row inserted in the middle renumbers those after it in test
// filters.
INSTANTIATE_TEST_SUITE_P(Rows, CFormatTest, ::testing::ValuesIn(kCases));

TEST_F(CDialogTest, PowerOfTwoAndThirdInTheFullForm) {
  m_dlg->m_nVisibleDigits = 100;
  Calculate("2^400");
  const std::string full = Box();
  // 2^400 has 121 digits; 100 visible digits leave room for 101, and the 20 cut off become the
  // power.
  EXPECT_EQ(full.size(), 101u + std::string(" *10^20").size());
  EXPECT_EQ(full.substr(101), " *10^20");
  Calculate("1/3");
  // The quotient has 52 characters, well within the 100, so it appears without a power.
  EXPECT_EQ(Box(), "0," + std::string(50, '3'));
}

}  // namespace
