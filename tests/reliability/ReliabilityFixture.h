#pragma once
// The fixture of the hostile-file tests: each test runs in its own temporary working directory
// (the settings file lives there), message boxes are recorded, the file dialogs pick the names
// the test queued, and the largest single allocation can be watched. Helpers build files in the
// settings and history layouts, switch to an unprivileged user where the test runs as root,
// and mount a tiny file system to fill.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ZiffrantDlg.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/TempDir.h"

namespace Reliability {

inline constexpr const char* kPastEnd = "An attempt was made to access an unnamed file past its end.";
inline constexpr const char* kHistoryBefore = "2+3 =\r\n5\r\n\r\n1/4 =\r\n0,25\r\n\r\n";

// The bytes of a literal, NULs included: B("\x03\x00\x00\x00").
template <size_t N>
std::string B(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}
std::string Le16(unsigned v);
std::string Le32(unsigned v);
// An archive string in the layout the writer produces.
std::string ArchiveString(const std::string& bytes);

// The settings fields as values, one per entry of kSettingsFields and in its order; a field is
// named by the dialog member that holds it ("m_nRounding", "m_strBuffers[1]").
struct CSettingsFields {
  // The values a dialog starts with.
  CSettingsFields();
  unsigned& Word(std::string_view member);
  std::string& Text(std::string_view member);
  unsigned Word(std::string_view member) const { return const_cast<CSettingsFields*>(this)->Word(member); }
  const std::string& Text(std::string_view member) const { return const_cast<CSettingsFields*>(this)->Text(member); }

  std::vector<unsigned> words;     // by field; 0 for a text
  std::vector<std::string> texts;  // by field; empty for a word
};
// The file of these fields, each encoded by the test's own writer (Le32, ArchiveString).
std::string SettingsFile(const CSettingsFields& f);
// Where each field of SettingsFile(f) ends (one offset per field).
std::vector<size_t> FieldEnds(const CSettingsFields& f);
// The first `count` fields of `from`, the rest as a dialog starts.
CSettingsFields FirstFields(const CSettingsFields& from, size_t count);
// The dialog's members as the fields.
CSettingsFields FieldsOf(const CZiffrantDlg& dlg);
bool operator==(const CSettingsFields& a, const CSettingsFields& b);
void PrintTo(const CSettingsFields& f, std::ostream* os);

// While it lives, the largest single request to operator new is recorded.
class CAllocationWatch {
public:
  CAllocationWatch();
  ~CAllocationWatch();
  size_t Largest() const;
};

// Runs as an unprivileged user (nobody) while it lives, when the test runs as root: root reads
// and writes files whatever their permissions say. Active() tells whether permissions now
// apply; when they cannot (no user switch possible), Reason() says why.
class CUnprivileged {
public:
  CUnprivileged();
  ~CUnprivileged();
  CUnprivileged(const CUnprivileged&) = delete;
  CUnprivileged& operator=(const CUnprivileged&) = delete;
  bool Active() const { return m_bActive; }
  const std::string& Reason() const { return m_strReason; }

private:
  bool m_bSwitched = false;
  bool m_bActive = false;
  std::string m_strReason;
};

// A tmpfs of the given size mounted on a fresh folder while it lives (root only); Mounted()
// false with Reason() when the machine does not allow it.
class CTinyFileSystem {
public:
  CTinyFileSystem(const std::filesystem::path& at, size_t bytes);
  ~CTinyFileSystem();
  CTinyFileSystem(const CTinyFileSystem&) = delete;
  CTinyFileSystem& operator=(const CTinyFileSystem&) = delete;
  bool Mounted() const { return m_bMounted; }
  const std::string& Reason() const { return m_strReason; }
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
  bool m_bMounted = false;
  std::string m_strReason;
};

// The largest file this process may write is limited while it lives (writes beyond it fail
// with EFBIG, which the file layer reports as a full disk); SIGXFSZ is ignored meanwhile.
class CFileSizeLimit {
public:
  explicit CFileSizeLimit(size_t bytes);
  ~CFileSizeLimit();
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
  unsigned long long m_previousSoft;
  void (*m_previousHandler)(int);
};

class ReliabilityTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A main dialog started as the application starts it (LoadSettings included).
  std::unique_ptr<CZiffrantDlg> StartMain();
  // The next file dialog picks this path (relative to the working directory).
  void PickFile(const std::filesystem::path& path) { m_picks.push_back(path); }
  // The message boxes shown so far (taken: the next call sees only newer ones).
  std::vector<CMessageRecorder::Entry> TakeMessages();
  // Expects exactly one message with this UTF-8 text and the stop icon.
  void ExpectStopMessage(const std::string& text);
  // Expects exactly one message with the stop icon whose text names file; returns it.
  std::string ExpectFileErrorNaming(const std::string& file);
  void ExpectNoMessage();
  // The working directory holds exactly these names (no leftover temporary files).
  void ExpectEntries(const std::filesystem::path& dir, std::vector<std::string> names);

  std::filesystem::path Dir() const { return m_dir->Path(); }

  std::unique_ptr<CTempDirectory> m_dir;
  std::unique_ptr<CMessageRecorder> m_messages;
  std::deque<std::filesystem::path> m_picks;

private:
  FileDialogPresenter m_previousPresenter;
};

}  // namespace Reliability
