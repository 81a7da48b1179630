#include "cli/BandCut.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "codecs/ImageFormat.h"
#include "codecs/ImageHolder.h"

namespace kerfa {

namespace {

// Rows asked of the reader at once.
constexpr int32_t kRowsPerRead = 16;

// The most a reader on a thread of its own reads ahead of the band whose
// boxes are being written, in bytes of rows.
constexpr int64_t kReadAheadBytes = int64_t(32) << 20;

// The rows held, in a ring: picture row Y lives in slot Y mod the ring's
// capacity. Rows [Keep, Read) are in; a row may be read into its slot once
// every row that shared it lies below Keep, that is while it lies below
// Keep + capacity.
class TRowRing {
 public:
  TRowRing(int32_t Width, int32_t Capacity, int32_t Last)
      : FRowBytes(size_t(Width) * 3),
        FCapacity(Capacity),
        FLast(Last),
        FStore(std::make_unique_for_overwrite<uint8_t[]>(FRowBytes *
                                                         size_t(Capacity))) {}

  uint8_t* Row(int32_t Y) const {
    return FStore.get() + size_t(Y % FCapacity) * FRowBytes;
  }
  size_t RowBytes() const { return FRowBytes; }
  int32_t Last() const { return FLast; }

  // How many rows from Next on may be read now, Keep being the first row
  // still wanted; at most one read's worth.
  int32_t Readable(int32_t Next, int32_t Keep) const {
    return std::max(
        0, std::min({kRowsPerRead, FLast - Next, Keep + FCapacity - Next}));
  }

  // Reads Count rows from Next on into their slots.
  void ReadInto(const TRowReader& Read, int32_t Next, int32_t Count) const {
    uint8_t* Rows[kRowsPerRead];
    for (int32_t I = 0; I < Count; ++I) Rows[I] = Row(Next + I);
    Read(Rows, Count);
  }

  void CopyOut(const TRect& Box, Bitmap& Slice) const {
    Slice.SetSizeForOverwrite(Box.Width(), Box.Height());
    for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y)
      std::memcpy(Slice.ScanLine(Y - Box.Top), Row(Y) + size_t(Box.Left) * 3,
                  size_t(Box.Width()) * 3);
  }

