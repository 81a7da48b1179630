#pragma once
// The action button: one glyph of a horizontal strip, and on a click one
// workspace action chosen by the mouse button and the checked state. As a
// plain button it lights up while the pointer is over it; as a check button
// a left click toggles it between its two glyphs.
#include <cstdint>

#include "common/Bitmap.h"
#include "controls/KerfaControl.h"
#include "workspace/KerfaBoxAction.h"

namespace kerfa {

class TKerfaBox;

class TKerfaButton : public TKerfaControl<TButtonMouseMoveEvent> {
 public:
  explicit TKerfaButton(TForm* Owner);

  // The glyph strip, held at 24 bits per pixel. Sizes the control to one
  // glyph when AutoSize is on.
  const Bitmap& Picture() const { return FPicture; }
  void SetPicture(const Bitmap& Value);
  // An unassigned picture: the strip is whitened at its present size.
  void ClearPicture();
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  int32_t GlyphCount() const { return FGlyphCount; }
  // NOTE: a count below 1 is taken as 1, the glyph width divides by it.
  void SetGlyphCount(int32_t Value);
  TKerfaBox* KerfaBox = nullptr;
  TKerfaBoxAction KerfaBoxActionL = daNone;
  TKerfaBoxAction KerfaBoxActionR = daNone;
  TKerfaBoxAction KerfaBoxActionCheckL = daNone;
  TKerfaBoxAction KerfaBoxActionCheckR = daNone;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool CheckButton() const { return FCheckButton; }
  void SetCheckButton(bool Value);
  // The designer's outline; nothing at run time.
  bool LineVisible() const { return FLineVisible; }
  void SetLineVisible(bool Value);

  // 0 unchecked, 1 checked; also the glyph a repaint draws.
  int32_t Checked() const { return FChecked; }
  void SetChecked(int32_t Value);
  int32_t GlyphWidth() const { return FPicture.Width() / FGlyphCount; }

  void Paint() override;

 protected:
  void MouseEntered() override;
  void MouseLeft() override;
  void MousePressed(TMouseButton Button, int32_t X, int32_t Y) override;
  void MouseReleased(TMouseButton Button, int32_t X, int32_t Y) override;

 private:
  void FitToGlyph();
  void DrawGlyph(int32_t Index);
  // A plain button lights up under the pointer.
  bool Hovers() const { return FGlyphCount >= 2 && !FCheckButton; }

  Bitmap FPicture;
  bool FStretch = false;
  int32_t FGlyphCount = 1;
  bool FAutoSize = true;
  bool FCheckButton = false;
  bool FLineVisible = true;
  int32_t FChecked = 0;
};

}  // namespace kerfa
