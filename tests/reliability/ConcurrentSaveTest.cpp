// Saves that meet other processes: two and three windows of one folder, each in a process of
// its own, calculating and closing in every order and all at once, and a save killed with
// SIGKILL at a random moment. Every window reads complete files; the kept history is the
// merge of every window's entries; config.ini is one window's complete file (the one that
// changed it last, where the order is known); no temporary file stays behind once a save has
// finished.
//
// Rounds and seed: ZIFFRANT_CONCURRENT_ROUNDS (default 60), ZIFFRANT_KILL_ROUNDS (default 30),
// ZIFFRANT_KILL_SEED (default 20261219); longer local runs, best beside a parallel build:
//   ZIFFRANT_CONCURRENT_ROUNDS=2000 ZIFFRANT_KILL_ROUNDS=500 test_reliability --gtest_filter='Concurrent*:Killed*'
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/CString.h"
#include "res/resource.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "ui/SettingsFile.h"

namespace Reliability {
namespace {

namespace fs = std::filesystem;

unsigned EnvNumber(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// Runs body as the whole life of a forked child: whatever happens, the child never returns
// into the test program (where it would go on running the parent's tests).
[[noreturn]] void InChild(const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child: %s\n", e.what());
    code = 4;
  } catch (...) {
    code = 4;
  }
  ::_exit(code);
}

// The temporary files of replacements in dir.
int TemporaryFiles(const fs::path& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) ++count;
  }
  return count;
}

// What one window puts into the user's files: its settings and its history.
struct CContents {
  CSettingsFields fields;
  std::string settingsBytes;
};

CContents MakeContents(unsigned visible, const std::string& input, const std::string& buffer) {
  CContents c;
  c.fields.Word("m_nVisibleDigits") = visible;
  c.fields.Text("m_strInput") = input;
  c.fields.Text("m_strBuffers[2]") = buffer;
  c.settingsBytes = SettingsFile(c.fields);
  return c;
}

// Puts the settings into a started dialog as the user would leave them.
void Fill(CZiffrantDlg& dlg, const CContents& c) {
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    if (kSettingsFields[i].kind == CSettingsKind::Word)
      kSettingsFields[i].word(dlg) = c.fields.words[i];
    else
      kSettingsFields[i].text(dlg) = CString(c.fields.texts[i]);
  }
  dlg.m_ctlInput.SetWindowText(CString(c.fields.Text("m_strInput")));
}

// Windows of one folder, each in a process of its own, played step by step: every window of a
// scenario starts, calculates one expression of its own (so it adds one history entry and
// changes the input), may type more, and closes with Esc. Window w's expression in scenario s
// is "K+0" with K = 1000000 * (w + 1) + s; its precision is 20 + w visible digits.
namespace Windows {

std::string Number(unsigned window, unsigned scenario) { return std::to_string(1000000u * (window + 1) + scenario); }
std::string Entry(unsigned window, unsigned scenario) {
  const std::string k = Number(window, scenario);
  return k + "+0 =\r\n" + k + "\r\n\r\n";
}
constexpr const char* kTyped = "+1";
// What config.ini holds for window w after its calculation (typed: after its typing too).
CSettingsFields Settings(unsigned window, unsigned scenario, bool typed) {
  CSettingsFields f;
  f.Word("m_nVisibleDigits") = 20 + window;
  f.Text("m_strInput") = Number(window, scenario) + (typed ? kTyped : "");
  return f;
}
// What the folder holds when a scenario starts.
CSettingsFields InitialSettings() {
  CSettingsFields f;
  f.Word("m_nVisibleDigits") = 300;
  f.Text("m_strInput") = "7*6";
  return f;
}
const std::string kInitialHistory = kHistoryBefore;

// Whether history is the initial history followed by entries of the scenario's windows, each
// at most once (any order): what any window may read at its start.
bool IsMergedHistory(const std::string& history, unsigned windows, unsigned scenario) {
  if (history.compare(0, kInitialHistory.size(), kInitialHistory) != 0) return false;
  size_t at = kInitialHistory.size();
  std::vector<bool> seen(windows, false);
  while (at < history.size()) {
    bool found = false;
    for (unsigned w = 0; w < windows && !found; ++w) {
      const std::string entry = Entry(w, scenario);
      if (!seen[w] && history.compare(at, entry.size(), entry) == 0) {
        seen[w] = found = true;
        at += entry.size();
      }
    }
    if (!found) return false;
  }
  return true;
}

// Whether the settings are complete ones of this scenario: the initial ones or any window's.
bool IsKnownSettings(const CSettingsFields& read, unsigned windows, unsigned scenario) {
  if (read == InitialSettings()) return true;
  for (unsigned w = 0; w < windows; ++w)
    if (read == Settings(w, scenario, false) || read == Settings(w, scenario, true)) return true;
  return false;
}

enum Step : char { kStart = 'S', kCalculate = 'C', kType = 'T', kClose = 'X' };

}  // namespace Windows

