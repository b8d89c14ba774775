#include "platform/core/BackgroundTask.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace {

CTaskQueue g_queue;

}  // namespace

CTaskQueue SetTaskQueue(CTaskQueue queue) { return std::exchange(g_queue, std::move(queue)); }

std::chrono::milliseconds SetTaskGrace(std::chrono::milliseconds grace) {
  return std::exchange(g_queue.grace, grace);
}

// One started job: the job's side (the context, its end) and the owner's side (the handlers,
// whether the finish was delivered). The fields of the owner's side are touched on the UI
// thread only; the job's thread touches the job, the atomics and the end under the mutex.
class CBackgroundTask::CRun : public CTaskContext, public std::enable_shared_from_this<CRun> {
public:
  using Post = std::function<void(std::function<void()>)>;

  CRun(CBackgroundTask* owner, Job job, ProgressHandler onProgress, FinishHandler onFinish, Post post)
      : m_pOwner(owner),
        m_job(std::move(job)),
        m_onProgress(std::move(onProgress)),
        m_onFinish(std::move(onFinish)),
        m_post(std::move(post)) {}

  bool IsCancelled() const override { return m_bCancelled.load(std::memory_order_relaxed); }

  void ReportProgress(int position) override {
    m_nPosition.store(position, std::memory_order_relaxed);
    if (!m_post) {
      DeliverProgress();
      return;
    }
    if (m_bProgressQueued.exchange(true, std::memory_order_acq_rel)) return;
    m_post([self = shared_from_this()] {
      self->m_bProgressQueued.store(false, std::memory_order_release);
      self->DeliverProgress();
    });
  }

  // The job's thread (or the UI thread for a synchronous run).
  void Execute() {
    m_job(*this);
    m_job = nullptr;  // what the job holds goes with the job's thread
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bEnded = true;
    }
    m_ended.notify_all();
  }

  // Waits up to grace (negative: without a bound) for the job's end; true once it ended.
  bool WaitEnded(std::chrono::milliseconds grace) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (grace.count() < 0) {
      m_ended.wait(lock, [this] { return m_bEnded; });
      return true;
    }
    return m_ended.wait_for(lock, grace, [this] { return m_bEnded; });
  }
  bool HasEnded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnded;
  }

  // UI thread.
  void DeliverProgress() {
    if (m_bDelivered || !m_onProgress) return;
    m_onProgress(m_nPosition.load(std::memory_order_relaxed));
  }

  CBackgroundTask* m_pOwner;  // nullptr once the task is gone
  Job m_job;
  ProgressHandler m_onProgress;
  FinishHandler m_onFinish;
  Post m_post;
  std::atomic<bool> m_bCancelled{false};
  std::atomic<bool> m_bProgressQueued{false};
  std::atomic<int> m_nPosition{0};
  bool m_bDelivered = false;

private:
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_bEnded = false;
};

CBackgroundTask::CBackgroundTask(std::string threadName) : m_strThreadName(std::move(threadName)) {
  // The system keeps 15 characters of a thread's name.
  if (m_strThreadName.size() > 15) m_strThreadName.resize(15);
}

CBackgroundTask::~CBackgroundTask() {
  if (m_pRun) {
    m_pRun->m_bCancelled.store(true, std::memory_order_relaxed);
    m_pRun->m_bDelivered = true;
    m_retiring.push_back({std::move(m_pRun), std::move(m_thread)});
  }
  for (CRetiring& retiring : m_retiring) {
    retiring.run->m_pOwner = nullptr;
    if (retiring.thread.joinable()) retiring.thread.join();
  }
}

bool CBackgroundTask::Start(Job job, ProgressHandler onProgress, FinishHandler onFinish) {
  if (m_pRun) return false;
  JoinFinished();
  auto run = std::make_shared<CRun>(this, std::move(job), std::move(onProgress), std::move(onFinish),
                                    g_queue.post);
  m_pRun = run;
  if (run->m_post) {
    try {
      m_thread = std::thread([run, name = m_strThreadName] {
        pthread_setname_np(pthread_self(), name.c_str());
        run->Execute();
        run->m_post([run] {
          if (!run->m_pOwner) return;
          if (run->m_bDelivered)
            run->m_pOwner->JoinFinished();
          else
            run->m_pOwner->Deliver(run, run->IsCancelled());
        });
      });
    } catch (const std::system_error&) {
      // No thread to be had: the job runs here, as without a queue.
      run->m_post = nullptr;
    }
  }
  if (!run->m_post) {
    try {
      run->Execute();
    } catch (...) {
      // A synchronous job's exception reaches the caller, as a plain call's would.
      m_pRun.reset();
      throw;
    }
    Deliver(run, run->IsCancelled());
    return true;
  }
  if (run->WaitEnded(g_queue.grace)) Deliver(run, run->IsCancelled());
  return true;
}

void CBackgroundTask::Cancel() {
  if (!m_pRun) return;
  m_pRun->m_bCancelled.store(true, std::memory_order_relaxed);
  // A synchronous job is on the stack below this call: its finish follows when it returns.
  if (!m_pRun->m_post) return;
  Deliver(m_pRun, true);  // a copy: Deliver lets go of m_pRun
}

void CBackgroundTask::Deliver(std::shared_ptr<CRun> run, bool cancelled) {
  if (run->m_bDelivered) return;
  run->m_bDelivered = true;
  if (run == m_pRun) {
    std::shared_ptr<CRun> current = std::move(m_pRun);
    // A job that has ended has only its last steps to go; a cancelled one may take longer and
    // is joined once it has ended. A run done with forgets its owner: what it posted may
    // still wait in the queue when the task is gone.
    if (m_thread.joinable() && !current->HasEnded()) {
      m_retiring.push_back({current, std::move(m_thread)});
    } else {
      if (m_thread.joinable()) m_thread.join();
      current->m_pOwner = nullptr;
    }
  }
  run->m_onProgress = nullptr;
  FinishHandler finish = std::move(run->m_onFinish);
  run->m_onFinish = nullptr;
  JoinFinished();
  if (finish) finish(cancelled);
}

void CBackgroundTask::JoinFinished() {
  for (auto it = m_retiring.begin(); it != m_retiring.end();) {
    if (it->run->HasEnded()) {
      if (it->thread.joinable()) it->thread.join();
      it->run->m_pOwner = nullptr;
      it = m_retiring.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t CBackgroundTask::RetiringThreads() {
  JoinFinished();
  return m_retiring.size();
}
