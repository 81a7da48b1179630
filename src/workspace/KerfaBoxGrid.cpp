// Lines, their crossings (cells) and the slice boxes they make. All
// coordinates here are source-image pixels; zoom never enters.
#include "common/MyProc.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

bool TKerfaBox::AddLine(const TGridLine& Line) {
  if (FLineCount >= kMaxLines) return false;
  (*FLines)[FLineCount++] = Line;
  return true;
}

bool TKerfaBox::IsEndAnchored(int32_t X, int32_t Y, TLineKind Kind) const {
  const int32_t W = FSourceBitmap.Width();
  const int32_t H = FSourceBitmap.Height();
  if (Kind == lkHorizontal) {
    if (X == 0 || X == W) return true;
    for (int32_t J = 0; J < FLineCount; ++J) {
      const TGridLine& L = (*FLines)[J];
      if (L.Kind == lkVertical && L.X == X && L.Start <= Y && Y <= L.End)
        return true;
    }
    return false;
  }
  if (Kind == lkVertical) {
    if (Y == 0 || Y == H) return true;
    for (int32_t J = 0; J < FLineCount; ++J) {
      const TGridLine& L = (*FLines)[J];
      if (L.Kind == lkHorizontal && L.Y == Y && L.Start <= X && X <= L.End)
        return true;
    }
    return false;
  }
  return false;
}

void TKerfaBox::ExtendLineEnd(int32_t Index, TLineEnd Which) {
  TGridLine& A = (*FLines)[Index];
  if (A.Kind == lkNone) return;
  const bool Horizontal = A.Kind == lkHorizontal;
  const TLineKind Crossing = Horizontal ? lkVertical : lkHorizontal;
  // The coordinate of A that a crossing line must span, and the limit of
  // the axis A runs along.
  const int32_t Along = Horizontal ? A.Y : A.X;
  const int32_t Limit =
      Horizontal ? FSourceBitmap.Width() : FSourceBitmap.Height();

  DrawLine(Index);
  int32_t Best = Which == TLineEnd::leStart ? 0 : Limit;
  int32_t BestIndex = -1;
  for (int32_t J = 0; J < FLineCount; ++J) {
    const TGridLine& L = (*FLines)[J];
    if (L.Kind != Crossing || L.Start > Along || Along > L.End) continue;
    const int32_t At = Horizontal ? L.X : L.Y;
    if (Which == TLineEnd::leStart) {
      if (At < A.Start && At > Best) {
        Best = At;
        BestIndex = J;
      }
    } else if (At > A.End && At < Best) {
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
  DrawLine(Index);
}

void TKerfaBox::SnapLines() {
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& L = (*FLines)[I];
    if (L.Kind == lkHorizontal) {
      if (!IsEndAnchored(L.Start, L.Y, lkHorizontal))
        ExtendLineEnd(I, TLineEnd::leStart);
      if (!IsEndAnchored(L.End, L.Y, lkHorizontal))
        ExtendLineEnd(I, TLineEnd::leEnd);
    } else if (L.Kind == lkVertical) {
      if (!IsEndAnchored(L.X, L.Start, lkVertical))
        ExtendLineEnd(I, TLineEnd::leStart);
      if (!IsEndAnchored(L.X, L.End, lkVertical))
        ExtendLineEnd(I, TLineEnd::leEnd);
    }
  }
}

void TKerfaBox::ComputeCells() {
  FCellCount = 0;
  const int32_t W = FSourceBitmap.Width();
  const int32_t H = FSourceBitmap.Height();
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
      // NOTE: a grid with more crossings than the table holds keeps the
      // first ones; the rest take part in no box.
      if (FCellCount >= kMaxCells) return;
      TGridCell& Cell = (*FCells)[FCellCount++];
      Cell.X = X.At;
      Cell.Y = Y.At;
      Cell.Terminal = X.At == Y.To || Y.At == X.To;
      Cell.Kind = X.At == Y.To   ? ckHorizontalEnds
                  : Y.At == X.To ? ckVerticalEnds
                                 : ckThrough;
    }
  }
}

void TKerfaBox::BuildBoxes() {
  ComputeCells();
  FBoxCount = 0;
  const int32_t W = FSourceBitmap.Width();
  const int32_t H = FSourceBitmap.Height();
  for (int32_t I = 0; I < FCellCount; ++I) {
    const TGridCell& Corner = (*FCells)[I];
    if (Corner.Terminal) continue;
    // NOTE: boxes beyond the table's capacity are not made.
    if (FBoxCount >= kMaxBoxes) break;
    int32_t Right = W;
    int32_t Bottom = H;
    for (int32_t J = 0; J < FCellCount; ++J) {
      const TGridCell& C = (*FCells)[J];
      if (C.Y == Corner.Y && C.X > Corner.X && C.X < Right &&
          (C.Kind == ckThrough || C.Kind == ckHorizontalEnds))
        Right = C.X;
      if (C.X == Corner.X && C.Y > Corner.Y && C.Y < Bottom &&
          (C.Kind == ckThrough || C.Kind == ckVerticalEnds))
        Bottom = C.Y;
    }
    TSliceBox& Box = (*FBoxes)[FBoxCount];
    Box.Left = Corner.X;
    Box.Top = Corner.Y;
    Box.Right = Right;
    Box.Bottom = Bottom;
    Box.Selected = false;
    Box.Name = LeftChars("Box" + PadLeft(std::to_string(FBoxCount), 4, "0"),
                         kNameCapacity);
    Box.UserNamed = false;
    ++FBoxCount;
  }
}

int32_t TKerfaBox::BoxAt(int32_t X, int32_t Y) const {
  for (int32_t I = 0; I < FBoxCount; ++I) {
    const TSliceBox& B = (*FBoxes)[I];
    if (B.Left <= X && X <= B.Right && B.Top <= Y && Y <= B.Bottom) return I;
  }
  return -1;
}

void TKerfaBox::ClearGrid() {
  FLineCount = 0;
  if (FLockGrid) BuildBoxes();
  Invalidate();
}

void TKerfaBox::ClearSelection() {
  for (int32_t I = 0; I < FBoxCount; ++I) (*FBoxes)[I].Selected = false;
  Invalidate();
}

void TKerfaBox::RenameBox(int32_t Index, const std::string& Text) {
  if (Index < 0 || Index >= FBoxCount) return;
  TSliceBox& B = (*FBoxes)[Index];
  B.Name = LeftChars(Text, kNameCapacity);
  B.UserNamed = true;
}

void TKerfaBox::SetLockGrid(bool Value) {
  if (Value == FLockGrid) return;
  FLockGrid = Value;
  Invalidate();
  if (Value) BuildBoxes();
}

}  // namespace kerfa
