// Saves that meet other processes: two windows closing in one folder at the same time, and a
// save killed with SIGKILL at a random moment. After every round the settings file and the
// kept history are each one complete file (the later save's, where the order is known), and
// no temporary file stays behind once a save has finished.
//
// Rounds and seed: ZIFFRANT_CONCURRENT_ROUNDS (default 60), ZIFFRANT_KILL_ROUNDS (default 30),
// ZIFFRANT_KILL_SEED (default 20261219); longer local runs, for example:
//   ZIFFRANT_CONCURRENT_ROUNDS=2000 ZIFFRANT_KILL_ROUNDS=500 test_reliability --gtest_filter='Concurrent*:Killed*'
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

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
  std::string history;
  std::string settingsBytes;
  std::string historyBytes;
};

CContents MakeContents(unsigned visible, const std::string& input, const std::string& buffer, const std::string& history) {
  CContents c;
  c.fields.Word("m_nVisibleDigits") = visible;
  c.fields.Text("m_strInput") = input;
  c.fields.Text("m_strBuffers[2]") = buffer;
  c.history = history;
  c.settingsBytes = SettingsFile(c.fields);
  c.historyBytes = ArchiveString(history);
  return c;
}

// Puts the contents into a started dialog as the user would leave them.
void Fill(CZiffrantDlg& dlg, const CContents& c) {
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    if (kSettingsFields[i].kind == CSettingsKind::Word)
      kSettingsFields[i].word(dlg) = c.fields.words[i];
    else
      kSettingsFields[i].text(dlg) = CString(c.fields.texts[i]);
  }
  dlg.m_ctlInput.SetWindowText(CString(c.fields.Text("m_strInput")));
  dlg.m_strHistory = CString(c.history);
}

// A child process that, for every byte the parent sends, starts a window in the working
// folder, checks that it read one of the two contents completely and without a message,
// fills in its own contents and closes the window with Esc. It answers '+' (or '-' when the
// reading was wrong) and ends when its pipe closes.
class CClosingChild {
public:
  // A later child inherits the pipe ends of the earlier ones, so children end in the reverse
  // order of their making (as locals of one scope do).
  CClosingChild(const CContents& own, const CContents& other, std::function<std::unique_ptr<CZiffrantDlg>()> start,
                std::function<bool()> messagesShown) {
    int toChild[2];
    int toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      InChild([&] { Serve(toChild[0], toParent[1], own, other, start, messagesShown); });
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    m_toChild = toChild[1];
    m_fromChild = toParent[0];
  }

  static void Serve(int in, int out, const CContents& own, const CContents& other,
                    const std::function<std::unique_ptr<CZiffrantDlg>()>& start, const std::function<bool()>& messagesShown) {
      char go = 0;
      while (::read(in, &go, 1) == 1) {
        char answer = '+';
        {
          auto dlg = start();
          const CSettingsFields read = FieldsOf(*dlg);
          const std::string history = dlg->m_strHistory.Str();
          const bool fresh = read == CSettingsFields() && history.empty();
          const bool whole = (read == own.fields && history == own.history) || (read == other.fields && history == other.history) ||
                             (read == own.fields && history == other.history) || (read == other.fields && history == own.history);
          if (!fresh && !whole) answer = '-';
          Fill(*dlg, own);
          dlg->OnCommand(IDCANCEL);
        }
        if (messagesShown()) answer = '-';
        if (::write(out, &answer, 1) != 1) break;
      }
  }
  ~CClosingChild() {
    ::close(m_toChild);
    ::close(m_fromChild);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  void Go() const {
    const char go = 1;
    if (::write(m_toChild, &go, 1) != 1) ADD_FAILURE() << "the child is gone";
  }
  // '+' when the round went right in the child.
  char Answer() const {
    char answer = 0;
    return ::read(m_fromChild, &answer, 1) == 1 ? answer : '?';
  }

private:
  pid_t m_pid = -1;
  int m_toChild = -1;
  int m_fromChild = -1;
};

class ConcurrentClosing : public ReliabilityTest {};

TEST_F(ConcurrentClosing, TwoWindowsClosingTogetherLeaveOneCompleteFile) {
  const unsigned rounds = EnvNumber("ZIFFRANT_CONCURRENT_ROUNDS", 60);
  // Contents of different lengths, so that any mix of the two shows.
  const CContents a = MakeContents(40, std::string(200 * 1000, '1'), "first", std::string(150 * 1000, 'a'));
  const CContents b = MakeContents(700, "2*3", std::string(300, '9'), "2*3 =\r\n6\r\n\r\n");
  auto start = [this] { return StartMain(); };
  auto shown = [this] { return m_messages->Total() != 0; };
  const CClosingChild childA(a, b, start, shown);
  const CClosingChild childB(b, a, start, shown);

  unsigned failures = 0;
  for (unsigned round = 0; round < rounds && failures == 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every fourth round one after the other, so that the later save is known.
    const bool ordered = round % 4 == 3;
    if (ordered) {
      childA.Go();
      EXPECT_EQ(childA.Answer(), '+');
      childB.Go();
      EXPECT_EQ(childB.Answer(), '+');
    } else {
      childA.Go();
      childB.Go();
      EXPECT_EQ(childA.Answer(), '+') << "the first window read a broken file or showed a message";
      EXPECT_EQ(childB.Answer(), '+') << "the second window read a broken file or showed a message";
    }
    const std::string settings = ReadBytes("config.ini");
    const std::string history = ReadBytes("history.txt");
    if (ordered) {
      EXPECT_TRUE(settings == b.settingsBytes) << "the later save's settings are not the ones kept";
      EXPECT_TRUE(history == b.historyBytes) << "the later save's history is not the one kept";
    } else {
      EXPECT_TRUE(settings == a.settingsBytes || settings == b.settingsBytes) << "config.ini is a mix of " << settings.size() << " bytes";
      EXPECT_TRUE(history == a.historyBytes || history == b.historyBytes) << "history.txt is a mix of " << history.size() << " bytes";
    }
    EXPECT_EQ(TemporaryFiles(Dir()), 0) << "a temporary file was left behind";
    if (HasFailure()) ++failures;
  }
  std::printf("[ concurrent closing ] %u rounds of two processes, %u failures\n", rounds, failures);
  ExpectEntries(Dir(), {"config.ini", "history.txt"});
}

class KilledSave : public ReliabilityTest {};

TEST_F(KilledSave, FileIsOldOrNewAfterEveryKill) {
  const unsigned rounds = EnvNumber("ZIFFRANT_KILL_ROUNDS", 30);
  const unsigned seed = EnvNumber("ZIFFRANT_KILL_SEED", 20261219);
  std::printf("[ killed save ] seed %u (ZIFFRANT_KILL_SEED changes it)\n", seed);
  std::mt19937 random(seed);
  constexpr size_t kInput = 10u * 1000 * 1000;
  const CContents older = MakeContents(100, std::string(kInput, '3'), "old", "");
  const CContents newer = MakeContents(200, std::string(kInput, '4'), "new", "");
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
    dlg->OnCommand(IDCANCEL);
  }
  ExpectNoMessage();
  EXPECT_EQ(TemporaryFiles(Dir()), 0);
  std::printf("[ killed save ] %u kills, %u of them during a write (a temporary file left), %u failures\n", rounds, leftovers,
              failures);
}

}  // namespace
}  // namespace Reliability
