// Lines, their crossings (cells), the slice boxes they make, and the line
// editing the mouse asks for. All coordinates are source-image pixels; zoom
// never enters.
#include "workspace/Grid.h"

#include <algorithm>
#include <utility>

#include "common/MyProc.h"

namespace kerfa {

namespace {

// The end of L at coordinate C along it.
TPoint EndPoint(const TGridLine& L, int32_t C) {
  return L.Kind == lkHorizontal ? TPoint{C, L.Y} : TPoint{L.X, C};
}

}  // namespace

TGrid::TGrid()
    : FLines(std::make_unique<std::array<TGridLine, kMaxLines>>()),
      FBanks(std::make_unique<std::array<TGridBank, kBankCount>>()) {}

TGrid::~TGrid() = default;

void TGrid::SetImageSize(int32_t Width, int32_t Height) {
  FWidth = Width;
  FHeight = Height;
}

bool TGrid::AddLine(const TGridLine& Line) {
  if (FLineCount >= kMaxLines) return false;
  TEdit Edit(*this);
  (*FLines)[FLineCount++] = Line;
  return true;
}

bool TGrid::IsEndAnchored(int32_t X, int32_t Y, TLineKind Kind) const {
  if (Kind != lkHorizontal && Kind != lkVertical) return false;
  const TPoint P{X, Y};
  const int32_t At = Along(Kind, P);
  if (At == 0 || At == Extent(Kind)) return true;
  const int32_t Row = Across(Kind, P);
  const TLineKind Crossing = CrossingKind(Kind);
  for (int32_t J = 0; J < FLineCount; ++J) {
    const TGridLine& L = (*FLines)[J];
    if (L.Kind == Crossing && LinePosition(L) == At && L.Start <= Row &&
        Row <= L.End)
      return true;
  }
  return false;
}

void TGrid::ExtendLineEnd(int32_t Index, TLineEnd Which) {
  TGridLine& A = (*FLines)[Index];
  if (!IsLine(A)) return;
  const TLineKind Crossing = CrossingKind(A.Kind);
  // The coordinate of A that a crossing line must span.
  const int32_t Position = LinePosition(A);

  Changing(Index);
  int32_t Best = Which == TLineEnd::leStart ? 0 : Extent(A.Kind);
  int32_t BestIndex = -1;
  for (int32_t J = 0; J < FLineCount; ++J) {
    const TGridLine& L = (*FLines)[J];
    if (L.Kind != Crossing || L.Start > Position || Position > L.End) continue;
    const int32_t At = LinePosition(L);
    const bool Better = Which == TLineEnd::leStart ? At < A.Start && At > Best
                                                   : At > A.End && At < Best;
    if (Better) {
      Best = At;
      BestIndex = J;
    }
  }
  if (Which == TLineEnd::leStart) {
    A.Start = Best;
    A.StartLine = BestIndex;
  } else {
    A.End = Best;
    A.EndLine = BestIndex;
  }
  Changed(Index);
}

void TGrid::SnapLines() {
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& L = (*FLines)[I];
    if (!IsLine(L)) continue;
    TPoint P = EndPoint(L, L.Start);
    if (!IsEndAnchored(P.X, P.Y, L.Kind)) ExtendLineEnd(I, TLineEnd::leStart);
    P = EndPoint(L, L.End);
    if (!IsEndAnchored(P.X, P.Y, L.Kind)) ExtendLineEnd(I, TLineEnd::leEnd);
  }
}

