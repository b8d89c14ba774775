#pragma once
// CCalculationRunner: the window's calculations, off its event loop. A calculation runs on a
// thread of its own ("calculation") on its own copy of the text and the settings; its progress
// and its outcome come back to the UI thread, so the window keeps painting and taking keys
// while it runs. Cancel stops it at once as far as the window is concerned: the outcome handler
// gets a cancelled outcome, and the thread, told to stop, ends at its next check.
//
// Where the platform installs no task queue (headless dialogs and their tests) the calculation
// runs inside Start and its handlers are called in line, as a plain call would.

#include <functional>
#include <memory>
#include <string>

#include "calc/Calculate.h"
#include "platform/core/BackgroundTask.h"

class CCalculationRunner {
public:
  // The progress bar's newest position (0..100).
  using ProgressHandler = std::function<void(int position)>;
  // What the calculation gave; kCancelled (no message) for one that was stopped.
  using OutcomeHandler = std::function<void(const CCalcOutcome& outcome)>;

  CCalculationRunner();

  // Starts calculating text; false (nothing started) while a calculation runs. The outcome
  // handler runs exactly once.
  bool Start(std::string text, const CCalcSettings& settings, ProgressHandler onProgress,
             OutcomeHandler onOutcome);
  bool IsRunning() const { return m_task.IsRunning(); }
  // Stops the running calculation: its outcome handler (kCancelled) has run when this returns.
  void Cancel() { m_task.Cancel(); }

private:
  // Kept from one calculation to the next for its memory.
  std::shared_ptr<CCalcWorkspace> m_pWorkspace;
  CBackgroundTask m_task;
};