// A child process that plays one window. For each step byte the parent sends, it does the
// step and answers '+', or '-' with the reason on stderr when the window read a broken file
// or showed a message. It ends when its pipe closes.
class CWindowChild {
public:
  CWindowChild(unsigned window, unsigned windows, std::function<std::unique_ptr<CZiffrantDlg>()> start,
               std::function<int()> messagesShown)
      : m_nWindow(window) {
    int toChild[2];
    int toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      InChild([&] { Serve(toChild[0], toParent[1], window, windows, start, messagesShown); });
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    m_toChild = toChild[1];
    m_fromChild = toParent[0];
  }
  // A later child inherits the pipe ends of the earlier ones, so children end in the reverse
  // order of their making (as elements of a vector filled in order and cleared from the back).
  ~CWindowChild() {
    ::close(m_toChild);
    ::close(m_fromChild);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  CWindowChild(const CWindowChild&) = delete;
  CWindowChild& operator=(const CWindowChild&) = delete;

  void Send(Windows::Step step) const {
    const char byte = step;
    if (::write(m_toChild, &byte, 1) != 1) ADD_FAILURE() << "window " << m_nWindow << " is gone";
  }
  // '+' when the step went right in the child.
  char Answer() const {
    char answer = 0;
    return ::read(m_fromChild, &answer, 1) == 1 ? answer : '?';
  }
  char Do(Windows::Step step) const {
    Send(step);
    return Answer();
  }

private:
  static void Serve(int in, int out, unsigned window, unsigned windows,
                    const std::function<std::unique_ptr<CZiffrantDlg>()>& start, const std::function<int()>& messagesShown) {
    using namespace Windows;
    std::unique_ptr<CZiffrantDlg> dlg;
    unsigned scenario = 0;
    char step = 0;
    while (::read(in, &step, 1) == 1) {
      const int messagesBefore = messagesShown();
      bool right = true;
      if (step == kStart) {
        ++scenario;
        dlg = start();
        const CSettingsFields read = FieldsOf(*dlg);
        const std::string history = dlg->m_strHistory.Str();
        if (!IsKnownSettings(read, windows, scenario)) {
          std::fprintf(stderr, "window %u read settings of no window: visible %u, input \"%s\"\n", window,
                       read.Word("m_nVisibleDigits"), read.Text("m_strInput").c_str());
          right = false;
        }
        if (!IsMergedHistory(history, windows, scenario)) {
          std::fprintf(stderr, "window %u read a history that is no merge: %zu bytes\n", window, history.size());
          right = false;
        }
        dlg->m_nVisibleDigits = 20 + window;
      } else if (step == kCalculate) {
        dlg->m_ctlInput.SetWindowText(CString(Number(window, scenario) + "+0"));
        dlg->OnCommand(IDC_CALCULATE);
      } else if (step == kType) {
        dlg->m_ctlInput.SetWindowText(CString(Number(window, scenario) + kTyped));
      } else if (step == kClose) {
        dlg->OnCommand(IDCANCEL);
        dlg.reset();
      }
      if (messagesShown() != messagesBefore) {
        std::fprintf(stderr, "window %u showed a message at step %c\n", window, step);
        right = false;
      }
      const char answer = right ? '+' : '-';
      if (::write(out, &answer, 1) != 1) break;
    }
  }

  unsigned m_nWindow;
  pid_t m_pid = -1;
  int m_toChild = -1;
  int m_fromChild = -1;
};

class ConcurrentWindows : public ReliabilityTest {
public:
  std::filesystem::path Folder() const { return Dir(); }

protected:
  void MakeWindows(unsigned count) {
    auto start = [this] { return StartMain(); };
    auto shown = [this] { return m_messages->Total(); };
    for (unsigned w = 0; w < count; ++w) m_windows.push_back(std::make_unique<CWindowChild>(w, count, start, shown));
  }
  void TearDown() override {
    while (!m_windows.empty()) m_windows.pop_back();
    ReliabilityTest::TearDown();
  }
  void ResetFolder() {
    WriteBytes("config.ini", SettingsFile(Windows::InitialSettings()));
    WriteBytes("history.txt", ArchiveString(Windows::kInitialHistory));
  }
  std::vector<std::unique_ptr<CWindowChild>> m_windows;
};

// Every order of the windows' calculations and closings (each window starts first, calculates
// before it closes), one window after the other: history.txt ends as the initial history with
// each entry once, in the order of the calculations; config.ini holds the settings of the
// window that changed them last (its calculation, or its typing once it closes); a window
// whose input did not change since its calculation writes nothing when it closes.
void PlayEveryOrder(ConcurrentWindows& test, const std::vector<std::unique_ptr<CWindowChild>>& windows,
                    const std::function<void()>& resetFolder, unsigned& scenario) {
  using namespace Windows;
  const unsigned count = static_cast<unsigned>(windows.size());
  // The events: window w's calculation is 2w, its closing 2w + 1.
  std::vector<unsigned> order;
  for (unsigned e = 0; e < 2 * count; ++e) order.push_back(e);
  do {
    bool valid = true;
    for (unsigned w = 0; w < count; ++w)
      if (std::find(order.begin(), order.end(), 2 * w) > std::find(order.begin(), order.end(), 2 * w + 1)) valid = false;
    if (!valid) continue;
    for (const bool typing : {false, true}) {
      ++scenario;
      std::string described;
      for (const unsigned e : order) described += (e % 2 ? "X" : "C") + std::to_string(e / 2) + " ";
      SCOPED_TRACE("order " + described + (typing ? "(the last window types before closing)" : ""));
      resetFolder();
      for (const auto& window : windows) EXPECT_EQ(window->Do(kStart), '+');
      std::string history = kInitialHistory;
      CSettingsFields settings = InitialSettings();
      for (const unsigned e : order) {
        const unsigned w = e / 2;
        if (e % 2 == 0) {
          EXPECT_EQ(windows[w]->Do(kCalculate), '+');
          history += Entry(w, scenario);
          settings = Settings(w, scenario, false);
        } else {
          const bool types = typing && w == count - 1;
          if (types) {
            EXPECT_EQ(windows[w]->Do(kType), '+');
            settings = Settings(w, scenario, true);
          }
          EXPECT_EQ(windows[w]->Do(kClose), '+');
        }
        EXPECT_EQ(ReadBytes("history.txt"), ArchiveString(history)) << "after " << (e % 2 ? "closing" : "calculating") << " " << w;
        EXPECT_EQ(ReadBytes("config.ini"), SettingsFile(settings)) << "after " << (e % 2 ? "closing" : "calculating") << " " << w;
      }
      EXPECT_EQ(TemporaryFiles(test.Folder()), 0) << "a temporary file was left behind";
      if (test.HasFailure()) return;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ConcurrentWindows, TwoWindowsInEveryOrderOfCalculatingAndClosing) {
  MakeWindows(2);
  unsigned scenario = 0;
  PlayEveryOrder(*this, m_windows, [this] { ResetFolder(); }, scenario);
  std::printf("[ concurrent windows ] %u scenarios of two windows\n", scenario);
}

TEST_F(ConcurrentWindows, ThreeWindowsInEveryOrderOfCalculatingAndClosing) {
  MakeWindows(3);
  unsigned scenario = 0;
  PlayEveryOrder(*this, m_windows, [this] { ResetFolder(); }, scenario);
  std::printf("[ concurrent windows ] %u scenarios of three windows\n", scenario);
}

// The windows start, calculate and close at the same time, round after round, so that their
// reads, additions and replacements meet at every moment the machine's load makes. A window
// waits for nothing but the file layer's own lock; every read is of complete files, the
// history holds every window's entry once, config.ini is one window's complete file.
void PlayTogether(ConcurrentWindows& test, const std::vector<std::unique_ptr<CWindowChild>>& windows,
                  const std::function<void()>& resetFolder, unsigned rounds) {
  using namespace Windows;
  const unsigned count = static_cast<unsigned>(windows.size());
  for (unsigned round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    resetFolder();
    for (const Step step : {kStart, kCalculate, kClose}) {
      for (const auto& window : windows) window->Send(step);
      for (unsigned w = 0; w < count; ++w)
        EXPECT_EQ(windows[w]->Answer(), '+') << "window " << w << " read a broken file or showed a message at step "
                                             << static_cast<char>(step);
    }
    const std::string history = ReadBytes("history.txt");
    std::string text;
    if (history.size() > 3) text = history.substr(history[0] == '\xFF' ? 3 : 1);
    EXPECT_TRUE(history == ArchiveString(text) && IsMergedHistory(text, count, round) &&
                text.size() == kInitialHistory.size() + count * Entry(0, round).size())
        << "history.txt is not the merge of every window's entry: " << history.size() << " bytes";
    bool known = false;
    for (unsigned w = 0; w < count; ++w) known = known || ReadBytes("config.ini") == SettingsFile(Settings(w, round, false));
    EXPECT_TRUE(known) << "config.ini is not one window's complete file";
    EXPECT_EQ(TemporaryFiles(test.Folder()), 0) << "a temporary file was left behind";
    if (test.HasFailure()) return;
  }
}

TEST_F(ConcurrentWindows, TwoWindowsCalculatingAndClosingTogether) {
  const unsigned rounds = EnvNumber("ZIFFRANT_CONCURRENT_ROUNDS", 60);
  MakeWindows(2);
  PlayTogether(*this, m_windows, [this] { ResetFolder(); }, rounds);
  std::printf("[ concurrent windows ] %u rounds of two windows together\n", rounds);
}

TEST_F(ConcurrentWindows, ThreeWindowsCalculatingAndClosingTogether) {
  const unsigned rounds = EnvNumber("ZIFFRANT_CONCURRENT_ROUNDS", 60);
  MakeWindows(3);
  PlayTogether(*this, m_windows, [this] { ResetFolder(); }, rounds);
  std::printf("[ concurrent windows ] %u rounds of three windows together\n", rounds);
}

class KilledSave : public ReliabilityTest {};

TEST_F(KilledSave, FileIsOldOrNewAfterEveryKill) {
  const unsigned rounds = EnvNumber("ZIFFRANT_KILL_ROUNDS", 30);
  const unsigned seed = EnvNumber("ZIFFRANT_KILL_SEED", 20261219);
  std::printf("[ killed save ] seed %u (ZIFFRANT_KILL_SEED changes it)\n", seed);
  std::mt19937 random(seed);
  constexpr size_t kInput = 10u * 1000 * 1000;
  const CContents older = MakeContents(100, std::string(kInput, '3'), "old");
  const CContents newer = MakeContents(200, std::string(kInput, '4'), "new");
  WriteBytes("config.ini", older.settingsBytes);

  unsigned failures = 0;
  unsigned leftovers = 0;
  for (unsigned round = 0; round < rounds && failures == 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Saves the two contents in turn until it is killed.
      InChild([&] {
        auto dlg = StartMain();
        for (bool useNewer = true;; useNewer = !useNewer) {
          Fill(*dlg, useNewer ? newer : older);
          dlg->SaveSettings();
          if (m_messages->Total() != 0) ::_exit(3);
        }
      });
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child ended by itself: " << status;
    const std::string settings = ReadBytes("config.ini");
    EXPECT_TRUE(settings == older.settingsBytes || settings == newer.settingsBytes)
        << "config.ini is neither the old nor the new file: " << settings.size() << " bytes";
    const int temporaries = TemporaryFiles(Dir());
    EXPECT_LE(temporaries, 1) << "the killed saves' temporary files pile up";
    if (temporaries > 0) ++leftovers;
    if (HasFailure()) ++failures;
  }
  // The next save removes what the last kill left.
  {
    auto dlg = StartMain();
    dlg->m_ctlInput.SetWindowText(CString("1+1"));
    dlg->OnCommand(IDCANCEL);
  }
  ExpectNoMessage();
  EXPECT_EQ(TemporaryFiles(Dir()), 0);
  std::printf("[ killed save ] %u kills, %u of them during a write (a temporary file left), %u failures\n", rounds, leftovers,
              failures);
}

}  // namespace
}  // namespace Reliability
