// Mouse handling of the workspace: the message frame, and drawing,
// dragging, stretching and deleting lines while the grid is unlocked. The
// workspace has no mouse capture: once the pointer leaves, no button or move
// reaches it until it returns.
#include <utility>

#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {
bool AltDown() { return IsKeyDown(VK_MENU); }
}  // namespace

TPoint TKerfaBox::ImagePoint(int32_t X, int32_t Y) const {
  return {ToImage(X) + FStartLeft, ToImage(Y) + FStartTop};
}

void TKerfaBox::WndProc(const TMessage& M) {
  // Client positions arrive as signed 16-bit values.
  const int32_t X = int16_t(M.X);
  const int32_t Y = int16_t(M.Y);
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
      LeftPress(X, Y, M.Keys);
      break;
    case WM_RBUTTONDOWN:
      RightPress(X, Y, M.Keys);
      break;
    case WM_MBUTTONDOWN:
      StartPan(X, Y);
      break;
    case WM_LBUTTONUP:
      FGesture = false;
      if (FPanning) PanEnd(false);
      break;
    case WM_RBUTTONUP:
      FGesture = false;
      break;
    case WM_MBUTTONUP:
      PanEnd(true);
      break;
    case WM_MOUSEMOVE:
      MouseMoved(X, Y, M.Keys);
      break;
    case CM_MOUSELEAVE:
      MouseLeft();
      break;
    case CM_MOUSEENTER:
      MouseEntered();
      break;
    default:
      // Double clicks start nothing: their second press is no press.
      break;
  }
}

void TKerfaBox::LeftPress(int32_t X, int32_t Y, uint32_t Keys) {
  FDragPending = false;
  if (Keys & MK_SHIFT) {
    StartPan(X, Y);
    return;
  }
  if (FLockGrid) {
    LockedLeftPress(X, Y, Keys & MK_CONTROL);
    return;
  }
  if (FOverLine) {
    if (AltDown()) {
      DeleteLine();
    } else {
      FGesture = true;
      FAppendedLine = false;
    }
    return;
  }
  AppendLine(lkHorizontal, X, Y, Keys & MK_CONTROL);
}

void TKerfaBox::RightPress(int32_t X, int32_t Y, uint32_t Keys) {
  if (FLockGrid) {
    LockedRightPress(X, Y, Keys & MK_CONTROL);
    return;
  }
  AppendLine(lkVertical, X, Y, Keys & MK_CONTROL);
}

void TKerfaBox::AppendLine(TLineKind Kind, int32_t X, int32_t Y,
                           bool Partial) {
  // NOTE: with the line table full, a press that would add a line does
  // nothing.
  if (FLineCount >= kMaxLines) return;
  const TPoint P = ImagePoint(X, Y);
  const int32_t N = FLineCount;
  TGridLine& L = (*FLines)[N];
  L.Kind = Kind;
  if (Partial) {
    PartialSpan(L, P);
  } else {
    L.Start = 0;
    L.End = Kind == lkHorizontal ? FSourceBitmap.Width()
                                 : FSourceBitmap.Height();
    // NOTE: a full line remembers its full extent as the extent it was
    // drawn with, so stretching it with Ctrl keeps it full.
    L.DrawnStart = L.Start;
    L.DrawnEnd = L.End;
    L.X = P.X;
    L.Y = P.Y;
    L.StartLine = -1;
    L.EndLine = -1;
  }
  FEditLine = N;
  FGesture = true;
  FAppendedLine = true;
  FLineCount = N + 1;
  DrawLine(N);
}

void TKerfaBox::PartialSpan(TGridLine& Line, TPoint P) const {
  const bool Horizontal = Line.Kind == lkHorizontal;
  const TLineKind Crossing = Horizontal ? lkVertical : lkHorizontal;
  // Along: the pointer's coordinate on the new line's axis; Across: the
  // coordinate a crossing line must strictly span.
  const int32_t Along = Horizontal ? P.X : P.Y;
  const int32_t Across = Horizontal ? P.Y : P.X;
  int32_t Lo = 0;
  int32_t LoLine = -1;
  int32_t Hi = Horizontal ? FSourceBitmap.Width() : FSourceBitmap.Height();
  int32_t HiLine = -1;
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& C = (*FLines)[I];
    if (C.Kind != Crossing || !(C.Start < Across && Across < C.End)) continue;
    const int32_t At = Horizontal ? C.X : C.Y;
    if (At < Along && At > Lo) {
      Lo = At;
      LoLine = I;
    }
    if (At > Along && At < Hi) {
      Hi = At;
      HiLine = I;
    }
  }
  Line.Start = Line.DrawnStart = Lo;
  Line.End = Line.DrawnEnd = Hi;
  Line.X = P.X;
  Line.Y = P.Y;
  Line.StartLine = LoLine;
  Line.EndLine = HiLine;
}