 private:
  size_t FRowBytes;
  int32_t FCapacity;
  int32_t FLast;
  std::unique_ptr<uint8_t[]> FStore;
};

// For each box, the first row that it or a later box needs.
std::vector<int32_t> FirstRowsKept(const std::vector<TRect>& Boxes) {
  std::vector<int32_t> Keep(Boxes.size());
  int32_t Min = INT32_MAX;
  for (size_t I = Boxes.size(); I-- > 0;) {
    Min = std::min(Min, Boxes[I].Top);
    Keep[I] = Min;
  }
  return Keep;
}

int32_t LastRowNeeded(const std::vector<TRect>& Boxes) {
  int32_t Last = 0;
  for (const TRect& B : Boxes) Last = std::max(Last, B.Bottom);
  return Last;
}

void CutOnOneThread(const TRowRing& Ring, const TRowReader& Read,
                    const std::vector<TRect>& Boxes,
                    const std::vector<int32_t>& Keep, const TSliceSink& Write) {
  Bitmap Slice;
  int32_t Next = 0;
  for (size_t I = 0; I < Boxes.size(); ++I) {
    while (Next < Boxes[I].Bottom) {
      const int32_t Count = Ring.Readable(Next, Keep[I]);
      Ring.ReadInto(Read, Next, Count);
      Next += Count;
    }
    Ring.CopyOut(Boxes[I], Slice);
    Write(I, Slice);
  }
}

// The reading thread and the writing one share the first row still kept
// and the count of rows read; the ring's rule keeps them off each other's
// rows.
class TRowPump {
 public:
  TRowPump(const TRowRing& Ring, const TRowReader& Read)
      : FRing(Ring), FRead(Read), FThread([this] { Run(); }) {}
  ~TRowPump() {
    {
      std::lock_guard Lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
  }

  // Waits until the rows below Bottom are in, letting go of those below
  // Keep; a read error is thrown here.
  void Await(int32_t Keep, int32_t Bottom) {
    std::unique_lock Lock(FMutex);
    FKeep = Keep;
    FChanged.notify_all();
    FChanged.wait(Lock, [&] { return FDone >= Bottom || FError; });
    if (FDone < Bottom) std::rethrow_exception(FError);
  }

 private:
  void Run() {
    int32_t Next = 0;
    try {
      while (Next < FRing.Last()) {
        int32_t Count = 0;
        {
          std::unique_lock Lock(FMutex);
          FChanged.wait(Lock, [&] {
            Count = FRing.Readable(Next, FKeep);
            return FStop || Count > 0;
          });
          if (FStop) return;
        }
        FRing.ReadInto(FRead, Next, Count);
        Next += Count;
        {
          std::lock_guard Lock(FMutex);
          FDone = Next;
        }
        FChanged.notify_all();
      }
    } catch (...) {
      {
        std::lock_guard Lock(FMutex);
        FError = std::current_exception();
      }
      FChanged.notify_all();
    }
  }

  const TRowRing& FRing;
  const TRowReader& FRead;
  std::mutex FMutex;
  std::condition_variable FChanged;
  int32_t FKeep = 0;
  int32_t FDone = 0;
  bool FStop = false;
  std::exception_ptr FError;
  std::thread FThread;  // last: it starts once the rest is set up
};

}  // namespace

TBandSource::~TBandSource() = default;

std::unique_ptr<TBandSource> OpenBandSource(const std::string& Image,
                                            TImageHolder& Holder,
                                            TImageFormat Format) {
  const TFormatRow& Row = FormatRow(Format);
  if (!Row.OpenRows) return nullptr;
  auto S = std::make_unique<TBandSource>();
  try {
    S->Rows = Row.OpenRows(Image, Holder.CompositionBackground());
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!S->Rows) return nullptr;
  S->Width = S->Rows->Width();
  S->Height = S->Rows->Height();
  S->Decodes = S->Rows->Decodes();
  S->Read = [R = S->Rows.get()](uint8_t* const* Rows, int32_t Count) {
    R->ReadRows(Rows, Count);
  };
  if (S->Rows->HasResolution()) {
    Holder.SetHorizontalResolution(S->Rows->HorizontalResolution());
    Holder.SetVerticalResolution(S->Rows->VerticalResolution());
  }
  return S;
}

int32_t RowsHeld(const std::vector<TRect>& Boxes) {
  const std::vector<int32_t> Keep = FirstRowsKept(Boxes);
  int32_t Reach = 0;
  int32_t Held = 0;
  for (size_t I = 0; I < Boxes.size(); ++I) {
    Reach = std::max(Reach, Boxes[I].Bottom);
    Held = std::max(Held, Reach - Keep[I]);
  }
  return Held;
}

void CutInBands(int32_t Width, const TRowReader& Read,
                const std::vector<TRect>& Boxes, const TSliceSink& Write,
                int Threads) {
  const std::vector<int32_t> Keep = FirstRowsKept(Boxes);
  const int32_t Last = LastRowNeeded(Boxes);
  const int32_t Held = std::max(RowsHeld(Boxes), 1);
  // Rows past the band let the reader go on while a band's boxes are
  // written: a second band, or as many rows as kReadAheadBytes hold where
  // a band is larger (a 16000-pixel-wide picture cut in ten rows of boxes
  // has bands of 77 MB).
  const int32_t Ahead =
      Threads > 1
          ? std::min<int32_t>(
                Held, std::max<int64_t>(kRowsPerRead,
                                        kReadAheadBytes / (int64_t(Width) * 3)))
          : 0;
  const int32_t Capacity = std::min(Held + Ahead, std::max(Last, 1));
  const TRowRing Ring(Width, Capacity, Last);
  if (Threads <= 1) {
    CutOnOneThread(Ring, Read, Boxes, Keep, Write);
    return;
  }
  TRowPump Pump(Ring, Read);
  Bitmap Slice;
  for (size_t I = 0; I < Boxes.size(); ++I) {
    Pump.Await(Keep[I], Boxes[I].Bottom);
    Ring.CopyOut(Boxes[I], Slice);
    Write(I, Slice);
  }
}

}  // namespace kerfa
