/*
 * Gives a windowless control its place, visibility and cursor, and one canvas reused across calls.
 * With a parent, the constructor joins the form's control list and the destructor leaves it, and
 * changes of bounds or visibility ask the form to repaint. Canvas then draws onto the form's
 * framebuffers, shifted to the control's corner and clipped to it. Without a parent, it draws into
 * a buffer of the control's own size.
 */
#include "Control.h"

#include "platform/Form.h"
#include "platform/Services.h"

namespace kerfa {

TGraphicControl::TGraphicControl(TForm* Parent) : FParent(Parent) {
  if (FParent) FParent->AddControl(this);
}

TGraphicControl::~TGraphicControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TGraphicControl::SetBounds(int32_t Left, int32_t Top, int32_t Width,
                                int32_t Height) {
  const TRect New{Left, Top, Left + Width, Top + Height};
  // Equal bounds return before Invalidate, so setting the same geometry again never requests a
  // repaint.
  if (New == FBounds) return;
  FBounds = New;
  Invalidate();
}

void TGraphicControl::SetLeft(int32_t Value) {
  SetBounds(Value, Top(), Width(), Height());
}
void TGraphicControl::SetTop(int32_t Value) {
  SetBounds(Left(), Value, Width(), Height());
}
void TGraphicControl::SetWidth(int32_t Value) {
  SetBounds(Left(), Top(), Value, Height());
}
void TGraphicControl::SetHeight(int32_t Value) {
  SetBounds(Left(), Top(), Width(), Value);
}

void TGraphicControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Invalidate();
}

void TGraphicControl::SetCursor(TCursor Value) {
  FCursor = Value;
  if (FParent && FParent->MouseControl() == this) Services().SetCursor(Value);
}

TCanvas& TGraphicControl::Canvas() {
  Bitmap* Target;
  if (FParent) {
    Target = &FParent->Framebuffer();
  } else {
    // The buffer is resized in place: the canvas keeps pointing at it.
    if (!FOwnBuffer) FOwnBuffer = std::make_unique<Bitmap>();
    // A negative width or height gives an empty buffer rather than a negative size.
    if (FOwnBuffer->Width() != Width() || FOwnBuffer->Height() != Height())
      FOwnBuffer->SetSize(std::max(0, Width()), std::max(0, Height()));
    Target = FOwnBuffer.get();
  }
  // The canvas keeps the target it was built with; both the form's framebuffer and the own buffer
  // are resized in place, so that pointer stays valid.
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>(Target);
    if (FParent)
      FCanvas->SetOnChange(
          [](void* Form, const TRect&) {
            // Every drawing operation presents the whole form; the changed rectangle is not used.
            static_cast<TForm*>(Form)->Present();
          },
          FParent);
  }
  // Device, origin and clip are set again on each call, since the control may have moved or the
  // form's pixel ratio changed. A control at (10, 20) of size 30x40 draws canvas point (0, 0) at
  // form point (10, 20) and clips to (10, 20)-(40, 60).
  if (FParent) {
    FCanvas->SetDevice(FParent->DeviceFramebuffer(), FParent->PixelRatio());
    FCanvas->SetOrigin(Left(), Top());
    FCanvas->SetClip(FBounds);
  } else {
    FCanvas->SetOrigin(0, 0);
    FCanvas->SetClip(TRect{0, 0, Width(), Height()});
  }
  return *FCanvas;
}

void TGraphicControl::Invalidate() {
  // Without a parent there is no paint cycle, so nothing is requested.
  if (FParent) FParent->Invalidate();
}

}  // namespace kerfa
