#include "ReadAhead.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "common/ReadProgress.h"

namespace kerfa {
namespace {

struct TAhead {
  std::string FileName;
  TImageFormat Format = TImageFormat::ifBmp;
  TColor Background = clWhite;
  std::thread Thread;
  // The rows the reader has made, for the one waiting to show.
  std::atomic<int64_t> RowsDone{0};
  std::atomic<int64_t> RowsTotal{0};
  std::mutex Lock;
  std::condition_variable Ended;
  bool Done = false;
  std::optional<TDecodedImage> Image;
  std::exception_ptr Failure;

  ~TAhead() {
    if (Thread.joinable()) Thread.join();
  }
};

// The one read ahead; its thread is waited for when the program ends
// without having taken or dropped it.
std::mutex GLock;
std::unique_ptr<TAhead> GAhead;

void Read(TAhead& A) {
  TReadProgressScope Scope([&A](int64_t Done, int64_t Total) {
    A.RowsTotal.store(Total, std::memory_order_relaxed);
    A.RowsDone.store(Done, std::memory_order_relaxed);
  });
  std::optional<TDecodedImage> Image;
  std::exception_ptr Failure;
  try {
    Image = FormatRow(A.Format).Decode(A.FileName, A.Background);
  } catch (...) {
    Failure = std::current_exception();
  }
  std::lock_guard Hold(A.Lock);
  A.Image = std::move(Image);
  A.Failure = Failure;
  A.Done = true;
  A.Ended.notify_all();
}

}  // namespace

void StartReadAhead(const std::string& FileName, TColor Background) {
  // A pipe or a device could not be read again by whoever does not take
  // this read; a missing file is for the window to report.
  struct stat Status {};
  if (::stat(FileName.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
    return;
  const TImageFormat Format = ImageFormatOf(FileName);
  if (Format == TImageFormat::ifMetafile) return;
  std::lock_guard Hold(GLock);
  if (GAhead) return;
  auto A = std::make_unique<TAhead>();
  A->FileName = FileName;
  A->Format = Format;
  A->Background = Background;
  A->Thread = std::thread(Read, std::ref(*A));
  GAhead = std::move(A);
}

std::optional<TDecodedImage> TakeReadAhead(const std::string& FileName,
                                           TImageFormat Format,
                                           TColor Background) {
  std::unique_ptr<TAhead> A;
  {
    std::lock_guard Hold(GLock);
    if (!GAhead || GAhead->FileName != FileName || GAhead->Format != Format ||
        GAhead->Background != Background)
      return std::nullopt;
    A = std::move(GAhead);
  }
  int64_t Reported = 0;
  auto Report = [&] {
    const int64_t Done = A->RowsDone.load(std::memory_order_relaxed);
    if (Done == Reported) return;
    Reported = Done;
    ReportRowsRead(Done, A->RowsTotal.load(std::memory_order_relaxed));
  };
  for (;;) {
    {
      std::unique_lock Hold(A->Lock);
      if (A->Ended.wait_for(Hold, std::chrono::milliseconds(10),
                            [&] { return A->Done; }))
        break;
    }
    Report();
  }
  Report();
  A->Thread.join();
  if (A->Failure) std::rethrow_exception(A->Failure);
  return std::move(A->Image);
}

void DropReadAhead() {
  std::unique_ptr<TAhead> A;
  {
    std::lock_guard Hold(GLock);
    A = std::move(GAhead);
  }
}

}  // namespace kerfa
