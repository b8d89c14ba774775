// The calculation when memory runs out: whichever allocation of a command fails, the command
// ends as a failed operation does (one message, no history entry, the input box and displays
// as they were) and the next command works. The allocations go through a replaced operator
// new that fails on request.
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "calc/CalcTexts.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/DialogFixture.h"

namespace {

// The allocation to fail (counted from the arming, 0: none), and the size above which every
// allocation fails (0: none).
long g_failAt = 0;
long g_allocations = 0;
std::size_t g_failAbove = 0;
// The bytes allocated through operator new and not yet freed, and their peak.
std::size_t g_live = 0;
std::size_t g_peak = 0;

void* Allocate(std::size_t size) {
  if (g_failAt > 0 && ++g_allocations == g_failAt) {
    g_failAt = 0;
    throw std::bad_alloc();
  }
  if (g_failAbove > 0 && size > g_failAbove) throw std::bad_alloc();
  if (void* p = std::malloc(size > 0 ? size : 1)) {
    g_live += malloc_usable_size(p);
    g_peak = std::max(g_peak, g_live);
    return p;
  }
  throw std::bad_alloc();
}

void Free(void* p) {
  if (p == nullptr) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

class CMemoryTest : public CDialogTest {
protected:
  // A command before, so that the history and the displays hold something to keep.
  void Before() {
    Calculate("1,5+1");
    ASSERT_TRUE(m_bSucceeded);
    m_messages.Reset();
    SetClipboardText(CString("before"));
  }
  void ExpectRefused(const std::string& input, const std::string& history) {
    EXPECT_FALSE(m_bSucceeded) << input.substr(0, 40);
    EXPECT_EQ(m_messages.Total(), 1);
    EXPECT_EQ(m_messages.Count(CalcTexts::kOutOfMemory), 1);
    EXPECT_EQ(Box(), input);
    EXPECT_EQ(Utf8(m_dlg->m_strHistory), history);
    EXPECT_EQ(Text(IDC_SHORT_RESULT), "2,5");
    EXPECT_EQ(Text(IDC_FRAC_DIGITS), "1");
    EXPECT_EQ(Utf8(GetClipboardText()), "before");
    EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), 0);
  }
};

// Each allocation of a command in turn fails once.
TEST_F(CMemoryTest, AnyFailedAllocationEndsTheCommand) {
  const std::string input = "2*(0-3)+1/3-(1,5^2)*(0-2)^(0-1)+7";
  bool completed = false;
  for (long k = 1; k < 100000 && !completed; ++k) {
    Before();
    const std::string history = Utf8(m_dlg->m_strHistory);
    m_dlg->m_ctlInput.UserSetText(CString(input.c_str()));
    g_allocations = 0;
    g_failAt = k;
    Press();
    completed = g_failAt != 0;  // fewer allocations than k: nothing failed
    g_failAt = 0;
    if (completed) {
      EXPECT_TRUE(m_bSucceeded);
      EXPECT_EQ(m_messages.Total(), 0);
      break;
    }
    if (m_bSucceeded) {
      // Showing or copying the result ran out of memory: the result stands, with the message,
      // and all of it: a history entry only with the result taken as the input's new text.
      EXPECT_EQ(Utf8(m_dlg->m_strHistory), history + input + " =\r\n2,45833333333333333333333333333333333333333333333333\r\n\r\n");
      EXPECT_EQ(Utf8(m_dlg->m_strInput), "2,45833333333333333333333333333333333333333333333333") << "after failing allocation " << k;
      EXPECT_LE(m_messages.Total(), 1);
      EXPECT_EQ(m_messages.Total(), m_messages.Count(CalcTexts::kOutOfMemory));
      continue;
    }
    ExpectRefused(input, history);
    Calculate("2*3");
    EXPECT_EQ(Box(), "6") << "after failing allocation " << k;
  }
  EXPECT_TRUE(completed);
}

// A text too long for the memory there is (every allocation above 1 MB refused, as under a
// small address-space limit).
TEST_F(CMemoryTest, TooLittleMemoryForALongText) {
  std::string input = "1";
  while (input.size() < 600000) input += "+1";
  Before();
  const std::string history = Utf8(m_dlg->m_strHistory);
  m_dlg->m_ctlInput.UserSetText(CString(input.c_str()));
  g_failAbove = 1u << 20;
  Press();
  g_failAbove = 0;
  ExpectRefused(input, history);
  Calculate(input.c_str());
  EXPECT_EQ(Box(), std::to_string(300001));
}

// A sum of quotients keeps its running sum, not every quotient: the memory stays within ten
// times the text, whatever the number of terms.
TEST(CMemoryPeakTest, SumOfQuotientsKeepsOnlyItsRunningSum) {
  std::string input = "1/3";
  while (input.size() < 100000) input += "+1/3";
  const std::size_t before = g_live;
  g_peak = g_live;
  const CCalcOutcome outcome = Calc(input, 999, 1000);
  const std::size_t peak = g_peak - before;
  ASSERT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.m_strValue.substr(0, 16), "8333,66666666666");  // 25001 thirds
  EXPECT_LE(peak, 10 * input.size()) << "peak " << peak << " bytes for " << input.size() << " characters";
}

}  // namespace
