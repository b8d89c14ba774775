#pragma once
// CBackgroundTask: one job at a time, run off the window's event loop. The job runs on a thread
// of its own and sees only its CTaskContext: whether it was asked to stop, and where to report
// how far it got. The owner's handlers (progress, finish) run on the UI thread, brought there
// through the queue the widget layer installs (SetTaskQueue); so the window keeps painting and
// taking keys while the job runs.
//
// Without a queue (headless dialogs, their tests) the job runs at once on the calling thread
// and the handlers are called in line: Start returns after the finish handler.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a running job sees. Both calls are cheap and may be made from the job's thread as often
// as it likes.
class CTaskContext {
public:
  virtual ~CTaskContext() = default;
  // True once the owner cancelled the job: the job should return soon; its result is unused.
  virtual bool IsCancelled() const = 0;
  // The job's newest position. The owner's progress handler hears of the newest one only, and
  // at most one delivery waits in the queue at a time, however often the job reports.
  virtual void ReportProgress(int position) = 0;
};

// The UI thread's queue as the widget layer provides it.
struct CTaskQueue {
  // Runs a function later on the UI thread, in its event loop; callable from any thread. Empty:
  // jobs run synchronously.
  std::function<void(std::function<void()>)> post;
  // How long Start waits for the job before it returns to the event loop. A job that ends
  // within it finishes inside Start, as a synchronous one does, so a short job never shows
  // the window's busy state. A negative value waits for the job's end.
  std::chrono::milliseconds grace{0};
};
// Installs the queue; returns the previous one.
CTaskQueue SetTaskQueue(CTaskQueue queue);
// The installed queue's grace changed alone; returns the previous grace.
std::chrono::milliseconds SetTaskGrace(std::chrono::milliseconds grace);

class CBackgroundTask {
public:
  using Job = std::function<void(CTaskContext& context)>;
  using ProgressHandler = std::function<void(int position)>;
  using FinishHandler = std::function<void(bool cancelled)>;

  // threadName: the name of the job's thread as the system shows it (at most 15 characters).
  explicit CBackgroundTask(std::string threadName);
  // Cancels a running job and waits for every thread of this task to end; no handler runs
  // afterwards.
  ~CBackgroundTask();
  CBackgroundTask(const CBackgroundTask&) = delete;
  CBackgroundTask& operator=(const CBackgroundTask&) = delete;

  // Starts the job; false (and nothing started) while another one runs. The finish handler
  // runs exactly once on the UI thread, after the job returned or when it was cancelled;
  // cancelled is true when Cancel came first, and then the job's result must not be used.
  // The job must not throw (std::thread ends the program then), nor touch the owner's state:
  // it works on copies and its own result, which the finish handler takes over.
  // The handlers may start the next job.
  bool Start(Job job, ProgressHandler onProgress, FinishHandler onFinish);
  // From Start until the finish handler has been called.
  bool IsRunning() const { return m_pRun != nullptr; }
  // Stops the running job as far as the owner is concerned: its finish handler runs before
  // Cancel returns (cancelled true), and no progress is delivered afterwards. The job is told to
  // stop; its thread ends on its own and is joined later. Nothing happens when none runs.
  // Without a queue the job runs inside Start, so only its own handlers can cancel it; its
  // finish then follows when it returns.
  void Cancel();
  // Threads of cancelled jobs that have not ended yet.
  std::size_t RetiringThreads();

private:
  class CRun;
  // The run is taken by value: delivering the current run lets go of m_pRun.
  void Deliver(std::shared_ptr<CRun> run, bool cancelled);
  void JoinFinished();

  std::string m_strThreadName;
  std::shared_ptr<CRun> m_pRun;
  std::thread m_thread;
  // Cancelled jobs still running, each with its thread.
  struct CRetiring {
    std::shared_ptr<CRun> run;
    std::thread thread;
  };
  std::vector<CRetiring> m_retiring;
};
