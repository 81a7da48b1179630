/*
 * Draws the magnifier straight onto its canvas, outside the paint cycle. ShowPoint takes a pointer
 * position in source pixels and fills the view with the outside colour. It then stretches a source
 * rectangle of ViewWidth/Zoom by ViewHeight/Zoom, centred on the point, into the view, going
 * through the checkerboard when the workspace has alpha data, and inverts a crosshair through the
 * view's middle. SetZoom clears the view and writes the factor label; Paint copies only the frame
 * bitmap. Presses feed the shared press state for clicks.
 */
#include "KerfaLookUp.h"

#include <string>

#include "controls/PressState.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {
// The label's font: the control's, at 18 points on a 96 dpi screen.
constexpr int32_t kLabelHeight = -24;
constexpr int32_t kLargestZoom = 10;
}  // namespace

TKerfaLookUp::TKerfaLookUp(TForm* Parent)
    : TKerfaControl(Parent), FBitmap(50, 50) {
  SetBounds(0, 0, 50, 50);
}

TKerfaLookUp::~TKerfaLookUp() { FKerfaBox = nullptr; }

void TKerfaLookUp::SetBitmap(const kerfa::Bitmap& Value) {
  FBitmap = Value;
  FBitmap.SetPixelFormat(PixelFormat::pf24bit);
  SetBounds(Left(), Top(), FBitmap.Width(), FBitmap.Height());
  Invalidate();
}

void TKerfaLookUp::SetKerfaBox(TKerfaBox* Value) {
  FKerfaBox = Value;
  // Links back only when the workspace has no magnifier yet, so an existing link is kept; a null
  // Value only clears this side.
  if (Value && !Value->KerfaLookUp()) Value->SetKerfaLookUp(this);
}

void TKerfaLookUp::SetViewLeft(int32_t Value) {
  SetAndRedraw(FViewLeft, Value);
}
void TKerfaLookUp::SetViewTop(int32_t Value) { SetAndRedraw(FViewTop, Value); }
void TKerfaLookUp::SetViewWidth(int32_t Value) {
  SetAndRedraw(FViewWidth, Value);
}
void TKerfaLookUp::SetViewHeight(int32_t Value) {
  SetAndRedraw(FViewHeight, Value);
}

void TKerfaLookUp::SetZoom(int32_t Value) {
  // An equal value returns before the label is written.
  if (Value == FZoom) return;
  // A value out of range leaves FZoom unchanged but still writes the label, so pressing plus at 10
  // writes "1:10" again.
  if (Value > 0 && Value <= kLargestZoom) FZoom = Value;
  if (!Visible()) return;
  TCanvas& C = Canvas();
  C.Brush.Style = TBrushStyle::bsSolid;
  C.Brush.Color = clWhite;
  // White wipes the last enlarged picture before the label is written near the view's top-left
  // corner.
  C.FillRect(TRect{FViewLeft, FViewTop, FViewLeft + FViewWidth,
                   FViewTop + FViewHeight});
  C.Pen.Mode = TPenMode::pmCopy;
  C.Pen.Style = TPenStyle::psSolid;
  C.Pen.Color = clBlack;
  C.Font = TFont{};
  C.Font.Height = kLabelHeight;
  C.TextOut(FViewLeft + 2, FViewTop + 2, "1:" + std::to_string(FZoom));
}

