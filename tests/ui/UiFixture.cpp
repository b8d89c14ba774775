/*
 * Stands in for the user and the desktop while a window test runs. SetUp installs the modal host,
 * the recorders and the file dialog presenter, and TearDown checks for leftovers before it puts
 * the previous host and presenter back. A test queues its answers first and issues the command
 * afterwards, because the front entry is taken when a dialog comes up. StartMain starts the main
 * dialog without a modal loop, so the test drives it by direct calls.
 */
#include "tests/ui/UiFixture.h"

#include "res/resource.h"

int CScriptedHost::RunModal(CDialog& dialog) {
  dialog.OnInitDialog();
  if (m_steps.empty()) {
    ADD_FAILURE() << "unexpected modal dialog " << dialog.GetTemplateId();
    dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
  }
  // Taken off the queue before the step runs, so a step that opens another dialog finds the next
  // entry in front.
  Entry entry = std::move(m_steps.front());
  m_steps.pop_front();
  EXPECT_EQ(dialog.GetTemplateId(), entry.templateId) << "a different dialog came up";
  // On a mismatch the step is skipped but used up, and the dialog is cancelled below.
  if (dialog.GetTemplateId() == entry.templateId) entry.step(dialog);
  if (!dialog.IsEnded()) {
    ADD_FAILURE() << "the script left dialog " << dialog.GetTemplateId() << " open";
    dialog.EndDialog(IDCANCEL);
  }
  return dialog.GetResult();
}

void UiTest::SetUp() {
  m_dir = std::make_unique<CTempDirectory>();
  m_previousHost = SetModalHost(&m_host);
  m_messages = std::make_unique<CMessageRecorder>();
  m_shell = std::make_unique<CShellRecorder>();
  m_previousPresenter = SetFileDialogPresenter([this](CFileDialog& dialog) {
    // Recorded before the choice is looked up, so cancelled and unexpected dialogs are kept too.
    m_fileDialogs.push_back({dialog.IsOpenDialog(), dialog.GetDefExt(), dialog.GetFlags(),
                             dialog.GetFilter(), dialog.GetParentWnd()});
    if (m_fileChoices.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return IDCANCEL;
    }
    const std::optional<std::string> choice = m_fileChoices.front();
    m_fileChoices.pop_front();
    if (!choice) return IDCANCEL;
    const std::filesystem::path path = std::filesystem::path(*choice).is_absolute()
                                           ? std::filesystem::path(*choice)
                                           : Dir() / *choice;
    dialog.SetPathName(CString(path.string()));
    return IDOK;
  });
}

void UiTest::TearDown() {
  EXPECT_TRUE(m_host.Done()) << "a scripted dialog never came up";
  EXPECT_TRUE(m_fileChoices.empty()) << "a scripted file dialog never came up";
  if (m_messages) {
    for (const CMessageRecorder::Entry& entry : m_messages->Entries())
      ADD_FAILURE() << "unexpected message box: " << entry.text.ToUtf8();
  }
  SetFileDialogPresenter(m_previousPresenter);
  m_shell.reset();
  m_messages.reset();
  SetModalHost(m_previousHost);
  m_dir.reset();
}

void UiTest::ExpectFileDialog(std::optional<std::string> name) { m_fileChoices.push_back(std::move(name)); }

void UiTest::ExpectMessages(const std::vector<std::string>& texts, UINT icon) {
  const auto& entries = m_messages->Entries();
  EXPECT_EQ(entries.size(), texts.size()) << "message boxes shown";
  for (size_t i = 0; i < entries.size() && i < texts.size(); ++i) {
    EXPECT_EQ(entries[i].text.ToUtf8(), texts[i]);
    // Without an icon flag the presenter shows the warning icon.
    UINT shown = entries[i].type & MB_ICONMASK;
    if (shown == 0) shown = MB_ICONEXCLAMATION;
    EXPECT_EQ(shown, icon) << entries[i].text.ToUtf8();
  }
  // Emptied so that the next check, or TearDown, sees only later boxes.
  m_messages->Reset();
}

std::unique_ptr<CZiffrantDlg> UiTest::StartMain() {
  auto dlg = std::make_unique<CZiffrantDlg>();
  dlg->BeginModal();
  dlg->OnInitDialog();
  return dlg;
}

// Replaces the control's whole text; the dialog's member follows only at the next transfer.
void UiTest::Type(CDialog& dialog, int id, const std::string& utf8) {
  dialog.GetDlgItem(id)->UserSetText(CString::FromUtf8(utf8));
}

std::string Digits(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}