void TKerfaBox::MouseMoved(int32_t X, int32_t Y, uint32_t Keys) {
  const TPoint P = ImagePoint(X, Y);
  if (OnMouseMove) OnMouseMove(this, X, Y);
  if (OnMouseMoveInBitmap) OnMouseMoveInBitmap(this, P.X, P.Y);
  if (FKerfaLookUp) FKerfaLookUp->ShowPoint(P.X, P.Y);
  FLastMouseX = X;
  FLastMouseY = Y;
  if (FKerfaInfoPanel && !FKerfaInfoPanel->IsPanelUp())
    FKerfaInfoPanel->ShowPosition(P.X, P.Y);

  const bool Shift = Keys & MK_SHIFT;
  const bool ButtonHeld = Keys & (MK_LBUTTON | MK_RBUTTON);
  if (FPanning && (Shift || (Keys & MK_MBUTTON))) {
    PanMove(X, Y);
  } else if (FLockGrid) {
    // NOTE: a box gesture whose button was released outside the workspace
    // ends when the pointer comes back with no button held.
    if (FLeftDuringGesture) {
      FLeftDuringGesture = false;
      if (!ButtonHeld) {
        FGesture = false;
        FDragPending = false;
      }
    }
    LockedMove(X, Y, Keys & MK_CONTROL);
  } else if (!FLeftDuringGesture || ButtonHeld) {
    FLeftDuringGesture = false;
    if (FGesture)
      DragLine(P, Keys & MK_CONTROL);
    else if (Shift)
      SetCursor(crHandPoint);
    else
      HoverTest(P);
  } else {
    // Back after the gesture's button was released outside: a line the
    // gesture drew is discarded.
    FGesture = false;
    FLeftDuringGesture = false;
    // NOTE: a line that was only dragged stays where it was last drawn.
    if (FAppendedLine && FEditLine == FLineCount - 1) {
      DrawLine(FEditLine);
      --FLineCount;
    }
    FAppendedLine = false;
  }
}

void TKerfaBox::DragLine(TPoint P, bool Ctrl) {
  const int32_t K = FEditLine;
  TGridLine& L = (*FLines)[K];
  DrawLine(K);
  if (Ctrl && (L.Kind == lkHorizontal || L.Kind == lkVertical)) {
    const bool Horizontal = L.Kind == lkHorizontal;
    const TLineKind Crossing = Horizontal ? lkVertical : lkHorizontal;
    const int32_t Along = Horizontal ? P.X : P.Y;
    int32_t Lo = 0;
    int32_t LoLine = -1;
    int32_t Hi = Horizontal ? FSourceBitmap.Width() : FSourceBitmap.Height();
    int32_t HiLine = -1;
    for (int32_t I = 0; I < FLineCount; ++I) {
      const TGridLine& C = (*FLines)[I];
      if (C.Kind != Crossing) continue;
      const int32_t At = Horizontal ? C.X : C.Y;
      if (Along < At && At < Hi) {
        Hi = At;
        HiLine = I;
      }
      if (At < Along && At > Lo) {
        Lo = At;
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
  DrawLine(K);
  // Lines resting on the dragged one follow it.
  for (int32_t I = 0; I < FLineCount; ++I) {
    TGridLine& R = (*FLines)[I];
    const int32_t To = R.Kind == lkHorizontal ? L.X : L.Y;
    if (R.StartLine == K) {
      DrawLine(I);
      R.Start = To;
      if (R.End < R.Start) std::swap(R.Start, R.End);
      DrawLine(I);
    }
    if (R.EndLine == K) {
      DrawLine(I);
      R.End = To;
      if (R.End < R.Start) std::swap(R.Start, R.End);
      DrawLine(I);
    }
  }
  SnapLines();
}

void TKerfaBox::DeleteLine() {
  const int32_t K = FEditLine;
  DrawAllLines();
  for (int32_t I = K; I + 1 < FLineCount; ++I) (*FLines)[I] = (*FLines)[I + 1];
  --FLineCount;
  // NOTE: every reference is renumbered, in the lines before the deleted
  // one too, and a reference to the deleted line itself is dropped: its
  // end finds a new resting place in SnapLines.
  auto Renumber = [K](int32_t& Ref) {
    if (Ref == K)
      Ref = -1;
    else if (Ref > K)
      --Ref;
  };
  for (int32_t I = 0; I < FLineCount; ++I) {
    Renumber((*FLines)[I].StartLine);
    Renumber((*FLines)[I].EndLine);
  }
  DrawAllLines();
  SnapLines();
  SetCursor(crDefault);
  FOverLine = false;
}

void TKerfaBox::HoverTest(TPoint P) {
  for (int32_t I = 0; I < FLineCount; ++I) {
    const TGridLine& L = (*FLines)[I];
    bool Hit = false;
    if (L.Kind == lkHorizontal)
      Hit = L.Start <= P.X && P.X <= L.End && L.Y - 3 < P.Y && P.Y < L.Y + 3;
    else if (L.Kind == lkVertical)
      Hit = L.Start <= P.Y && P.Y <= L.End && L.X - 3 < P.X && P.X < L.X + 3;
    if (!Hit) continue;
    FEditLine = I;
    const bool Alt = AltDown();
    if (L.Kind == lkHorizontal)
      SetCursor(Alt ? crKerfaHLineDelete : crVSplit);
    else
      SetCursor(Alt ? crKerfaVLineDelete : crHSplit);
    FOverLine = true;
    return;
  }
  SetCursor(crDefault);
  FOverLine = false;
}

}  // namespace kerfa
