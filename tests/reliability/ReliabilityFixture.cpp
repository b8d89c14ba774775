/*
 * Replaces the global allocation functions so that a watch can see the largest request, encodes
 * settings and archive strings with its own writer, and bends the process's user, mounts and file
 * size limit inside scope objects. The settings helpers walk kSettingsFields by index, so words,
 * texts and field ends share one order. SetUp routes message boxes to a recorder and file dialogs
 * to the m_picks queue. Tests queue picks and take messages, and TearDown fails the test for
 * whatever is left in either.
 */
#include "tests/reliability/ReliabilityFixture.h"

#include "ui/SettingsFile.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

namespace {

std::atomic<int> g_watchers{0};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t n) {
  if (g_watchers.load(std::memory_order_relaxed) > 0) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // On failure the exchange reloads seen, so the loop ends once another thread has recorded a
    // value of at least n.
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
  }
  // malloc(0) may return null, which the next line would take for exhausted memory.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

// The test program's allocation functions: the same as the library's, and they record the
// largest request while a CAllocationWatch lives. (valgrind puts its own operator new in
// place but lets these deletes reach free, so its run of this program leaves out the
// mismatched-free report; nothing is recorded there and the watched limits hold trivially.)
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace Reliability {

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Low half first: 0x01020304 becomes 04 03 02 01.
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string ArchiveString(const std::string& bytes) {
  const size_t n = bytes.size();
  if (n < 0xFF) return std::string(1, static_cast<char>(n)) + bytes;
  // 254 bytes get the prefix FE, 255 get FF FF 00. The word FFFE is left out because FF FE FF
  // opens the 16-bit form, so 65534 bytes already take the seven-byte prefix.
  if (n < 0xFFFE) return "\xFF" + Le16(static_cast<unsigned>(n)) + bytes;
  return "\xFF\xFF\xFF" + Le32(static_cast<unsigned>(n)) + bytes;
}

namespace {

size_t FieldIndex(std::string_view member) {
  for (size_t i = 0; i < kSettingsFieldCount; ++i)
    if (member == kSettingsFields[i].name) return i;
  ADD_FAILURE() << "no settings field " << member;
  // No index could be returned that the callers may turn into a reference.
  std::abort();
}

}  // namespace

// Both vectors span the whole table, so one index serves either kind. The dialog is only
// constructed, not started through StartMain, so its values are the defaults.
CSettingsFields::CSettingsFields() : words(kSettingsFieldCount, 0), texts(kSettingsFieldCount) {
  const auto fresh = std::make_unique<CZiffrantDlg>();
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    if (kSettingsFields[i].kind == CSettingsKind::Word)
      words[i] = kSettingsFields[i].word(*fresh);
    else
      texts[i] = kSettingsFields[i].text(*fresh).Str();
  }
}

unsigned& CSettingsFields::Word(std::string_view member) {
  const size_t i = FieldIndex(member);
  // A wrong kind is reported but still yields the unused slot, which SettingsFile ignores.
  EXPECT_EQ(kSettingsFields[i].kind, CSettingsKind::Word) << member;
  return words[i];
}

std::string& CSettingsFields::Text(std::string_view member) {
  const size_t i = FieldIndex(member);
  EXPECT_EQ(kSettingsFields[i].kind, CSettingsKind::Text) << member;
  return texts[i];
}

std::string SettingsFile(const CSettingsFields& f) {
  std::string out;
  for (size_t i = 0; i < kSettingsFieldCount; ++i)
    out += kSettingsFields[i].kind == CSettingsKind::Word ? Le32(f.words[i]) : ArchiveString(f.texts[i]);
  return out;
}

std::vector<size_t> FieldEnds(const CSettingsFields& f) {
  std::vector<size_t> ends;
  size_t at = 0;
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    // Running offsets: two leading words and a 300-byte text end at 4, 8 and 311.
    at += kSettingsFields[i].kind == CSettingsKind::Word ? 4 : ArchiveString(f.texts[i]).size();
    ends.push_back(at);
  }
  return ends;
}

CSettingsFields FirstFields(const CSettingsFields& from, size_t count) {
  CSettingsFields f;
  // A count beyond the table copies all fields; those not reached keep the constructor's defaults.
  for (size_t i = 0; i < count && i < kSettingsFieldCount; ++i) {
    f.words[i] = from.words[i];
    f.texts[i] = from.texts[i];
  }
  return f;
}

CSettingsFields FieldsOf(const CZiffrantDlg& dlg) {
  // The table's accessors only read here.
  CZiffrantDlg& d = const_cast<CZiffrantDlg&>(dlg);
  CSettingsFields f;
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    if (kSettingsFields[i].kind == CSettingsKind::Word)
      f.words[i] = kSettingsFields[i].word(d);
    else
      f.texts[i] = kSettingsFields[i].text(d).Str();
  }
  return f;
}

// Comparing the encoded files leaves out the slot that does not belong to a field's kind.
bool operator==(const CSettingsFields& a, const CSettingsFields& b) { return SettingsFile(a) == SettingsFile(b); }

void PrintTo(const CSettingsFields& f, std::ostream* os) {
  *os << "{";
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    *os << (i ? ", " : "") << kSettingsFields[i].name << " ";
    if (kSettingsFields[i].kind == CSettingsKind::Word)
      *os << f.words[i];
    else if (f.texts[i].size() <= 16)
      *os << '"' << f.texts[i] << '"';
    else
      *os << f.texts[i].size() << " bytes";
  }
  *os << "}";
}

