/*
 * Decides which pixels count as empty and turns that into rectangles. TContentTest answers per
 * pixel from an optional alpha plane and an optional colour range, and shrinks an area to its
 * content. FindSprites scans the picture row by row into runs of non-empty pixels. It joins each
 * run to the overlapping or corner-touching runs of the row above in a union-find (TRegions),
 * whose roots carry bounding rectangles. The roots' rectangles are then optionally merged when
 * close and sorted into reading order.
 */
#include "cli/Content.h"

#include <algorithm>
#include <numeric>

namespace kerfa {

TContentTest::TContentTest(const Bitmap& Picture, const Bitmap* Alpha,
                           std::optional<TColor> Background, int32_t Tolerance)
    : FPicture(Picture), FAlpha(Alpha), FByColour(Background.has_value()) {
  // Without a background only the alpha plane can make a pixel empty, so FLow and FHigh stay
  // unused.
  if (!Background) return;
  const uint8_t Bgr[3] = {GetBValue(*Background), GetGValue(*Background),
                          GetRValue(*Background)};
  for (int C = 0; C < 3; ++C) {
    // Each channel's range is clamped to 0..255: a blue of 250 with Tolerance 10 gives the range
    // 240..255, not 240..260.
    FLow[C] = uint8_t(std::max(0, Bgr[C] - Tolerance));
    FHigh[C] = uint8_t(std::min(255, Bgr[C] + Tolerance));
  }
}

bool TContentTest::Empty(int32_t X, int32_t Y) const {
  // Alpha is tested first, so a fully transparent pixel is empty whatever its colour.
  if (FAlpha && FAlpha->ScanLine(Y)[size_t(X) * 4 + 3] == 0) return true;
  if (!FByColour) return false;
  const uint8_t* P = FPicture.ScanLine(Y) + size_t(X) * 3;
  for (int C = 0; C < 3; ++C)
    if (P[C] < FLow[C] || P[C] > FHigh[C]) return false;
  return true;
}

bool TContentTest::RowEmpty(int32_t Y, int32_t Left, int32_t Right) const {
  for (int32_t X = Left; X < Right; ++X)
    if (!Empty(X, Y)) return false;
  return true;
}

bool TContentTest::ColumnEmpty(int32_t X, int32_t Top, int32_t Bottom) const {
  for (int32_t Y = Top; Y < Bottom; ++Y)
    if (!Empty(X, Y)) return false;
  return true;
}

TRect TContentTest::ContentBounds(const TRect& Area) const {
  TRect R = Area;
  while (R.Top < R.Bottom && RowEmpty(R.Top, R.Left, R.Right)) ++R.Top;
  // Past this point at least one non-empty pixel lies in R, so the three trims below each stop on
  // it and need no bound checks.
  if (R.Top == R.Bottom) return TRect{};
  while (RowEmpty(R.Bottom - 1, R.Left, R.Right)) --R.Bottom;
  while (ColumnEmpty(R.Left, R.Top, R.Bottom)) ++R.Left;
  while (ColumnEmpty(R.Right - 1, R.Top, R.Bottom)) --R.Right;
  return R;
}

namespace {

// A run of pixels that are not empty along one row, and the region it
// belongs to.
struct TRun {
  int32_t Left = 0;
  int32_t Right = 0;  // past the last pixel
  int32_t Region = 0;
};

// A union-find over runs: each run starts as its own region with its one-row rectangle, and a join
// folds the second root's rectangle into the first's.
class TRegions {
 public:
  int32_t Add(const TRect& R) {
    FParent.push_back(int32_t(FParent.size()));
    FBounds.push_back(R);
    return FParent.back();
  }
  int32_t Root(int32_t I) {
    while (FParent[I] != I) I = FParent[I] = FParent[FParent[I]];
    return I;
  }
  void Join(int32_t A, int32_t B) {
    A = Root(A);
    B = Root(B);
    if (A == B) return;
    FParent[B] = A;
    TRect& U = FBounds[A];
    const TRect& V = FBounds[B];
    U = {std::min(U.Left, V.Left), std::min(U.Top, V.Top),
         std::max(U.Right, V.Right), std::max(U.Bottom, V.Bottom)};
  }
  std::vector<TRect> Bounds() {
    std::vector<TRect> Result;
    for (int32_t I = 0; I < int32_t(FParent.size()); ++I)
      if (Root(I) == I) Result.push_back(FBounds[I]);
    return Result;
  }

