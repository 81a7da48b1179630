#pragma once
// Jobs run side by side on a few threads while what they make is taken in
// the order they were handed in, on the thread that hands them in: slices
// encoded on both cores and written one after the other, so that a failure
// stops the files at the box that failed, as written in turn.
#include <condition_variable>
#include <cstddef>
#include <list>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kerfa {

class TOrderedWork {
 public:
  // Threads workers; at most Ahead jobs handed in and not yet finished.
  TOrderedWork(int Threads, size_t Ahead);
  // Waits for the jobs running; jobs not started and finishes not taken are
  // dropped.
  ~TOrderedWork();
  TOrderedWork(const TOrderedWork&) = delete;
  TOrderedWork& operator=(const TOrderedWork&) = delete;

  // Hands in Job, run on a worker, and Finish, run on this thread once Job
  // and every earlier job have been finished. Waits while Ahead jobs are
  // in hand, finishing those done meanwhile. A job's exception is thrown
  // here, from this call or a later one, in its turn, in place of its
  // Finish; nothing is finished after it.
  void Add(std::function<void()> Job, std::function<void()> Finish);
  // Finishes every job handed in.
  void Drain();

 private:
  struct TJob {
    std::function<void()> Work;
    std::function<void()> Finish;
    std::exception_ptr Failure;
    bool Started = false;
    bool Done = false;
  };
  void Run();
  // Finishes the first job when it is done, or, with Wait, once it is;
  // false when there was none to finish.
  bool FinishFirst(bool Wait);

  std::mutex FMutex;
  std::condition_variable FChanged;
  // Handed in, not finished, oldest first; a list, so that a running job
  // keeps its place while others come and go.
  std::list<TJob> FJobs;
  size_t FAhead;
  bool FStop = false;
  bool FFailed = false;  // a job's failure was thrown: nothing more is done
  std::vector<std::thread> FWorkers;  // last: they start once the rest is set up
};

// Buffers handed back by the jobs that used them, for the next jobs: a
// slice made in storage already in use costs no fresh pages.
template <class T>
class TSpares {
 public:
  // One handed back before, or a new one.
  T Take() {
    std::lock_guard Lock(FMutex);
    if (FSpare.empty()) return T();
    T Taken = std::move(FSpare.back());
    FSpare.pop_back();
    return Taken;
  }
  void Give(T&& Spare) {
    std::lock_guard Lock(FMutex);
    FSpare.push_back(std::move(Spare));
  }

 private:
  std::mutex FMutex;
  std::vector<T> FSpare;
};

}  // namespace kerfa