void TGrid::ComputeCells() {
  FCellCount = 0;
  const int32_t W = FWidth;
  const int32_t H = FHeight;
  struct TSpan {
    int32_t At, From, To;
  };
  // Rows: top edge, horizontal lines in table order, bottom edge; the
  // columns likewise with the left and right edges.
  auto Row = [&](int32_t I) -> TSpan {
    if (I == 0) return {0, 0, W};
    if (I == FLineCount + 1) return {H, 0, W};
    const TGridLine& L = (*FLines)[I - 1];
    return {L.Y, L.Start, L.End};
  };
  auto Column = [&](int32_t I) -> TSpan {
    if (I == 0) return {0, 0, H};
    if (I == FLineCount + 1) return {W, 0, H};
    const TGridLine& L = (*FLines)[I - 1];
    return {L.X, L.Start, L.End};
  };
  auto IsKind = [&](int32_t I, TLineKind Kind) {
    return I == 0 || I == FLineCount + 1 || (*FLines)[I - 1].Kind == Kind;
  };
  for (int32_t R = 0; R <= FLineCount + 1; ++R) {
    if (!IsKind(R, lkHorizontal)) continue;
    const TSpan Y = Row(R);
    for (int32_t C = 0; C <= FLineCount + 1; ++C) {
      if (!IsKind(C, lkVertical)) continue;
      const TSpan X = Column(C);
      if (!(X.From <= Y.At && Y.At <= X.To && Y.From <= X.At && X.At <= Y.To))
        continue;
      if (size_t(FCellCount) == FCells.size()) FCells.emplace_back();
      TGridCell& Cell = FCells[FCellCount++];
      Cell.X = X.At;
      Cell.Y = Y.At;
      Cell.Terminal = X.At == Y.To || Y.At == X.To;
      Cell.Kind = X.At == Y.To   ? ckHorizontalEnds
                  : Y.At == X.To ? ckVerticalEnds
                                 : ckThrough;
    }
  }
}

namespace {

// The crossings in the order of one axis: by row then column (Across
// false), or by column then row. For each place in that order, the first
// later place whose crossing stops a box edge running along the axis, and
// the last place of the run of crossings at the same point.
struct TCellOrder {
  std::vector<int32_t> Cells;     // cell indices in order
  std::vector<int32_t> PlaceOf;   // cell index -> place
  std::vector<int32_t> NextStop;  // place -> place, or -1
  std::vector<int32_t> RunEnd;    // place -> place

  TCellOrder(const std::vector<TGridCell>& All, int32_t Count, bool Down) {
    auto Key = [&](int32_t I) {
      const TGridCell& C = All[size_t(I)];
      return Down ? std::pair(C.X, C.Y) : std::pair(C.Y, C.X);
    };
    Cells.resize(size_t(Count));
    for (int32_t I = 0; I < Count; ++I) Cells[size_t(I)] = I;
    std::stable_sort(Cells.begin(), Cells.end(),
                     [&](int32_t A, int32_t B) { return Key(A) < Key(B); });
    PlaceOf.resize(size_t(Count));
    NextStop.resize(size_t(Count));
    RunEnd.resize(size_t(Count));
    int32_t Stop = -1;
    for (int32_t P = Count - 1; P >= 0; --P) {
      const int32_t I = Cells[size_t(P)];
      PlaceOf[size_t(I)] = P;
      NextStop[size_t(P)] = Stop;
      const TCrossingKind Kind = All[size_t(I)].Kind;
      if (Kind == ckThrough ||
          Kind == (Down ? ckVerticalEnds : ckHorizontalEnds))
        Stop = P;
      RunEnd[size_t(P)] = P + 1 < Count && Key(Cells[size_t(P) + 1]) == Key(I)
                              ? RunEnd[size_t(P) + 1]
                              : P;
    }
  }

  // The first crossing after Cell's point on its row (or column) that
  // stops an edge, as a cell index; -1 when there is none.
  int32_t NextStopAfter(const std::vector<TGridCell>& All, int32_t Cell,
                        bool Down) const {
    const int32_t Place = NextStop[size_t(RunEnd[size_t(PlaceOf[size_t(Cell)])])];
    if (Place < 0) return -1;
    const TGridCell& A = All[size_t(Cell)];
    const TGridCell& B = All[size_t(Cells[size_t(Place)])];
    return (Down ? B.X == A.X : B.Y == A.Y) ? Cells[size_t(Place)] : -1;
  }
};

}  // namespace

