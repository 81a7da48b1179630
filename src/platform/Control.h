#pragma once
// A windowless control: a rectangle of its form that paints onto the form's
// framebuffer and receives mouse messages in its own client coordinates.
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Types.h"

namespace kerfa {

class TForm;

class TGraphicControl {
 public:
  // Joins Parent's control list (later controls lie on top); Parent may be
  // null for a control tested alone, which then draws into its own buffer.
  explicit TGraphicControl(TForm* Parent);
  virtual ~TGraphicControl();
  TGraphicControl(const TGraphicControl&) = delete;
  TGraphicControl& operator=(const TGraphicControl&) = delete;

  std::string Name;
  // The tooltip: what the control does, and with which mouse button.
  std::string Hint;

  TForm* Parent() const { return FParent; }
  int32_t Left() const { return FBounds.Left; }
  int32_t Top() const { return FBounds.Top; }
  int32_t Width() const { return FBounds.Width(); }
  int32_t Height() const { return FBounds.Height(); }
  TRect BoundsRect() const { return FBounds; }
  void SetLeft(int32_t Value);
  void SetTop(int32_t Value);
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  // Canvas onto the form's framebuffer, origin at the control's top-left
  // corner, clipped to the control.
  TCanvas& Canvas();
  // Asks the form for a repaint.
  void Invalidate();
  // Draws the control; called by the form's paint cycle.
  virtual void Paint() {}
  // The tooltip at client point (X, Y); Area, the client rectangle it holds
  // for, comes in as the whole control. A control whose parts do different
  // things tells them apart here.
  virtual std::string HintAt(int32_t X, int32_t Y, TRect& Area) const {
    (void)X;
    (void)Y;
    (void)Area;
    return Hint;
  }
  // Mouse messages (WM_ and CM_ numbers of Types.h).
  virtual void WndProc(const TMessage& Message) { (void)Message; }

 private:
  TForm* FParent;
  TRect FBounds;
  bool FVisible = true;
  bool FEnabled = true;
  TCursor FCursor = crDefault;
  std::unique_ptr<Bitmap> FOwnBuffer;  // with no parent
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace kerfa
