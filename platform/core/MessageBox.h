#pragma once
// The message seam: a modal box with a fixed text and an OK button.
// The window shows a real modal box (the Qt layer installs its presenter); the command line
// prints to stderr; tests install a recorder and read which texts were shown and how often.

#include <functional>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// Shows text modally with the application's name as title. type holds MB_* flags; without an
// icon flag the presenter shows the warning icon. Returns the button pressed (IDOK).
int AfxMessageBox(const CString& text, UINT type = MB_OK);

using MessageBoxPresenter = std::function<int(const CString& text, UINT type)>;

// Installs the presenter that AfxMessageBox calls; returns the previous one. An empty
// presenter restores the default, which writes the text in UTF-8 to stderr.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Records every message shown while it lives, instead of presenting it; restores the previous
// presenter when destroyed.
class CMessageRecorder {
public:
  struct Entry {
    CString text;
    UINT type;
  };
  CMessageRecorder();
  ~CMessageRecorder();
  CMessageRecorder(const CMessageRecorder&) = delete;
  CMessageRecorder& operator=(const CMessageRecorder&) = delete;

  const std::vector<Entry>& Entries() const { return m_entries; }
  // How often text (given in UTF-8) was shown.
  int Count(const char* utf8Text) const;
  int Total() const { return static_cast<int>(m_entries.size()); }
  void Reset() { m_entries.clear(); }

private:
  std::vector<Entry> m_entries;
  MessageBoxPresenter m_previous;
};