void TKerfaLookUp::ShowPoint(int32_t X, int32_t Y) {
  if (!Visible()) return;
  TCanvas& C = Canvas();
  if (FKerfaBox) {
    // FZoom stays within 1..10, so these divisions never divide by zero. With the default 20x20
    // view and zoom 4, the source is 5x5 pixels starting at (X-2, Y-2). At zoom 3 the remainder is
    // dropped, giving 6 source pixels for 20 view pixels.
    const int32_t SourceWidth = FViewWidth / FZoom;
    const int32_t SourceHeight = FViewHeight / FZoom;
    // NOTE: the stretch copies only pixels that lie inside the picture;
    // the rest of the view keeps this neutral colour.
    C.Brush.Style = TBrushStyle::bsSolid;
    C.Brush.Color = kOutsideColor;
    C.FillRect(TRect{FViewLeft, FViewTop, FViewLeft + FViewWidth,
                     FViewTop + FViewHeight});
    const kerfa::Bitmap& Alpha = FKerfaBox->SourceAlpha();
    // Without alpha data, the source bitmap is stretched straight onto the canvas.
    if (Alpha.Empty()) {
      C.StretchBlt(FViewLeft, FViewTop, FViewWidth, FViewHeight,
                   FKerfaBox->SourceBitmap(), X - SourceWidth / 2,
                   Y - SourceHeight / 2, SourceWidth, SourceHeight);
    } else if (FViewWidth > 0 && FViewHeight > 0) {
      // Transparent pixels over the checkerboard, its squares laid from
      // the view's corner; the rest keeps the neutral colour.
      kerfa::Bitmap View(FViewWidth, FViewHeight);
      // Composed off-screen at view size and then copied in one BitBlt; a view with no width or
      // height skips it.
      TCanvas Fill(&View);
      Fill.Brush.Style = TBrushStyle::bsSolid;
      Fill.Brush.Color = kOutsideColor;
      Fill.FillRect(TRect{0, 0, FViewWidth, FViewHeight});
      StretchOverChecks(Alpha, X - SourceWidth / 2, Y - SourceHeight / 2,
                        SourceWidth, SourceHeight, View, 0, 0, FViewWidth,
                        FViewHeight, TRect{0, 0, FViewWidth, FViewHeight});
      C.BitBlt(FViewLeft, FViewTop, FViewWidth, FViewHeight, &View, 0, 0);
    }
  }
  // pmNot inverts what lies under the lines, so the crosshair shows over light and dark pixels
  // alike. It is drawn even with no workspace, and pmCopy is set back afterwards.
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  C.Pen.Color = clBlack;
  // With the default view at (10,10), 20 wide and 20 high, the lines cross at (20,20).
  const int32_t MidX = FViewLeft + FViewWidth / 2;
  const int32_t MidY = FViewTop + FViewHeight / 2;
  C.MoveTo(MidX, FViewTop);
  C.LineTo(MidX, FViewTop + FViewHeight);
  C.MoveTo(FViewLeft, MidY);
  C.LineTo(FViewLeft + FViewWidth, MidY);
  C.Pen.Mode = TPenMode::pmCopy;
}

std::string TKerfaLookUp::HintAt(int32_t X, int32_t Y, TRect& Area) const {
  if (InGlyph(X, Y, PlusLeft, PlusTop, PlusRight, PlusBottom, Area))
    return PlusHint;
  if (InGlyph(X, Y, MinusLeft, MinusTop, MinusRight, MinusBottom, Area))
    return MinusHint;
  return Hint;
}

void TKerfaLookUp::Paint() {
  // Only the frame is copied; the enlarged view comes back at the next ShowPoint.
  Canvas().BitBlt(0, 0, Width(), Height(), &FBitmap, 0, 0);
}

// Leaving forgets presses of both buttons, so a release after coming back completes no click.
void TKerfaLookUp::MouseLeft() { SharedPress().Forget(); }

void TKerfaLookUp::MousePressed(TMouseButton Button, int32_t X, int32_t Y) {
  SharedPress().Record(Button, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  TRect Glyph;
  // The zoom changes on the press itself, not on a completed click.
  if (InGlyph(X, Y, PlusLeft, PlusTop, PlusRight, PlusBottom, Glyph))
    SetZoom(FZoom + 1);
  if (InGlyph(X, Y, MinusLeft, MinusTop, MinusRight, MinusBottom, Glyph))
    SetZoom(FZoom - 1);
}

void TKerfaLookUp::MouseReleased(TMouseButton Button, int32_t X, int32_t Y) {
  TPoint At;
  // OnClick gets the press position and the release position.
  if (SharedPress().Take(Button, At) && OnClick)
    OnClick(this, At.X, At.Y, X, Y);
}

}  // namespace kerfa