void TGrid::BuildBoxes() {
  MergeIdenticalLines();
  ComputeCells();
  FBoxCount = 0;
  // A box runs from its top-left crossing to the nearest crossing on its
  // row that a vertical line passes or ends at from above and below, and to
  // the nearest on its column that a horizontal line passes or meets from
  // both sides; the picture's edges where there is none.
  const TCellOrder Rows(FCells, FCellCount, false);
  const TCellOrder Columns(FCells, FCellCount, true);
  for (int32_t I = 0; I < FCellCount; ++I) {
    const TGridCell& Corner = FCells[I];
    if (Corner.Terminal) continue;
    int32_t Right = FWidth;
    int32_t Bottom = FHeight;
    const int32_t R = Rows.NextStopAfter(FCells, I, false);
    if (R >= 0 && FCells[R].X < Right) Right = FCells[R].X;
    const int32_t B = Columns.NextStopAfter(FCells, I, true);
    if (B >= 0 && FCells[B].Y < Bottom) Bottom = FCells[B].Y;
    if (size_t(FBoxCount) == FBoxes.size()) FBoxes.emplace_back();
    TSliceBox& Box = FBoxes[FBoxCount];
    Box.Left = Corner.X;
    Box.Top = Corner.Y;
    Box.Right = Right;
    Box.Bottom = Bottom;
    Box.Selected = false;
    Box.Name = LeftChars("Box" + BoxNumberText(FBoxCount),
                         kNameCapacity);
    Box.UserNamed = false;
    ++FBoxCount;
  }
}

int32_t TGrid::BoxAt(int32_t X, int32_t Y) const {
  for (int32_t I = 0; I < FBoxCount; ++I) {
    const TSliceBox& B = FBoxes[I];
    if (B.Left <= X && X <= B.Right && B.Top <= Y && Y <= B.Bottom) return I;
  }
  return -1;
}

void TGrid::RemoveLastLine() {
  TEdit Edit(*this);
  --FLineCount;
}

void TGrid::ClearGrid() {
  TEdit Edit(*this);
  FLineCount = 0;
  if (FLockGrid) BuildBoxes();
}

void TGrid::ClearSelection() {
  TEdit Edit(*this);
  for (int32_t I = 0; I < FBoxCount; ++I) FBoxes[I].Selected = false;
}

void TGrid::RenameBox(int32_t Index, const std::string& Text) {
  if (Index < 0 || Index >= FBoxCount) return;
  TEdit Edit(*this);
  TSliceBox& B = FBoxes[Index];
  B.Name = LeftChars(Text, kNameCapacity);
  B.UserNamed = true;
}

bool TGrid::SetLockGrid(bool Value) {
  if (Value == FLockGrid) return false;
  FLockGrid = Value;
  if (Value) {
    BuildBoxes();
    // Names and a selection read from a grid file while unlocked are given
    // to the boxes when the lines are still the ones read.
    if (!FPendingMarks.empty() &&
        std::equal(FLines->begin(), FLines->begin() + FLineCount,
                   FPendingLines.begin(), FPendingLines.end()))
      ApplyMarks(FPendingMarks);
    FPendingMarks.clear();
    FPendingLines.clear();
  }
  return true;
}

TGridLine TGrid::FullLine(TLineKind Kind, TPoint P) const {
  TGridLine L;
  L.Kind = Kind;
  L.Start = 0;
  L.End = Extent(Kind);
  // NOTE: a full line remembers its full extent as the extent it was drawn
  // with, so stretching it keeps it full.
  L.DrawnStart = L.Start;
  L.DrawnEnd = L.End;
  L.X = P.X;
  L.Y = P.Y;
  return L;
}

TGridLine TGrid::PartialLine(TLineKind Kind, TPoint P) const {
  const TLineKind Crossing = CrossingKind(Kind);
  const int32_t At = Along(Kind, P);
  const int32_t Row = Across(Kind, P);
  int32_t Lo = 0;
  int32_t LoLine = -1;
  int32_t Hi = Extent(Kind);
  int32_t HiLine = -1;
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& C = (*FLines)[I];
    if (C.Kind != Crossing || !(C.Start < Row && Row < C.End)) continue;
    const int32_t Position = LinePosition(C);
    if (Position < At && Position > Lo) {
      Lo = Position;
      LoLine = I;
    }
    if (Position > At && Position < Hi) {
      Hi = Position;
      HiLine = I;
    }
  }
  TGridLine L;
  L.Kind = Kind;
  L.Start = L.DrawnStart = Lo;
  L.End = L.DrawnEnd = Hi;
  L.X = P.X;
  L.Y = P.Y;
  L.StartLine = LoLine;
  L.EndLine = HiLine;
  return L;
}