 private:
  std::vector<int32_t> FParent;
  std::vector<TRect> FBounds;
};

// The gap between two rectangles along one axis: 0 when they overlap or
// touch.
int64_t Gap(int32_t ALow, int32_t AHigh, int32_t BLow, int32_t BHigh) {
  // Gap(0, 10, 12, 20) is 2: the second span starts 2 past the first one's end (Right being
  // exclusive).
  return std::max<int64_t>({0, int64_t(BLow) - AHigh, int64_t(ALow) - BHigh});
}

// Rectangles at most Merge apart both ways become their union, until no
// two are that close.
void MergeClose(std::vector<TRect>& Rects, int32_t Merge) {
  bool Merged = true;
  // Passes repeat because a union can grow close to a rectangle that an earlier pass already left
  // behind.
  while (Merged) {
    Merged = false;
    for (size_t I = 0; I < Rects.size(); ++I)
      for (size_t J = I + 1; J < Rects.size();) {
        const TRect& A = Rects[I];
        const TRect& B = Rects[J];
        if (Gap(A.Left, A.Right, B.Left, B.Right) > Merge ||
            Gap(A.Top, A.Bottom, B.Top, B.Bottom) > Merge) {
          ++J;
          continue;
        }
        Rects[I] = {std::min(A.Left, B.Left), std::min(A.Top, B.Top),
                    std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
        // J is not advanced: the next rectangle shifts into slot J, and the grown Rects[I] is
        // tested against it.
        Rects.erase(Rects.begin() + std::ptrdiff_t(J));
        Merged = true;
      }
  }
}

void ReadingOrder(std::vector<TRect>& Rects) {
  std::sort(Rects.begin(), Rects.end(), [](const TRect& A, const TRect& B) {
    return A.Top != B.Top ? A.Top < B.Top : A.Left < B.Left;
  });
  size_t From = 0;
  while (From < Rects.size()) {
    // A row holds every rectangle that starts above the lowest bottom of
    // the row so far.
    int32_t Bottom = Rects[From].Bottom;
    size_t To = From + 1;
    while (To < Rects.size() && Rects[To].Top < Bottom)
      Bottom = std::max(Bottom, Rects[To++].Bottom);
    std::sort(Rects.begin() + std::ptrdiff_t(From),
              Rects.begin() + std::ptrdiff_t(To),
              [](const TRect& A, const TRect& B) {
                return A.Left != B.Left ? A.Left < B.Left : A.Top < B.Top;
              });
    From = To;
  }
}

}  // namespace

std::vector<TRect> FindSprites(const TContentTest& Content, int32_t Merge) {
  TRegions Regions;
  std::vector<TRun> Above, Here;
  for (int32_t Y = 0; Y < Content.Height(); ++Y) {
    Here.clear();
    for (int32_t X = 0; X < Content.Width();) {
      if (Content.Empty(X, Y)) {
        ++X;
        continue;
      }
      TRun Run{X, X, 0};
      while (Run.Right < Content.Width() && !Content.Empty(Run.Right, Y))
        ++Run.Right;
      Run.Region = Regions.Add({Run.Left, Y, Run.Right, Y + 1});
      Here.push_back(Run);
      X = Run.Right;
    }
    // Runs of the row above that overlap a run or touch it at a corner.
    size_t First = 0;
    for (const TRun& R : Here) {
      while (First < Above.size() && Above[First].Right < R.Left) ++First;
      for (size_t K = First; K < Above.size() && Above[K].Left <= R.Right; ++K)
        Regions.Join(Above[K].Region, R.Region);
    }
    // The swap keeps both vectors' storage, so later rows reuse it.
    std::swap(Above, Here);
  }
  std::vector<TRect> Sprites = Regions.Bounds();
  if (Merge >= 0) MergeClose(Sprites, Merge);
  ReadingOrder(Sprites);
  return Sprites;
}

}  // namespace kerfa
