#include "tests/reliability/ReliabilityFixture.h"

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
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
  }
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
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string ArchiveString(const std::string& bytes) {
  const size_t n = bytes.size();
  if (n < 0xFF) return std::string(1, static_cast<char>(n)) + bytes;
  if (n < 0xFFFE) return "\xFF" + Le16(static_cast<unsigned>(n)) + bytes;
  return "\xFF\xFF\xFF" + Le32(static_cast<unsigned>(n)) + bytes;
}

std::string SettingsFile(const CSettingsFields& f) {
  std::string out = Le32(f.visible) + Le32(f.rounding) + ArchiveString(f.input);
  for (unsigned r : f.reserved) out += Le32(r);
  for (const std::string& b : f.buffers) out += ArchiveString(b);
  return out;
}

std::vector<size_t> FieldEnds(const CSettingsFields& f) {
  std::vector<size_t> ends;
  size_t at = 0;
  at += 4;
  ends.push_back(at);
  at += 4;
  ends.push_back(at);
  at += ArchiveString(f.input).size();
  ends.push_back(at);
  for (int i = 0; i < 3; ++i) ends.push_back(at += 4);
  for (const std::string& b : f.buffers) ends.push_back(at += ArchiveString(b).size());
  return ends;
}

CSettingsFields FieldsOf(const CZiffrantDlg& dlg) {
  CSettingsFields f;
  f.visible = dlg.m_nVisibleDigits;
  f.rounding = dlg.m_nRounding;
  f.input = dlg.m_strInput.Str();
  f.reserved[0] = dlg.m_nReserved1;
  f.reserved[1] = dlg.m_nReserved2;
  f.reserved[2] = dlg.m_nReserved3;
  for (int i = 0; i < 3; ++i) f.buffers[i] = dlg.m_strBuffers[i + 1].Str();
  return f;
}

bool operator==(const CSettingsFields& a, const CSettingsFields& b) { return SettingsFile(a) == SettingsFile(b); }

void PrintTo(const CSettingsFields& f, std::ostream* os) {
  *os << "{visible " << f.visible << ", rounding " << f.rounding << ", input of " << f.input.size()
      << " bytes, reserved " << f.reserved[0] << "/" << f.reserved[1] << "/" << f.reserved[2] << ", buffers of "
      << f.buffers[0].size() << "/" << f.buffers[1].size() << "/" << f.buffers[2].size() << " bytes}";
}

CAllocationWatch::CAllocationWatch() {
  g_largest = 0;
  ++g_watchers;
}
CAllocationWatch::~CAllocationWatch() { --g_watchers; }
size_t CAllocationWatch::Largest() const { return g_largest.load(); }

CUnprivileged::CUnprivileged() {
  if (::geteuid() != 0) {
    m_bActive = true;
    return;
  }
  constexpr uid_t kNobody = 65534;
  if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
    m_strReason = std::string("running as root and cannot switch to an unprivileged user: ") + std::strerror(errno);
    ::setegid(0);
    return;
  }
  m_bSwitched = true;
  m_bActive = true;
}

CUnprivileged::~CUnprivileged() {
  if (m_bSwitched) {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
}

CTinyFileSystem::CTinyFileSystem(const std::filesystem::path& at, size_t bytes) : m_path(at) {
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
  if (m_bMounted) ::umount2(m_path.c_str(), MNT_DETACH);
}

CFileSizeLimit::CFileSizeLimit(size_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  m_previousSoft = limit.rlim_cur;
  limit.rlim_cur = bytes;
  m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, m_previousHandler);
}

void ReliabilityTest::SetUp() {
  m_dir = std::make_unique<CTempDirectory>();
  m_messages = std::make_unique<CMessageRecorder>();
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
  m_dir.reset();
}

std::unique_ptr<CZiffrantDlg> ReliabilityTest::StartMain() {
  auto dlg = std::make_unique<CZiffrantDlg>();
  dlg->BeginModal();
  dlg->OnInitDialog();
  return dlg;
}

std::vector<CMessageRecorder::Entry> ReliabilityTest::TakeMessages() {
  std::vector<CMessageRecorder::Entry> taken = m_messages->Entries();
  m_messages->Reset();
  return taken;
}

void ReliabilityTest::ExpectStopMessage(const std::string& text) {
  const auto shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u) << "expected the one message \"" << text << "\"";
  EXPECT_EQ(shown[0].text.ToUtf8(), text);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
}

std::string ReliabilityTest::ExpectFileErrorNaming(const std::string& file) {
  const auto shown = TakeMessages();
  EXPECT_EQ(shown.size(), 1u) << "expected one file error naming " << file;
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
  std::sort(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names) << "in " << dir;
}

}  // namespace Reliability