void TGrid::DragLine(int32_t Index, TPoint P, bool Stretch) {
  TEdit Edit(*this);
  TGridLine& L = (*FLines)[Index];
  Changing(Index);
  if (Stretch && IsLine(L)) {
    // The gap around P among every crossing line, spanning P or not.
    const TLineKind Crossing = CrossingKind(L.Kind);
    const int32_t At = Along(L.Kind, P);
    int32_t Lo = 0;
    int32_t LoLine = -1;
    int32_t Hi = Extent(L.Kind);
    int32_t HiLine = -1;
    for (int32_t I = 0; I < FLineCount; ++I) {
      const TGridLine& C = (*FLines)[I];
      if (C.Kind != Crossing) continue;
      const int32_t Position = LinePosition(C);
      if (At < Position && Position < Hi) {
        Hi = Position;
        HiLine = I;
      }
      if (Position < At && Position > Lo) {
        Lo = Position;
        LoLine = I;
      }
    }
    if (L.DrawnEnd <= Hi) {
      L.End = Hi;
      L.EndLine = HiLine;
    }
    if (L.DrawnStart >= Lo) {
      L.Start = Lo;
      L.StartLine = LoLine;
    }
  }
  L.X = P.X;
  L.Y = P.Y;
  Changed(Index);
  // Lines resting on the dragged one follow it.
  for (int32_t I = 0; I < FLineCount; ++I) {
    TGridLine& R = (*FLines)[I];
    // The ends are exchanged when they cross, their references are not.
    auto Follow = [&](int32_t& End) {
      Changing(I);
      End = R.Kind == lkHorizontal ? L.X : L.Y;
      if (R.End < R.Start) std::swap(R.Start, R.End);
      Changed(I);
    };
    if (R.StartLine == Index) Follow(R.Start);
    if (R.EndLine == Index) Follow(R.End);
  }
  SnapLines();
}

void TGrid::RemoveLine(int32_t Index, int32_t Replacement) {
  for (int32_t I = Index; I + 1 < FLineCount; ++I)
    (*FLines)[I] = (*FLines)[I + 1];
  --FLineCount;
  auto Renumber = [&](int32_t& Ref) {
    if (Ref == Index)
      Ref = Replacement;
    else if (Ref > Index)
      --Ref;
  };
  for (int32_t I = 0; I < FLineCount; ++I) {
    Renumber((*FLines)[I].StartLine);
    Renumber((*FLines)[I].EndLine);
  }
}

void TGrid::DeleteLine(int32_t Index) {
  // NOTE: every reference is renumbered, in the lines before the deleted
  // one too, and a reference to the deleted line itself is dropped: its end
  // finds a new resting place when the lines are snapped.
  TEdit Edit(*this);
  RemoveLine(Index, -1);
}

bool TGrid::MergeIdenticalLines() {
  auto Identical = [](const TGridLine& A, const TGridLine& B) {
    return A.Kind == B.Kind && LinePosition(A) == LinePosition(B) &&
           A.Start == B.Start && A.End == B.End;
  };
  bool Merged = false;
  for (int32_t I = 1; I < FLineCount; ++I) {
    const TGridLine& L = (*FLines)[I];
    // NOTE: lines of kind none take part in nothing and are kept as read.
    if (!IsLine(L)) continue;
    for (int32_t J = 0; J < I; ++J) {
      if (!Identical((*FLines)[J], L)) continue;
      Changing(I);
      RemoveLine(I, J);
      Merged = true;
      --I;
      break;
    }
  }
  return Merged;
}

int32_t TGrid::LineAt(TPoint P) const {
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& L = (*FLines)[I];
    if (!IsLine(L)) continue;
    const int32_t At = Along(L.Kind, P);
    // 64 bits: a line read from a file may sit at the end of the range.
    const int64_t Off = int64_t(Across(L.Kind, P)) - LinePosition(L);
    if (L.Start <= At && At <= L.End && -3 < Off && Off < 3) return I;
  }
  return -1;
}

}  // namespace kerfa
