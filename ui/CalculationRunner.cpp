#include "ui/CalculationRunner.h"

#include <memory>
#include <utility>

namespace {

// The calculation's observer on its own thread: positions go to the task's context, and the
// context's stop request ends the calculation.
class CTaskObserver : public CCalcObserver {
public:
  explicit CTaskObserver(CTaskContext& context) : m_context(context) {}
  void OnProgress(int position) override { m_context.ReportProgress(position); }
  bool IsCancelled() const override { return m_context.IsCancelled(); }

private:
  CTaskContext& m_context;
};

}  // namespace

CCalculationRunner::CCalculationRunner() : m_pWorkspace(std::make_shared<CCalcWorkspace>()), m_task("calculation") {}

bool CCalculationRunner::Start(std::string text, const CCalcSettings& settings, ProgressHandler onProgress,
                               OutcomeHandler onOutcome) {
  if (m_task.IsRunning()) return false;
  // The job fills the outcome on its thread; the finish reads it on the UI thread after the
  // job has ended (or not at all, when cancelled).
  // The workspace goes with the job: a cancelled job that still runs keeps it alive, and the
  // next calculation, finding it in use, works without it.
  auto outcome = std::make_shared<CCalcOutcome>();
  auto job = [text = std::move(text), settings, outcome, workspace = m_pWorkspace](CTaskContext& context) {
    CTaskObserver observer(context);
    Calculate(text, settings, &observer, *workspace, *outcome);
  };
  auto finish = [outcome, onOutcome = std::move(onOutcome)](bool cancelled) {
    if (cancelled) {
      CCalcOutcome stopped;
      stopped.m_failure = CCalcFailure::kCancelled;
      onOutcome(stopped);
    } else {
      onOutcome(*outcome);
    }
  };
  return m_task.Start(std::move(job), std::move(onProgress), std::move(finish));
}
