// Dialog data exchange: the platform's prompts, the focus on the offending field, and that a
// failed transfer stops at that field.
#include <gtest/gtest.h>

#include "platform/core/Dialog.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/CaseText.h"

namespace {

// Runs a dialog with two numbers and a name through UpdateData in both directions. The
// parameterised test sends the defaults to the controls, types each case's texts over them, then
// transfers back while a CMessageRecorder collects the prompts. Afterwards it compares the return
// value, prompt, focus and members, which together show how far the transfer got. The last test
// covers the way out, where the same DoDataExchange must not check ranges.
constexpr int kFirst = 10;
constexpr int kSecond = 11;
constexpr int kName = 12;

class CTwoFieldsDlg : public CDialog {
public:
  CTwoFieldsDlg() : CDialog(999) {}
  void DoDataExchange(CDataExchange* pDX) override {
    // Each range check directly follows the transfer of its own field, and the name comes last to
    // show whether a refusal stopped the rest. With "500" and "0", m_nFirst becomes 500, m_nSecond
    // becomes 0, the second check refuses and m_strName stays empty.
    DDX_Text(pDX, kFirst, m_nFirst);
    DDV_MinMaxUInt(pDX, m_nFirst, 12, 1000);
    DDX_Text(pDX, kSecond, m_nSecond);
    DDV_MinMaxUInt(pDX, m_nSecond, 1, 1000);
    DDX_Text(pDX, kName, m_strName);
  }
  // No case types 100 or 50, so finding these values after a transfer proves that the member was
  // not written.
  UINT m_nFirst = 100;
  UINT m_nSecond = 50;
  CString m_strName;
};

struct ExchangeCase {
  friend void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << CaseText(c.first) << "," << CaseText(c.second); }
  const char* first;
  const char* second;
  const char* prompt;  // nullptr: the transfer passes
  // Passing rows put 0 here; the test reads it in the failure branch alone.
  int focus;           // the field that gets the focus on failure
  UINT firstAfter;
  UINT secondAfter;
};

class DataExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(DataExchange, PromptsAndFocus) {
  const ExchangeCase& c = GetParam();
  CTwoFieldsDlg dlg;
  dlg.UpdateData(FALSE);
  dlg.GetDlgItem(kFirst)->UserSetText(CString(c.first));
  dlg.GetDlgItem(kSecond)->UserSetText(CString(c.second));
  dlg.GetDlgItem(kName)->UserSetText(CString("typed"));
  CMessageRecorder recorder;
  const BOOL ok = dlg.UpdateData(TRUE);
  if (c.prompt == nullptr) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(recorder.Total(), 0);
    EXPECT_EQ(dlg.m_strName, "typed");
  } else {
    EXPECT_FALSE(ok);
    ASSERT_EQ(recorder.Total(), 1);
    // The ASSERT above ends the test unless exactly one message was recorded, so Entries()[0]
    // exists here.
    EXPECT_EQ(recorder.Count(c.prompt), 1) << recorder.Entries()[0].text.ToUtf8();
    EXPECT_EQ(recorder.Entries()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(dlg.GetFocusControl(), dlg.GetDlgItem(c.focus));
    EXPECT_EQ(dlg.m_strName, "") << "the fields after the failure are not transferred";
  }
  EXPECT_EQ(dlg.m_nFirst, c.firstAfter);
  EXPECT_EQ(dlg.m_nSecond, c.secondAfter);
}

// Spaces around a number are accepted. "4294967296" is one more than a 32-bit UINT holds and must
// be refused as text, not wrapped to 0 and then caught by the range check.
INSTANTIATE_TEST_SUITE_P(
    Table, DataExchange,
    ::testing::Values(
        ExchangeCase{"12", "11", nullptr, 0, 12, 11},
        ExchangeCase{" 1000 ", "1000", nullptr, 0, 1000, 1000},
        ExchangeCase{"abc", "5", "Please enter a positive integer.", kFirst, 100, 50},
        ExchangeCase{"", "5", "Please enter a positive integer.", kFirst, 100, 50},
        ExchangeCase{"-1", "5", "Please enter a positive integer.", kFirst, 100, 50},
        ExchangeCase{"1,5", "5", "Please enter a positive integer.", kFirst, 100, 50},
        ExchangeCase{"4294967296", "5", "Please enter a positive integer.", kFirst, 100, 50},
        // The value is taken before the range check refuses it.
        ExchangeCase{"11", "5", "Please enter an integer between 12 and 1000.", kFirst, 11, 50},
        ExchangeCase{"1001", "5", "Please enter an integer between 12 and 1000.", kFirst, 1001, 50},
        ExchangeCase{"500", "0", "Please enter an integer between 1 and 1000.", kSecond, 500, 0},
        ExchangeCase{"500", "x", "Please enter a positive integer.", kSecond, 500, 50},
        // Only the first refusal of a transfer prompts; the fields after it are left alone.
        ExchangeCase{"x", "0", "Please enter a positive integer.", kFirst, 100, 50},
        ExchangeCase{"2000", "y", "Please enter an integer between 12 and 1000.", kFirst, 2000, 50}));

TEST(DataExchangeOut, MembersToControlsAsDecimalText) {
  CTwoFieldsDlg dlg;
  // The largest 32-bit value lies far above the limit of 1000 and would print as -1 if formatted
  // as signed, so one number tests both the skipped check and the unsigned format.
  dlg.m_nFirst = 4294967295u;
  dlg.m_strName = "n";
  CMessageRecorder recorder;
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(dlg.GetDlgItemText(kFirst), "4294967295");
  EXPECT_EQ(dlg.GetDlgItemText(kSecond), "50");
  EXPECT_EQ(dlg.GetDlgItemText(kName), "n");
  EXPECT_EQ(recorder.Total(), 0) << "no range check on the way out";
}

}  // namespace
