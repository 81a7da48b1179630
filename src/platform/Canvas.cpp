/*
 * Draws into a layout-sized target bitmap through an origin and a clip. Each drawing step is
 * mirrored onto an optional device bitmap scaled by a pixel ratio. The drawing methods translate
 * by FOrigin, clip to FClip and write the target. They then call the matching Device* method, and
 * Changed reports the clipped rectangle to the change callback. The Device* methods do nothing
 * when no device is set, which SetDevice arranges for a ratio of one. A source carrying a detail
 * bitmap at the same ratio is copied from that detail onto the device; other sources are shown
 * there as blocks of their layout pixels.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

#include "common/Host.h"

namespace kerfa {

namespace {

// Windows' cosmetic dash: 18 pixels on, 6 off.
bool DashOn(int32_t Step) { return (Step % 24) < 18; }

// Sets Text in Font with its cell's top-left corner at (X, Y) of Onto: over
// the pixels there with a clear brush, else over the brush's colour; only
// the part inside Clip is written. Gives the cell's size and the rectangle
// written.
TRect SetText(ITextRenderer& Renderer, Bitmap& Onto, int32_t X, int32_t Y,
              const TFont& Font, const TBrush& Brush, const TRect& Clip,
              const std::string& Text, TPoint& Size) {
  Size = Renderer.TextExtent(Font, Text);
  const int32_t W = Size.X;
  const int32_t H = Size.Y;
  // An empty or zero-sized extent writes nothing.
  if (W <= 0 || H <= 0) return {};
  const TRect T = Intersect(TRect{X, Y, X + W, Y + H}, Clip);
  if (T.Empty()) return {};
  // Render onto a copy of the pixels underneath, then copy back the part
  // inside the clip.
  Bitmap Cell(W, H);
  for (int32_t Ty = 0; Ty < H; ++Ty)
    for (int32_t Tx = 0; Tx < W; ++Tx) {
      const int32_t Px = X + Tx;
      const int32_t Py = Y + Ty;
      TColor C = Brush.Color;
      // With a clear brush the cell starts as the pixels beneath it, with places beyond Onto's
      // edges taken as white, so the glyphs land over what is already there.
      if (Brush.Style == TBrushStyle::bsClear)
        C = (Px >= 0 && Py >= 0 && Px < Onto.Width() && Py < Onto.Height())
                ? Onto.Pixel(Px, Py)
                : clWhite;
      Cell.SetPixel(Tx, Ty, C);
    }
  Renderer.DrawText(Font, Text, Cell);
  // The whole cell is rendered, but only its part T inside the clip is written back to Onto.
  for (int32_t Py = T.Top; Py < T.Bottom; ++Py)
    for (int32_t Px = T.Left; Px < T.Right; ++Px)
      Onto.SetPixel(Px, Py, Cell.Pixel(Px - X, Py - Y));
  return T;
}

}  // namespace

// The renderer may be null; TextOut and DeviceText then draw nothing.
ITextRenderer* TextRenderer() { return Host().TextRenderer; }

TCanvas::TCanvas(Bitmap* Target) : FTarget(Target) {
  // The clip starts as the whole target.
  FClip = TRect{0, 0, Target->Width(), Target->Height()};
}

void TCanvas::SetDevice(Bitmap* Device, TPixelRatio Ratio) {
  // A ratio of one leaves FDevice null, which turns every Device* method into a no-op.
  FDevice = Ratio.IsOne() ? nullptr : Device;
  FRatio = Ratio;
}

void TCanvas::SetClip(const TRect& Clip) {
  // The clip is kept within the target, so clipped rectangles always lie inside it.
  FClip = Intersect(Clip, TRect{0, 0, FTarget->Width(), FTarget->Height()});
}

void TCanvas::Changed(const TRect& TargetRect) {
  const TRect R = Intersect(TargetRect, FClip);
  // Only a non-empty part inside the clip is reported.
  if (FOnChange && !R.Empty()) FOnChange(FOnChangeContext, R);
}

TColor TCanvas::Pixel(int32_t X, int32_t Y) const {
  const int32_t TX = X + FOrigin.X;
  const int32_t TY = Y + FOrigin.Y;
  // Points that are not Visible read as black.
  if (!Visible(TX, TY)) return clBlack;
  return FTarget->Pixel(TX, TY);
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color) {
  const int32_t TX = X + FOrigin.X;
  const int32_t TY = Y + FOrigin.Y;
  if (!Visible(TX, TY)) return;
  FTarget->SetPixel(TX, TY, Color);
  DeviceFill(TRect{TX, TY, TX + 1, TY + 1}, Color);
  Changed(TRect{TX, TY, TX + 1, TY + 1});
}

void TCanvas::PlotPen(int32_t X, int32_t Y, int32_t StepIndex) {
  // The dash follows the step count from the line's start: 18 on, then 6 off. Step 20 is skipped
  // and step 24 draws.
  if (Pen.Style == TPenStyle::psDash && !DashOn(StepIndex)) return;
  const int32_t TX = X + FOrigin.X;
  const int32_t TY = Y + FOrigin.Y;
  if (!Visible(TX, TY)) return;
  // pmNot inverts the stored bits in place. In a 1-bit target it flips one bit, most significant
  // first; otherwise it flips three or four bytes per pixel.
  if (Pen.Mode == TPenMode::pmNot) {
    const int Bytes = FTarget->Format() == PixelFormat::pf32bit ? 4 : 3;
    if (FTarget->Format() == PixelFormat::pf1bit) {
      uint8_t* Row = FTarget->ScanLine(TY);
      Row[TX >> 3] ^= uint8_t(0x80 >> (TX & 7));
    } else {
      uint8_t* P = FTarget->ScanLine(TY) + TX * Bytes;
      for (int I = 0; I < Bytes; ++I) P[I] = uint8_t(~P[I]);
    }
    DeviceInvert(TX, TY);
  } else {
    FTarget->SetPixel(TX, TY, Pen.Color);
    DeviceFill(TRect{TX, TY, TX + 1, TY + 1}, Pen.Color);
  }
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  // 64 bits throughout: the ends may lie anywhere in the int32 range.
  const int64_t X0 = FPenPos.X;
  const int64_t Y0 = FPenPos.Y;
  FPenPos = {X, Y};
  // The canvas rectangle the clip leaves visible.
  const int64_t Left = int64_t(FClip.Left) - FOrigin.X;
  const int64_t Right = int64_t(FClip.Right) - FOrigin.X;
  const int64_t Top = int64_t(FClip.Top) - FOrigin.Y;
  const int64_t Bottom = int64_t(FClip.Bottom) - FOrigin.Y;
  // If both ends lie beyond the same edge of the visible rectangle, nothing can show.
  if (std::max<int64_t>(X0, X) < Left || std::min<int64_t>(X0, X) >= Right ||
      std::max<int64_t>(Y0, Y) < Top || std::min<int64_t>(Y0, Y) >= Bottom)
    return;

  if (X0 == X || Y0 == Y) {
    // Straight lines are clipped before they are stepped, so a line whose
    // ends lie far outside costs only its visible pixels. The pen steps from
    // the current point towards the end point, which is not drawn.
    const bool Across = Y0 == Y;
    const int64_t From = Across ? X0 : Y0;
    const int64_t To = Across ? X : Y;
    if (From == To) return;
    // The end point is left out whichever way the pen goes: from 10 to 5 covers 6..10, and from 5
    // to 10 covers 5..9.
    const int64_t First = From < To ? From : To + 1;
    const int64_t Last = From < To ? To - 1 : From;
    const int64_t Lo = std::max(First, Across ? Left : Top);
    const int64_t Hi = std::min(Last, (Across ? Right : Bottom) - 1);
    for (int64_t V = Lo; V <= Hi; ++V) {
      // Step counts from the start point, so the dash pattern begins there even when the start is
      // clipped away.
      const int32_t Step = int32_t(V > From ? V - From : From - V);
      if (Across)
        PlotPen(int32_t(V), int32_t(Y0), Step);
      else
        PlotPen(int32_t(X0), int32_t(V), Step);
    }
    Changed(
        Across
            ? TRect{int32_t(Lo) + FOrigin.X, int32_t(Y0) + FOrigin.Y,
                    int32_t(Hi) + 1 + FOrigin.X, int32_t(Y0) + 1 + FOrigin.Y}
            : TRect{int32_t(X0) + FOrigin.X, int32_t(Lo) + FOrigin.Y,
                    int32_t(X0) + 1 + FOrigin.X, int32_t(Hi) + 1 + FOrigin.Y});
    return;
  }

  // Bresenham from the current point for the slanted lines (the short
  // marks and outlines the controls draw).
  const int64_t Dx = X > X0 ? X - X0 : X0 - X;
  const int64_t Dy = Y > Y0 ? Y - Y0 : Y0 - Y;
  const int64_t Sx = X0 < X ? 1 : -1;
  const int64_t Sy = Y0 < Y ? 1 : -1;
  int64_t Err = Dx - Dy;
  int32_t Step = 0;
  int64_t PX = X0;
  int64_t PY = Y0;
  // The loop stops on reaching the end point, which is never plotted, matching the straight case.
  while (PX != X || PY != Y) {
    // Every step is walked even outside the clip, which keeps the dash count right; only visible
    // points are plotted.
    if (PX >= Left && PX < Right && PY >= Top && PY < Bottom)
      PlotPen(int32_t(PX), int32_t(PY), Step);
    ++Step;
    const int64_t E2 = 2 * Err;
    if (E2 > -Dy) {
      Err -= Dy;
      PX += Sx;
    }
    if (E2 < Dx) {
      Err += Dx;
      PY += Sy;
    }
  }
  // Reports the line's bounding box, cut to the visible rectangle.
  Changed(TRect{
      int32_t(std::max<int64_t>(std::min<int64_t>(X0, X), Left) + FOrigin.X),
      int32_t(std::max<int64_t>(std::min<int64_t>(Y0, Y), Top) + FOrigin.Y),
      int32_t(std::min<int64_t>(std::max<int64_t>(X0, X) + 1, Right) +
              FOrigin.X),
      int32_t(std::min<int64_t>(std::max<int64_t>(Y0, Y) + 1, Bottom) +
              FOrigin.Y)});
}

void TCanvas::FillRect(const TRect& R) {
  const TRect T = Intersect(TRect{R.Left + FOrigin.X, R.Top + FOrigin.Y,
                                  R.Right + FOrigin.X, R.Bottom + FOrigin.Y},
                            FClip);
  if (T.Empty()) return;
  for (int32_t Y = T.Top; Y < T.Bottom; ++Y)
    for (int32_t X = T.Left; X < T.Right; ++X)
      FTarget->SetPixel(X, Y, Brush.Color);
  DeviceFill(T, Brush.Color);
  Changed(T);
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // A solid brush fills the inside one pixel in from the edges, and the outline covers X1..X2-1
  // and Y1..Y2-1. Rectangle(0,0,4,3) fills only (1,1) and (2,1).
  if (Brush.Style == TBrushStyle::bsSolid)
    FillRect(TRect{X1 + 1, Y1 + 1, X2 - 1, Y2 - 1});
  // Each LineTo leaves out its end point, and the next segment starts on it. The last segment ends
  // on the first corner, which is already drawn.
  MoveTo(X1, Y1);
  LineTo(X2 - 1, Y1);
  LineTo(X2 - 1, Y2 - 1);
  LineTo(X1, Y2 - 1);
  LineTo(X1, Y1);
}

void TCanvas::Draw(int32_t X, int32_t Y, const Bitmap& Source) {
  BitBlt(X, Y, Source.Width(), Source.Height(), &Source, 0, 0);
}

void TCanvas::BitBlt(int32_t DestX, int32_t DestY, int32_t Width,
                     int32_t Height, const Bitmap* Source, int32_t SrcX,
                     int32_t SrcY, TRasterOp Rop) {
  if (Width <= 0 || Height <= 0) return;
  const TRect T =
      Intersect(TRect{DestX + FOrigin.X, DestY + FOrigin.Y,
                      DestX + FOrigin.X + Width, DestY + FOrigin.Y + Height},
                FClip);
  if (T.Empty()) return;
  for (int32_t Y = T.Top; Y < T.Bottom; ++Y) {
    const int32_t Sy = SrcY + (Y - DestY - FOrigin.Y);
    for (int32_t X = T.Left; X < T.Right; ++X) {
      // WHITENESS or a null source paints white and ignores the source.
      if (Rop == TRasterOp::WHITENESS || !Source) {
        FTarget->SetPixel(X, Y, clWhite);
        continue;
      }
      const int32_t Sx = SrcX + (X - DestX - FOrigin.X);
      // Outside the source, the destination keeps its pixel.
      if (Sx < 0 || Sy < 0 || Sx >= Source->Width() || Sy >= Source->Height())
        continue;
      FTarget->SetPixel(X, Y, Source->Pixel(Sx, Sy));
    }
  }
  DeviceBlt(T, DestX, DestY, Source, SrcX, SrcY, Rop);
  Changed(T);
}

void TCanvas::StretchBlt(int32_t DestX, int32_t DestY, int32_t DestWidth,
                         int32_t DestHeight, const Bitmap& Source, int32_t SrcX,
                         int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight) {
  if (DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
    return;
  const int32_t X = DestX + FOrigin.X;
  const int32_t Y = DestY + FOrigin.Y;
  // StretchCopy writes only inside FClip. The target pixels it writes are what DeviceStretch reads
  // when the source has no matching detail, so this call must come first.
  StretchCopy(Source, SrcX, SrcY, SrcWidth, SrcHeight, *FTarget, X, Y,
              DestWidth, DestHeight, FClip);
  DeviceStretch(X, Y, DestWidth, DestHeight, Source, SrcX, SrcY, SrcWidth,
                SrcHeight);
  // The full destination rectangle is reported, and Changed trims it to the clip.
  Changed(TRect{X, Y, X + DestWidth, Y + DestHeight});
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  ITextRenderer* Renderer = TextRenderer();
  if (!Renderer) return;
  TPoint Size;
  const TRect T = SetText(*Renderer, *FTarget, X + FOrigin.X,
                          Y + FOrigin.Y, Font, Brush, FClip, Text, Size);
  if (T.Empty()) return;
  DeviceText(X + FOrigin.X, Y + FOrigin.Y, Text);
  // The pen moves to the right of the text only when some of it was written.
  FPenPos = {X + Size.X, Y};
  Changed(T);
}

TRect TCanvas::DeviceRect(const TRect& TargetRect) const {
  const TRect R = Intersect(TargetRect, FClip);
  // The rectangle is clipped in target coordinates first, then scaled by the ratio and kept within
  // the device bitmap.
  return Intersect(TRect{FRatio.Device(R.Left), FRatio.Device(R.Top),
                         FRatio.Device(R.Right), FRatio.Device(R.Bottom)},
                   TRect{0, 0, FDevice->Width(), FDevice->Height()});
}

void TCanvas::DeviceFill(const TRect& TargetRect, TColor Color) {
  if (!FDevice) return;
  const TRect D = DeviceRect(TargetRect);
  for (int32_t Y = D.Top; Y < D.Bottom; ++Y)
    for (int32_t X = D.Left; X < D.Right; ++X) FDevice->SetPixel(X, Y, Color);
}

void TCanvas::DeviceInvert(int32_t TX, int32_t TY) {
  if (!FDevice) return;
  const TRect D = DeviceRect(TRect{TX, TY, TX + 1, TY + 1});
  for (int32_t Y = D.Top; Y < D.Bottom; ++Y)
    for (int32_t X = D.Left; X < D.Right; ++X)
      FDevice->SetPixel(X, Y, FDevice->Pixel(X, Y) ^ 0xFFFFFF);
}

void TCanvas::DeviceBlt(const TRect& T, int32_t DestX, int32_t DestY,
                        const Bitmap* Source, int32_t SrcX, int32_t SrcY,
                        TRasterOp Rop) {
  if (!FDevice) return;
  // The detail bitmap is used only when its ratio matches the canvas's.
  const Bitmap* Fine = Source && Source->Detail() &&
                               Source->DetailRatio() == FRatio
                           ? Source->Detail()
                           : nullptr;
  const TRect D = DeviceRect(T);
  for (int32_t Y = D.Top; Y < D.Bottom; ++Y) {
    // Each device pixel maps back to a layout pixel and from there to a source pixel, as the
    // target copy does.
    const int32_t LY = FRatio.Layout(Y);
    const int32_t Sy = SrcY + (LY - DestY - FOrigin.Y);
    for (int32_t X = D.Left; X < D.Right; ++X) {
      if (Rop == TRasterOp::WHITENESS || !Source) {
        FDevice->SetPixel(X, Y, clWhite);
        continue;
      }
      const int32_t LX = FRatio.Layout(X);
      const int32_t Sx = SrcX + (LX - DestX - FOrigin.X);
      if (Sx < 0 || Sy < 0 || Sx >= Source->Width() || Sy >= Source->Height())
        continue;
      if (!Fine) {
        FDevice->SetPixel(X, Y, Source->Pixel(Sx, Sy));
        continue;
      }
      // The same place in the source pixel's block; at 1.5 a block of one
      // device pixel may land on one of two, and the reverse.
      const int32_t Fx = std::min(FRatio.Device(Sx) + (X - FRatio.Device(LX)),
                                  FRatio.Device(Sx + 1) - 1);
      const int32_t Fy = std::min(FRatio.Device(Sy) + (Y - FRatio.Device(LY)),
                                  FRatio.Device(Sy + 1) - 1);
      // A detail pixel beyond the detail bitmap's size leaves the device pixel unchanged.
      if (Fx < Fine->Width() && Fy < Fine->Height())
        FDevice->SetPixel(X, Y, Fine->Pixel(Fx, Fy));
    }
  }
}

void TCanvas::DeviceStretch(int32_t X, int32_t Y, int32_t DestWidth,
                            int32_t DestHeight, const Bitmap& Source,
                            int32_t SrcX, int32_t SrcY, int32_t SrcWidth,
                            int32_t SrcHeight) {
  if (!FDevice) return;
  const TRect D = DeviceRect(TRect{X, Y, X + DestWidth, Y + DestHeight});
  if (!Source.Detail() || !(Source.DetailRatio() == FRatio)) {
    // A picture (the workspace's, the magnifier's view) is shown as the
    // layout shows it, each of its pixels as a block.
    for (int32_t DY = D.Top; DY < D.Bottom; ++DY)
      for (int32_t DX = D.Left; DX < D.Right; ++DX)
        FDevice->SetPixel(DX, DY,
                          FTarget->Pixel(FRatio.Layout(DX), FRatio.Layout(DY)));
    return;
  }
  // The source rectangle and the destination are both scaled to device pixels, and the stretch is
  // clipped to D.
  const int32_t FX = FRatio.Device(SrcX);
  const int32_t FY = FRatio.Device(SrcY);
  const int32_t DX = FRatio.Device(X);
  const int32_t DY = FRatio.Device(Y);
  StretchCopy(*Source.Detail(), FX, FY, FRatio.Device(SrcX + SrcWidth) - FX,
              FRatio.Device(SrcY + SrcHeight) - FY, *FDevice, DX, DY,
              FRatio.Device(X + DestWidth) - DX,
              FRatio.Device(Y + DestHeight) - DY, D);
}

void TCanvas::DeviceText(int32_t TX, int32_t TY, const std::string& Text) {
  ITextRenderer* Renderer = TextRenderer();
  if (!FDevice || !Renderer) return;
  // The same font at the device's size: a height in pixels scales with the
  // ratio, rounded half away from zero.
  TFont Fine = Font;
  // Example: height 13 at ratio 3/2 gives 78, then (78 + 2) / 4 = 20; height -13 gives -20.
  const int64_t H = int64_t(Font.Height) * FRatio.Num * 2;
  Fine.Height = int32_t((H + (H < 0 ? -FRatio.Den : FRatio.Den)) /
                        (2 * FRatio.Den));
  TPoint Size;
  // The device clip is the canvas clip scaled by DeviceRect.
  SetText(*Renderer, *FDevice, FRatio.Device(TX), FRatio.Device(TY), Fine,
          Brush, DeviceRect(FClip), Text, Size);
}

}  // namespace kerfa
