// Drawing the workspace straight onto its part of the window: the visible
// part of the zoomed image, tints over selected boxes, and every grid line
// in an inverting pen, so that drawing a line again erases it.
#include <algorithm>
#include <cstring>

#include "workspace/KerfaBox.h"

namespace kerfa {

void TintRect(int32_t SourceX, int32_t SourceY, int32_t Width, int32_t Height,
              int32_t Channel, TCanvas& Target, const Bitmap& Source,
              int32_t TargetX, int32_t TargetY) {
  if (Width <= 0 || Height <= 0) return;
  // NOTE: the filter colour comes from the settings file and may be any
  // number; one that names no colour channel tints blue, the default.
  if (Channel < 0 || Channel > 2) Channel = 0;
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
  if (FPreviewing) {
    DrawPreview();
    return;
  }
  if (FGrid.LockGrid())
    for (int32_t I = 0; I < FGrid.BoxCount(); ++I)
      if (FGrid.Box(I).Selected) DrawBoxTinted(I);
  DrawAllLines();
}

namespace {

// Count view indices from First on.
std::vector<int32_t> Run(int32_t First, int32_t Count) {
  std::vector<int32_t> Indices(size_t(std::max(Count, 0)));
  for (size_t I = 0; I < Indices.size(); ++I)
    Indices[I] = First + int32_t(I);
  return Indices;
}

// Keeps of Indices, which only grow, the run that lies within a view of
// Size pixels; gives the place of its first in Indices.
int32_t KeepWithin(std::vector<int32_t>& Indices, int32_t Size) {
  const auto Begin = std::lower_bound(Indices.begin(), Indices.end(), 0);
  const auto End = std::lower_bound(Begin, Indices.end(), Size);
  const int32_t First = int32_t(Begin - Indices.begin());
  Indices.erase(End, Indices.end());
  Indices.erase(Indices.begin(), Begin);
  return First;
}

}  // namespace

// View pixel V of an axis shows picture pixel V * ImageSize / ViewSize, the
// nearest-pixel stretch of the whole picture; a picture with transparency
// shows its straight colours over the checkerboard laid on the view rather
// than over the background it was composed on.
void TKerfaBox::PaintView(Bitmap& Target, const std::vector<int32_t>& Columns,
                          const std::vector<int32_t>& Rows) const {
  const int32_t VW = ViewExtent(TAxis::X);
  const int32_t VH = ViewExtent(TAxis::Y);
  const int64_t W = FSourceBitmap.Width();
  const int64_t H = FSourceBitmap.Height();
  std::vector<int32_t> Sx(Columns.size());
  for (size_t I = 0; I < Columns.size(); ++I)
    Sx[I] = Columns[I] >= 0 && Columns[I] < VW
                ? int32_t(Columns[I] * W / VW)
                : -1;
  const bool Checks = !FSourceAlpha.Empty();
  const bool Bits = FSourceBitmap.Format() == PixelFormat::pf1bit;
  const TBGR Colours[2] = {ColorToBGR(FSourceBitmap.Palette()[0]),
                           ColorToBGR(FSourceBitmap.Palette()[1])};
  for (size_t J = 0; J < Rows.size(); ++J) {
    if (Rows[J] < 0 || Rows[J] >= VH) continue;
    const int32_t Sy = int32_t(Rows[J] * H / VH);
    uint8_t* To = Target.ScanLine(int32_t(J));
    if (Checks) {
      const uint8_t* From = FSourceAlpha.ScanLine(Sy);
      for (size_t I = 0; I < Sx.size(); ++I) {
        if (Sx[I] < 0) continue;
        const uint8_t Back = CheckShade(Columns[I], Rows[J]);
        const uint8_t* P = From + size_t(Sx[I]) * 4;
        for (int C = 0; C < 3; ++C) To[I * 3 + C] = BlendOver(P[C], P[3], Back);
      }
    } else if (Bits) {
      const uint8_t* From = FSourceBitmap.ScanLine(Sy);
      for (size_t I = 0; I < Sx.size(); ++I) {
        if (Sx[I] < 0) continue;
        const TBGR& C = Colours[(From[Sx[I] >> 3] >> (7 - (Sx[I] & 7))) & 1];
        To[I * 3] = C.B;
        To[I * 3 + 1] = C.G;
        To[I * 3 + 2] = C.R;
      }
    } else {
      const uint8_t* From = FSourceBitmap.ScanLine(Sy);
      for (size_t I = 0; I < Sx.size(); ++I)
        if (Sx[I] >= 0) std::memcpy(To + I * 3, From + size_t(Sx[I]) * 3, 3);
    }
  }
}

Bitmap TKerfaBox::ViewPart(const TRect& Part) const {
  Bitmap Result(Part.Width(), Part.Height());
  PaintView(Result, Run(Part.Left, Part.Width()),
            Run(Part.Top, Part.Height()));
  return Result;
}

void TKerfaBox::DrawViewPart(int32_t X, int32_t Y, int32_t W, int32_t H,
                             int32_t SX, int32_t SY) {
  TCanvas& C = Canvas();
  // At 100 % the view is the picture itself.
  if (FZoom == 100 && FSourceAlpha.Empty()) {
    C.BitBlt(X, Y, W, H, &FSourceBitmap, SX, SY);
    return;
  }
  DrawView(X, Y, Run(SX, W), Run(SY, H));
}

void TKerfaBox::DrawView(int32_t X, int32_t Y, std::vector<int32_t> Columns,
                         std::vector<int32_t> Rows) {
  const int32_t Left = KeepWithin(Columns, ViewExtent(TAxis::X));
  const int32_t Top = KeepWithin(Rows, ViewExtent(TAxis::Y));
  if (Columns.empty() || Rows.empty()) return;
  Bitmap Shown = Bitmap::ForOverwrite(int32_t(Columns.size()),
                                      int32_t(Rows.size()));
  PaintView(Shown, Columns, Rows);
  Canvas().BitBlt(X + Left, Y + Top, Shown.Width(), Shown.Height(), &Shown, 0,
                  0);
}

void TKerfaBox::DrawImage() {
  const int32_t SX = ToScreen(FStartLeft);
  const int32_t SY = ToScreen(FStartTop);
  if (!FStretch) {
    DrawViewPart(0, 0, Width(), Height(), SX, SY);
    return;
  }
  // The view from (SX, SY) on, squeezed or spread over the control: client
  // pixel D of an axis shows view pixel S + D * ViewSize / ClientSize.
  auto Stretched = [](int32_t S, int32_t ViewSize, int32_t ClientSize) {
    std::vector<int32_t> Indices(size_t(std::max(ClientSize, 0)));
    for (size_t D = 0; D < Indices.size(); ++D)
      Indices[D] = int32_t(S + int64_t(D) * ViewSize / ClientSize);
    return Indices;
  };
  DrawView(0, 0, Stretched(SX, ViewExtent(TAxis::X), Width()),
           Stretched(SY, ViewExtent(TAxis::Y), Height()));
}

int64_t TKerfaBox::ClientPosition(TAxis A, int32_t V) const {
  return int64_t(ToScreen(V)) -
         ToScreen(A == TAxis::X ? FStartLeft : FStartTop);
}

namespace {

// Far outside any control, with room for the 3-pixel end marks: an end
// beyond it is moved to it, which changes no pixel that can be seen.
constexpr int64_t kFar = int64_t(1) << 28;

int32_t Near(int64_t V) { return int32_t(std::clamp(V, -kFar, kFar)); }

}  // namespace

void TKerfaBox::DrawLineSegments(TCanvas& C, const TGridLine& L) const {
  if (!IsLine(L)) return;
  const bool Horizontal = L.Kind == lkHorizontal;
  const TAxis Along = Horizontal ? TAxis::X : TAxis::Y;
  const TAxis Across = Horizontal ? TAxis::Y : TAxis::X;
  // The main segment runs along the line at P; A and B are its ends.
  const int64_t P = ClientPosition(Across, LinePosition(L));
  const int64_t A = ClientPosition(Along, L.Start);
  const int64_t B = ClientPosition(Along, L.End);
  // Canvas point at distance U along the line and V across it.
  auto MoveTo = [&](int64_t U, int64_t V) {
    if (Horizontal)
      C.MoveTo(Near(U), Near(V));
    else
      C.MoveTo(Near(V), Near(U));
  };
  auto LineTo = [&](int64_t U, int64_t V) {
    if (Horizontal)
      C.LineTo(Near(U), Near(V));
    else
      C.LineTo(Near(V), Near(U));
  };
  MoveTo(A, P);
  LineTo(B, P);
  // The end marks: chevrons 3 pixels deep whose tips touch the line.
  MoveTo(A, P - 3);
  LineTo(A + 3, P);
  LineTo(A, P + 3);
  MoveTo(B, P - 3);
  LineTo(B - 3, P);
  LineTo(B, P + 3);
}

void TKerfaBox::DrawLine(int32_t Index) {
  TCanvas& C = Canvas();
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  DrawLineSegments(C, FGrid.Line(Index));
}

void TKerfaBox::DrawAllLines() {
  TCanvas& C = Canvas();
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  for (int32_t I = 0; I < FGrid.LineCount(); ++I)
    DrawLineSegments(C, FGrid.Line(I));
}

// Dashed, so that a grid not yet made is told from one that is.
void TKerfaBox::DrawPreview() {
  TCanvas& C = Canvas();
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psDash;
  for (const TGridLine& L : FPreviewLines) DrawLineSegments(C, L);
  C.Pen.Style = TPenStyle::psSolid;
}

void TKerfaBox::DrawBox(int32_t Index, bool Tinted) {
  const TSliceBox& B = FGrid.Box(Index);
  // Each edge is rounded on its own, so neighbouring boxes share their
  // rounded edge. Only the part on the control is drawn: the box of a grid
  // file may reach far beyond it.
  const int64_t L = ToScreen(B.Left);
  const int64_t T = ToScreen(B.Top);
  const int64_t DX = ClientPosition(TAxis::X, B.Left);
  const int64_t DY = ClientPosition(TAxis::Y, B.Top);
  const int64_t Left = std::max<int64_t>(DX, 0);
  const int64_t Top = std::max<int64_t>(DY, 0);
  const int64_t Right = std::min<int64_t>(DX + ToScreen(B.Right) - L, Width());
  const int64_t Bottom =
      std::min<int64_t>(DY + ToScreen(B.Bottom) - T, Height());
  if (Right <= Left || Bottom <= Top) return;
  const int32_t SX = int32_t(L + Left - DX);
  const int32_t SY = int32_t(T + Top - DY);
  const int32_t W = int32_t(Right - Left);
  const int32_t H = int32_t(Bottom - Top);
  if (!Tinted) {
    DrawViewPart(int32_t(Left), int32_t(Top), W, H, SX, SY);
    return;
  }
  TCanvas& C = Canvas();
  TintRect(0, 0, W, H, FFilterColor, C, ViewPart(TRect{SX, SY, SX + W, SY + H}),
           int32_t(Left), int32_t(Top));
  // A tint alone hardly shows on a picture of the tint's own colour: a
  // selected box also gets an outline one pixel inside its edges, in dashes
  // of black and white that show on any colour. Lines lie on the edges and
  // keep their look.
  const int64_t X0 = DX + 1;
  const int64_t Y0 = DY + 1;
  const int64_t X1 = DX + ToScreen(B.Right) - L - 2;
  const int64_t Y1 = DY + ToScreen(B.Bottom) - T - 2;
  if (X1 <= X0 || Y1 <= Y0) return;
  auto Plot = [&](int64_t X, int64_t Y) {
    if (X < Left || X >= Right || Y < Top || Y >= Bottom) return;
    C.SetPixel(int32_t(X), int32_t(Y),
               ((X + Y) / 4) % 2 == 0 ? clBlack : clWhite);
  };
  for (int64_t X = std::max(X0, Left); X <= std::min(X1, Right - 1); ++X) {
    Plot(X, Y0);
    Plot(X, Y1);
  }
  for (int64_t Y = std::max(Y0, Top); Y <= std::min(Y1, Bottom - 1); ++Y) {
    Plot(X0, Y);
    Plot(X1, Y);
  }
}

void TKerfaBox::DrawBoxPlain(int32_t Index) { DrawBox(Index, false); }
void TKerfaBox::DrawBoxTinted(int32_t Index) { DrawBox(Index, true); }

}  // namespace kerfa