CAllocationWatch::CAllocationWatch() {
  // Cleared before the watcher counts, so earlier requests do not show. The maximum is shared: a
  // watch begun while another lives restarts it for both.
  g_largest = 0;
  ++g_watchers;
}
CAllocationWatch::~CAllocationWatch() { --g_watchers; }
size_t CAllocationWatch::Largest() const { return g_largest.load(); }

CUnprivileged::CUnprivileged() {
  if (::geteuid() != 0) {
    // Without root, permissions apply already, and the destructor has nothing to undo.
    m_bActive = true;
    return;
  }
  constexpr uid_t kNobody = 65534;
  // The group goes first, because after seteuid the process may no longer change it.
  if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
    // errno is read before the setegid below can overwrite it; that call takes back a group switch
    // whose user switch failed.
    m_strReason = std::string("running as root and cannot switch to an unprivileged user: ") + std::strerror(errno);
    ::setegid(0);
    return;
  }
  m_bSwitched = true;
  m_bActive = true;
}

CUnprivileged::~CUnprivileged() {
  if (m_bSwitched) {
    // The reverse order: root must be back before the group can be restored. Going on as the wrong
    // user would distort the tests that follow, hence the abort.
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
}

CTinyFileSystem::CTinyFileSystem(const std::filesystem::path& at, size_t bytes) : m_path(at) {
  // Created before the root check, so the folder exists even when Mounted() is false.
  std::filesystem::create_directories(m_path);
  if (::geteuid() != 0) {
    m_strReason = "mounting a small tmpfs needs root";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_strReason = std::string("this machine does not allow mounting a tmpfs: ") + std::strerror(errno);
    return;
  }
  m_bMounted = true;
}

CTinyFileSystem::~CTinyFileSystem() {
  // A lazy unmount also succeeds while a file in it is still open.
  if (m_bMounted) ::umount2(m_path.c_str(), MNT_DETACH);
}

CFileSizeLimit::CFileSizeLimit(size_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  m_previousSoft = limit.rlim_cur;
  // Only the soft limit drops; the hard one stays, so the destructor can raise it again without
  // privileges.
  limit.rlim_cur = bytes;
  // Ignored before the limit takes effect, as the signal's default action ends the process.
  m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // Restored last, once the lower limit is gone.
  std::signal(SIGXFSZ, m_previousHandler);
}

void ReliabilityTest::SetUp() {
  m_dir = std::make_unique<CTempDirectory>();
  m_messages = std::make_unique<CMessageRecorder>();
  // The presenter captures this, so it must be replaced before the fixture dies; TearDown does
  // that. Picks are used in the order queued, and a dialog with none left fails the test and is
  // cancelled.
  m_previousPresenter = SetFileDialogPresenter([this](CFileDialog& dialog) {
    if (m_picks.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return IDCANCEL;
    }
    dialog.SetPathName(CString(m_picks.front().string()));
    m_picks.pop_front();
    return IDOK;
  });
}

void ReliabilityTest::TearDown() {
  EXPECT_TRUE(m_picks.empty()) << "a file dialog the test expected never came up";
  for (const CMessageRecorder::Entry& e : m_messages->Entries())
    ADD_FAILURE() << "unexpected message box: " << e.text.ToUtf8();
  SetFileDialogPresenter(m_previousPresenter);
  m_messages.reset();
  // Whatever a test left read-only must not stop the folder's removal.
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir(), ec))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // The folder goes last, after its entries have been made writable again.
  m_dir.reset();
}

// Messages from loading are already recorded on return. Destroying the dialog writes the settings
// file, so tests that check the file's bytes clear m_bSettingsLoaded first.
std::unique_ptr<CZiffrantDlg> ReliabilityTest::StartMain() {
  auto dlg = std::make_unique<CZiffrantDlg>();
  dlg->BeginModal();
  dlg->OnInitDialog();
  return dlg;
}

std::vector<CMessageRecorder::Entry> ReliabilityTest::TakeMessages() {
  std::vector<CMessageRecorder::Entry> taken = m_messages->Entries();
  // Emptied after the copy, so TearDown reports only messages that no test took.
  m_messages->Reset();
  return taken;
}

void ReliabilityTest::ExpectStopMessage(const std::string& text) {
  const auto shown = TakeMessages();
  // Leaves this function before shown[0] is touched; the calling test goes on.
  ASSERT_EQ(shown.size(), 1u) << "expected the one message \"" << text << "\"";
  EXPECT_EQ(shown[0].text.ToUtf8(), text);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
}

std::string ReliabilityTest::ExpectFileErrorNaming(const std::string& file) {
  const auto shown = TakeMessages();
  EXPECT_EQ(shown.size(), 1u) << "expected one file error naming " << file;
  // ASSERT cannot be used in a function returning a value, so the empty case leaves by hand.
  if (shown.empty()) return std::string();
  EXPECT_NE(shown[0].text.Str().find(file), std::string::npos) << shown[0].text.ToUtf8();
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
  return shown[0].text.ToUtf8();
}

void ReliabilityTest::ExpectNoMessage() {
  for (const CMessageRecorder::Entry& e : TakeMessages()) ADD_FAILURE() << "unexpected message box: " << e.text.ToUtf8();
}

void ReliabilityTest::ExpectEntries(const std::filesystem::path& dir, std::vector<std::string> names) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) found.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so both lists are sorted; subfolders are listed but not
  // entered.
  std::sort(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names) << "in " << dir;
}

}  // namespace Reliability
