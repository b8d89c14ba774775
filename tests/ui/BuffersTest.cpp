// The three memory buffers: writing copies the whole input text, reading appends a buffer.
#include "res/resource.h"
#include "tests/ui/UiFixture.h"

namespace {

using Buffers = UiTest;

// Ties a buffer's index in m_strBuffers to its write and read command ids, so one loop can check
// all three buffers.
struct BufferIds {
  int k;
  UINT write;
  UINT read;
};
constexpr BufferIds kBuffers[] = {{1, ID_WRITE_BUFFER1, ID_READ_BUFFER1},
                                  {2, ID_WRITE_BUFFER2, ID_READ_BUFFER2},
                                  {3, ID_WRITE_BUFFER3, ID_READ_BUFFER3}};

// A buffer never written holds a single blank, not an empty string, so reading it turns "12" into
// "12 ".
TEST_F(Buffers, UntouchedBufferAppendsOneBlank) {
  for (const BufferIds& b : kBuffers) {
    // A new window for each buffer keeps the blank appended by the previous pass out of this one.
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "12");
    dlg->OnCommand(b.read);
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), "12 ") << "buffer " << b.k;
    EXPECT_EQ(dlg->m_strInput, "12 ");
  }
}

TEST_F(Buffers, EachBufferKeepsItsOwnText) {
  auto dlg = StartMain();
  for (const BufferIds& b : kBuffers) {
    // Buffer k gets the digit k repeated k times ("1", "22", "333"), so a mixed-up buffer shows by
    // both digit and length.
    Type(*dlg, IDC_INPUT, std::string(static_cast<size_t>(b.k), static_cast<char>('0' + b.k)));
    dlg->OnCommand(b.write);
  }
  EXPECT_EQ(dlg->m_strBuffers[1], "1");
  EXPECT_EQ(dlg->m_strBuffers[2], "22");
  EXPECT_EQ(dlg->m_strBuffers[3], "333");
  Type(*dlg, IDC_INPUT, "");
  // Read in another order than written: "333" + "1" + "22" gives "333122", which the order of
  // writing would not.
  dlg->OnCommand(ID_READ_BUFFER3);
  dlg->OnCommand(ID_READ_BUFFER1);
  dlg->OnCommand(ID_READ_BUFFER2);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "333122");
}

TEST_F(Buffers, WritingLeavesTheInputBoxAndCaretAlone) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "2+3");
  // Selects just the "+"; the whole text must still be copied, not the selection.
  dlg->m_ctlInput.UserSetSel(1, 2);
  dlg->OnCommand(ID_WRITE_BUFFER2);
  EXPECT_EQ(dlg->m_strBuffers[2], "2+3");
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "2+3");
  int start = -1;
  int end = -1;
  dlg->m_ctlInput.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
}

// Writing an empty input replaces the initial blank: had the write been skipped, the read would
// give "5 " instead of "5".
TEST_F(Buffers, EmptyInputWrittenAndReadChangesNothing) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "");
  dlg->OnCommand(ID_WRITE_BUFFER1);
  Type(*dlg, IDC_INPUT, "5");
  dlg->OnCommand(ID_READ_BUFFER1);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "5");
}

TEST_F(Buffers, MultiLineTextIsCopiedWholeAndAppendedAtTheEnd) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1+\r\n2\r\n");
  dlg->OnCommand(ID_WRITE_BUFFER3);
  Type(*dlg, IDC_INPUT, "x");
  dlg->m_ctlInput.UserSetSel(0, 0);  // the caret plays no part
  dlg->OnCommand(ID_READ_BUFFER3);
  dlg->OnCommand(ID_READ_BUFFER3);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "x1+\r\n2\r\n1+\r\n2\r\n");
}

// Each id of a range serves its own buffer; the ids just outside the ranges serve none.
TEST_F(Buffers, EveryIdOfTheRangesServesItsOwnBufferAndNoOtherIdDoes) {
  auto dlg = StartMain();
  // All three are written before any is read; if they shared storage, each read would return "b3".
  for (const BufferIds& b : kBuffers) {
    Type(*dlg, IDC_INPUT, "b" + std::to_string(b.k));
    EXPECT_TRUE(dlg->OnCommand(b.write));
  }
  for (const BufferIds& b : kBuffers) {
    Type(*dlg, IDC_INPUT, "");
    EXPECT_TRUE(dlg->OnCommand(b.read));
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), "b" + std::to_string(b.k));
  }
  Type(*dlg, IDC_INPUT, "x");
  for (UINT outside : {ID_WRITE_BUFFER1 - 1u, ID_READ_BUFFER3 + 1u}) {
    EXPECT_FALSE(dlg->OnCommand(outside)) << outside;
  }
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "x");
  // Entries 0 and 4 border the ones in use and must keep their initial blank; an index off by one
  // would show here.
  for (int k : {0, 4}) EXPECT_EQ(dlg->m_strBuffers[k], " ") << "entry " << k;
}

// After reading, typing goes on after the inserted text; after writing, where it was.
TEST_F(Buffers, ReadingPutsTheCaretAfterTheInsertedTextWritingLeavesIt) {
  for (const BufferIds& b : kBuffers) {
    auto dlg = StartMain();
    // Set directly, so the reading half does not depend on the write command.
    dlg->m_strBuffers[b.k] = "+1\r\n2";
    Type(*dlg, IDC_INPUT, "7*");
    dlg->m_ctlInput.UserSetSel(0, 1);
    // Focus is moved away first, otherwise the HasFocus check below would pass even if the command
    // never set it.
    dlg->GetDlgItem(IDC_GUIDE)->SetFocus();
    dlg->OnCommand(b.read);
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), "7*+1\r\n2");
    int start = -1;
    int end = -1;
    dlg->m_ctlInput.GetSel(start, end);
    // "7*+1\r\n2" has 7 characters, as the line break counts as two; the former selection 0 to 1
    // is neither replaced nor restored.
    EXPECT_EQ(start, 7) << "buffer " << b.k;
    EXPECT_EQ(end, 7) << "buffer " << b.k;
    EXPECT_TRUE(dlg->m_ctlInput.HasFocus());

    dlg->m_ctlInput.UserSetSel(2, 4);
    dlg->GetDlgItem(IDC_GUIDE)->SetFocus();
    dlg->OnCommand(b.write);
    dlg->m_ctlInput.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    EXPECT_TRUE(dlg->m_ctlInput.HasFocus());
  }
}

// The first window is closed and destroyed before the second starts, so the text can only come
// from what was stored.
TEST_F(Buffers, CyrillicTextSurvivesARestart) {
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "Сумма: 1+1");
    dlg->OnCommand(ID_WRITE_BUFFER1);
    dlg->OnCommand(IDC_EXIT);
  }
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_strBuffers[1].ToUtf8(), "Сумма: 1+1");
}

}  // namespace
