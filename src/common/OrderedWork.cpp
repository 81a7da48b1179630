/*
 * Workers take the oldest job not yet started, run it outside the lock and mark it done; the
 * handing thread finishes jobs only from the front of the list, so finishes run in handing order.
 * FFailed, set once a job's exception is rethrown, stops further finishing and new jobs.
 */
#include "OrderedWork.h"

#include <algorithm>

namespace kerfa {

TOrderedWork::TOrderedWork(int Threads, size_t Ahead)
    : FAhead(std::max<size_t>(Ahead, 1)) {
  for (int T = 0; T < Threads; ++T) FWorkers.emplace_back([this] { Run(); });
}

TOrderedWork::~TOrderedWork() {
  {
    std::lock_guard Lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  for (std::thread& W : FWorkers) W.join();
}

void TOrderedWork::Run() {
  std::unique_lock Lock(FMutex);
  for (;;) {
    auto Next = FJobs.end();
    // The predicate also picks Next, so the job taken is the one found under the lock; list
    // iterators stay valid while other jobs are pushed or popped.
    FChanged.wait(Lock, [&] {
      if (FStop) return true;
      Next = std::find_if(FJobs.begin(), FJobs.end(),
                          [](const TJob& J) { return !J.Started; });
      return Next != FJobs.end();
    });
    if (FStop) return;
    TJob& Job = *Next;
    Job.Started = true;
    std::function<void()> Work = std::move(Job.Work);
    Lock.unlock();
    std::exception_ptr Failure;
    try {
      Work();
    } catch (...) {
      Failure = std::current_exception();
    }
    // The callable and what it captured are destroyed before the lock is taken again.
    Work = nullptr;
    Lock.lock();
    Job.Failure = Failure;
    Job.Done = true;
    FChanged.notify_all();
  }
}

bool TOrderedWork::FinishFirst(bool Wait) {
  std::function<void()> Finish;
  {
    std::unique_lock Lock(FMutex);
    if (FJobs.empty() || FFailed) return false;
    if (Wait) FChanged.wait(Lock, [&] { return FJobs.front().Done; });
    if (!FJobs.front().Done) return false;
    TJob Job = std::move(FJobs.front());
    FJobs.pop_front();
    FChanged.notify_all();
    if (Job.Failure) {
      // Nothing after a failure is finished: the jobs not started are
      // dropped, those running end unseen.
      FFailed = true;
      FJobs.remove_if([](const TJob& J) { return !J.Started; });
      std::rethrow_exception(Job.Failure);
    }
    Finish = std::move(Job.Finish);
  }
  Finish();
  return true;
}

void TOrderedWork::Add(std::function<void()> Job, std::function<void()> Finish) {
  // With no workers, the job and its finish run at once on this thread.
  if (FWorkers.empty()) {
    Job();
    Finish();
    return;
  }
  while (FinishFirst(false)) {
  }
  {
    std::lock_guard Lock(FMutex);
    if (FFailed) return;
    FJobs.push_back(TJob{std::move(Job), std::move(Finish), nullptr});
  }
  FChanged.notify_all();
  for (;;) {
    {
      std::lock_guard Lock(FMutex);
      // Add returns only with fewer than Ahead jobs in hand: with Ahead 2, adding a second job
      // while the first runs waits for the first and finishes it.
      if (FJobs.size() < FAhead || FFailed) return;
    }
    FinishFirst(true);
  }
}

void TOrderedWork::Drain() {
  while (FinishFirst(true)) {
  }
}

}  // namespace kerfa
