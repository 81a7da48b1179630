// Drawing the workspace straight onto its part of the window: the visible
// part of the zoomed image, tints over selected boxes, and every grid line
// in an inverting pen, so that drawing a line again erases it.
#include "workspace/KerfaBox.h"

namespace kerfa {

void TintRect(int32_t SourceX, int32_t SourceY, int32_t Width, int32_t Height,
              int32_t Channel, TCanvas& Target, const Bitmap& Source,
              int32_t TargetX, int32_t TargetY) {
  if (Width <= 0 || Height <= 0) return;
  Bitmap Tinted(Width, Height, PixelFormat::pf32bit);
  TCanvas Copy(&Tinted);
  Copy.BitBlt(0, 0, Width, Height, &Source, SourceX, SourceY);
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* Row = Tinted.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X) Row[4 * X + Channel] = 250;
  }
  Target.BitBlt(TargetX, TargetY, Width, Height, &Tinted, 0, 0);
}

void TKerfaBox::Paint() {
  FViewBitmap.SetPixelFormat(PixelFormat::pf24bit);
  if (FHorizontalBar) {
    TGraphicControl& Bar = FHorizontalBar->BarControl();
    if (Bar.Width() != Width()) Bar.SetWidth(Width());
    if (Bar.Top() != Top() + Height()) Bar.SetTop(Top() + Height());
    if (Bar.Left() != Left()) Bar.SetLeft(Left());
  }
  if (FVerticalBar) {
    TGraphicControl& Bar = FVerticalBar->BarControl();
    if (Bar.Height() != Height()) Bar.SetHeight(Height());
    if (Bar.Top() != Top()) Bar.SetTop(Top());
    if (Bar.Left() != Left() + Width()) Bar.SetLeft(Left() + Width());
  }
  ComposeView();
}

void TKerfaBox::ComposeView() {
  DrawImage();
  if (FLockGrid)
    for (int32_t I = 0; I < FBoxCount; ++I)
      if ((*FBoxes)[I].Selected) DrawBoxTinted(I);
  DrawAllLines();
}

void TKerfaBox::DrawImage() {
  TCanvas& C = Canvas();
  const int32_t SX = ToScreen(FStartLeft);
  const int32_t SY = ToScreen(FStartTop);
  if (FStretch)
    C.StretchBlt(0, 0, Width(), Height(), FViewBitmap, SX, SY,
                 FViewBitmap.Width(), FViewBitmap.Height());
  else
    C.BitBlt(0, 0, Width(), Height(), &FViewBitmap, SX, SY);
}

void TKerfaBox::DrawLineSegments(TCanvas& C, const TGridLine& L) const {
  const int32_t OX = ToScreen(FStartLeft);
  const int32_t OY = ToScreen(FStartTop);
  if (L.Kind == lkHorizontal) {
    const int32_t Y = ToScreen(L.Y) - OY;
    const int32_t A = ToScreen(L.Start) - OX;
    const int32_t B = ToScreen(L.End) - OX;
    C.MoveTo(A, Y);
    C.LineTo(B, Y);
    C.MoveTo(A, Y - 3);
    C.LineTo(A + 3, Y);
    C.LineTo(A, Y + 3);
    C.MoveTo(B, Y - 3);
    C.LineTo(B - 3, Y);
    C.LineTo(B, Y + 3);
  } else if (L.Kind == lkVertical) {
    const int32_t X = ToScreen(L.X) - OX;
    const int32_t A = ToScreen(L.Start) - OY;
    const int32_t B = ToScreen(L.End) - OY;
    C.MoveTo(X, A);
    C.LineTo(X, B);
    C.MoveTo(X - 3, A);
    C.LineTo(X, A + 3);
    C.LineTo(X + 3, A);
    C.MoveTo(X - 3, B);
    C.LineTo(X, B - 3);
    C.LineTo(X + 3, B);
  }
}

void TKerfaBox::DrawLine(int32_t Index) {
  TCanvas& C = Canvas();
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  DrawLineSegments(C, (*FLines)[Index]);
}

void TKerfaBox::DrawAllLines() {
  TCanvas& C = Canvas();
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  for (int32_t I = 0; I < FLineCount; ++I) DrawLineSegments(C, (*FLines)[I]);
}

void TKerfaBox::DrawBox(int32_t Index, bool Tinted) {
  const TSliceBox& B = (*FBoxes)[Index];
  const int32_t L = ToScreen(B.Left);
  const int32_t T = ToScreen(B.Top);
  const int32_t R = ToScreen(B.Right);
  const int32_t Bm = ToScreen(B.Bottom);
  const int32_t DX = L - ToScreen(FStartLeft);
  const int32_t DY = T - ToScreen(FStartTop);
  TCanvas& C = Canvas();
  if (Tinted)
    TintRect(L, T, R - L, Bm - T, FFilterColor, C, FViewBitmap, DX, DY);
  else
    C.BitBlt(DX, DY, R - L, Bm - T, &FViewBitmap, L, T);
}

void TKerfaBox::DrawBoxPlain(int32_t Index) { DrawBox(Index, false); }
void TKerfaBox::DrawBoxTinted(int32_t Index) { DrawBox(Index, true); }

}  // namespace kerfa
