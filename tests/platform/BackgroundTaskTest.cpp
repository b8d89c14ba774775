// Background tasks: the synchronous road without a queue, and the threaded road with a queue
// that this test drains on its own thread, standing in for the window's event loop.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/BackgroundTask.h"

namespace {

using namespace std::chrono_literals;

// The UI thread's queue: posted functions wait until the test runs them.
class CTestQueue {
public:
  explicit CTestQueue(std::chrono::milliseconds grace = 0ms) {
    CTaskQueue queue;
    queue.post = [this](std::function<void()> function) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(std::move(function));
      m_posted.notify_all();
    };
    queue.grace = grace;
    m_previous = SetTaskQueue(std::move(queue));
  }
  ~CTestQueue() {
    SetTaskQueue(m_previous);
    Drain();
  }
  CTestQueue(const CTestQueue&) = delete;
  CTestQueue& operator=(const CTestQueue&) = delete;

  std::size_t Pending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
  }
  // Runs what is queued now.
  void Drain() {
    std::deque<std::function<void()>> queued;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      queued.swap(m_queue);
    }
    for (auto& function : queued) function();
  }
  // Runs queued functions, waiting for more, until done() holds; false after 60 s without.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
      std::function<void()> next;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_posted.wait_until(lock, deadline, [this] { return !m_queue.empty(); })) return false;
        next = std::move(m_queue.front());
        m_queue.pop_front();
      }
      next();
    }
    return true;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_queue;
  CTaskQueue m_previous;
};

// A gate a job waits at until the test opens it (or the job is cancelled).
class CGate {
public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_changed.notify_all();
  }
  // Waits until open, or until the context says cancelled (polled, as a calculation does).
  void Wait(CTaskContext& context) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bOpen && !context.IsCancelled()) m_changed.wait_for(lock, 1ms);
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bOpen = false;
};

struct CFinishes {
  std::vector<bool> cancelled;
  std::vector<std::thread::id> threads;
  void operator()(bool wasCancelled) {
    cancelled.push_back(wasCancelled);
    threads.push_back(std::this_thread::get_id());
  }
};

}  // namespace

TEST(BackgroundTask, WithoutAQueueTheJobAndItsHandlersRunInLineInOrder) {
  CBackgroundTask task("test");
  std::vector<int> positions;
  std::thread::id jobThread;
  bool runningInJob = false;
  CFinishes finishes;
  ASSERT_TRUE(task.Start(
      [&](CTaskContext& context) {
        jobThread = std::this_thread::get_id();
        runningInJob = task.IsRunning();
        for (int position : {10, 20, 30}) context.ReportProgress(position);
      },
      [&](int position) { positions.push_back(position); }, [&](bool cancelled) { finishes(cancelled); }));
  EXPECT_EQ(jobThread, std::this_thread::get_id());
  EXPECT_TRUE(runningInJob);
  EXPECT_EQ(positions, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{false});
  EXPECT_FALSE(task.IsRunning());
}

TEST(BackgroundTask, WithoutAQueueAHandlerThatCancelsStopsTheJob) {
  CBackgroundTask task("test");
  int steps = 0;
  CFinishes finishes;
  task.Start(
      [&](CTaskContext& context) {
        for (; steps < 1000 && !context.IsCancelled(); ++steps) context.ReportProgress(steps);
      },
      [&](int position) {
        if (position == 5) task.Cancel();
      },
      [&](bool cancelled) { finishes(cancelled); });
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{true});
  EXPECT_FALSE(task.IsRunning());
}

TEST(BackgroundTask, WithoutAQueueAJobsExceptionReachesTheCallerAndTheTaskIsFree) {
  CBackgroundTask task("test");
  EXPECT_THROW(task.Start([](CTaskContext&) { throw std::runtime_error("job"); }, nullptr, nullptr),
               std::runtime_error);
  EXPECT_FALSE(task.IsRunning());
  bool ran = false;
  EXPECT_TRUE(task.Start([&](CTaskContext&) { ran = true; }, nullptr, nullptr));
  EXPECT_TRUE(ran);
}

TEST(BackgroundTask, TheJobRunsOnANamedThreadAndItsFinishComesThroughTheQueue) {
  CTestQueue queue;
  CBackgroundTask task("calculation-of-a-long-name");
  std::thread::id jobThread;
  char name[32] = {};
  CGate gate;
  CFinishes finishes;
  ASSERT_TRUE(task.Start(
      [&](CTaskContext& context) {
        jobThread = std::this_thread::get_id();
        pthread_getname_np(pthread_self(), name, sizeof name);
        gate.Wait(context);
      },
      nullptr, [&](bool cancelled) { finishes(cancelled); }));
  EXPECT_TRUE(task.IsRunning());
  // A second start while the first job runs is refused.
  bool secondRan = false;
  EXPECT_FALSE(task.Start([&](CTaskContext&) { secondRan = true; }, nullptr, nullptr));
  gate.Open();
  ASSERT_TRUE(queue.RunUntil([&] { return !finishes.cancelled.empty(); }));
  EXPECT_NE(jobThread, std::this_thread::get_id());
  EXPECT_STREQ(name, "calculation-of-");  // the first 15 characters
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{false});
  EXPECT_EQ(finishes.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_FALSE(task.IsRunning());
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(task.RetiringThreads(), 0u);
}

TEST(BackgroundTask, ProgressIsCoalescedToTheNewestPositionAndEndsWithTheFinish) {
  CTestQueue queue;
  CBackgroundTask task("test");
  constexpr int kReports = 200000;
  std::vector<int> delivered;
  std::atomic<std::size_t> mostPending{0};
  bool finished = false;
  task.Start(
      [&](CTaskContext& context) {
        for (int i = 1; i <= kReports; ++i) {
          context.ReportProgress(i);
          const std::size_t pending = queue.Pending();
          if (pending > mostPending.load()) mostPending.store(pending);
        }
      },
      [&](int position) {
        EXPECT_FALSE(finished) << "progress after the finish";
        delivered.push_back(position);
      },
      [&](bool cancelled) {
        EXPECT_FALSE(cancelled);
        finished = true;
      });
  ASSERT_TRUE(queue.RunUntil([&] { return finished; }));
  queue.Drain();
  // Positions arrive in order, each the newest at its delivery; one delivery waits at a time
  // besides the finish, so the queue never grows with the reports.
  EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
  EXPECT_LE(mostPending.load(), 2u);
  if (!delivered.empty()) {
    EXPECT_LE(delivered.back(), kReports);
  }
}

TEST(BackgroundTask, CancelFinishesAtOnceAndTheJobsThreadIsJoinedWhenItEnds) {
  CTestQueue queue;
  CBackgroundTask task("test");
  CGate stopping;  // the job, once cancelled, still takes until the test opens this
  std::atomic<bool> sawCancel{false};
  CFinishes finishes;
  int progressCalls = 0;
  task.Start(
      [&](CTaskContext& context) {
        while (!context.IsCancelled()) {
          context.ReportProgress(1);
          std::this_thread::sleep_for(1ms);
        }
        sawCancel = true;
        struct CNever : CTaskContext {
          bool IsCancelled() const override { return false; }
          void ReportProgress(int) override {}
        } never;
        stopping.Wait(never);
      },
      [&](int) { ++progressCalls; }, [&](bool cancelled) { finishes(cancelled); });
  ASSERT_TRUE(queue.RunUntil([&] { return progressCalls > 0; }));
  task.Cancel();
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{true});
  EXPECT_FALSE(task.IsRunning());
  const int progressBefore = progressCalls;

  // The next job starts at once, beside the one still ending.
  bool secondFinished = false;
  ASSERT_TRUE(task.Start([](CTaskContext&) {}, nullptr, [&](bool cancelled) {
    EXPECT_FALSE(cancelled);
    secondFinished = true;
  }));
  ASSERT_TRUE(queue.RunUntil([&] { return secondFinished; }));
  while (!sawCancel) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(task.RetiringThreads(), 1u);
  stopping.Open();
  ASSERT_TRUE(queue.RunUntil([&] { return task.RetiringThreads() == 0; }));
  queue.Drain();
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{true}) << "the cancelled job finished twice";
  EXPECT_EQ(progressCalls, progressBefore) << "progress after the cancel";
}

TEST(BackgroundTask, AJobThatEndsWithinTheGraceFinishesInsideStart) {
  CTestQueue queue(-1ms);
  CBackgroundTask task("test");
  CFinishes finishes;
  int progressCalls = 0;
  std::thread::id jobThread;
  task.Start(
      [&](CTaskContext& context) {
        jobThread = std::this_thread::get_id();
        context.ReportProgress(50);
      },
      [&](int) { ++progressCalls; }, [&](bool cancelled) { finishes(cancelled); });
  EXPECT_EQ(finishes.cancelled, std::vector<bool>{false});
  EXPECT_FALSE(task.IsRunning());
  EXPECT_NE(jobThread, std::this_thread::get_id());
  // What the job posted meanwhile arrives after its finish and changes nothing.
  queue.Drain();
  EXPECT_EQ(finishes.cancelled.size(), 1u);
  EXPECT_EQ(progressCalls, 0);
}

TEST(BackgroundTask, AFinishHandlerMayStartTheNextJob) {
  CTestQueue queue;
  CBackgroundTask task("test");
  std::vector<int> order;
  std::function<void(int)> startJob = [&](int n) {
    ASSERT_TRUE(task.Start([](CTaskContext&) {}, nullptr, [&, n](bool cancelled) {
      EXPECT_FALSE(cancelled);
      order.push_back(n);
      if (n < 3) startJob(n + 1);
    }));
  };
  startJob(1);
  ASSERT_TRUE(queue.RunUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(BackgroundTask, DestroyingARunningTaskStopsItsJobAndNoHandlerRunsAfterwards) {
  CTestQueue queue;
  std::atomic<bool> jobEnded{false};
  bool handlerRan = false;
  {
    CBackgroundTask task("test");
    task.Start(
        [&](CTaskContext& context) {
          while (!context.IsCancelled()) {
            context.ReportProgress(1);
            std::this_thread::sleep_for(1ms);
          }
          jobEnded = true;
        },
        [&](int) { handlerRan = true; }, [&](bool) { handlerRan = true; });
  }
  // The destructor waited for the job's thread.
  EXPECT_TRUE(jobEnded);
  queue.Drain();
  EXPECT_FALSE(handlerRan);
}

// What a job posted may still wait in the queue when its task is gone: it must not reach the
// task, whichever way the job finished.
TEST(BackgroundTask, WhatAFinishedJobPostedDoesNotReachItsTaskOnceItIsGone) {
  CTestQueue queue(-1ms);
  int finishes = 0;
  {
    CBackgroundTask task("test");
    // Ends within the grace: its own finish and its progress are still queued.
    task.Start([](CTaskContext& context) { context.ReportProgress(1); }, [](int) {}, [&](bool) { ++finishes; });
    EXPECT_EQ(finishes, 1);
  }
  EXPECT_GT(queue.Pending(), 0u);
  queue.Drain();
  EXPECT_EQ(finishes, 1);

  SetTaskGrace(0ms);
  {
    CGate gate;  // outlives the task, whose end waits for the job
    CBackgroundTask task("test");
    task.Start([&](CTaskContext& context) { gate.Wait(context); }, nullptr, [&](bool) { ++finishes; });
    task.Cancel();
    EXPECT_EQ(finishes, 2);
    // The cancelled job ends and posts; its thread is joined when the task goes.
  }
  queue.Drain();
  EXPECT_EQ(finishes, 2);
}
