#pragma once
// The magnifier: shows the source picture of its workspace around the
// pointer, enlarged by a whole factor from 1 to 10, with an inverted
// crosshair on the pixel under the pointer. Two hot rectangles of its
// frame raise and lower the factor. It draws the enlarged view only when
// the workspace reports a pointer position; a repaint shows the bare frame.
#include <cstdint>

#include "common/Bitmap.h"
#include "controls/KerfaControl.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

class TKerfaLookUp : public TKerfaControl<TControlMouseMoveEvent>,
                     public IKerfaLookUp {
 public:
  // Shown where the enlarged rectangle reaches past the picture, or when
  // there is no picture at all: a neutral slate, between the read-outs of
  // the light and the dark skin.
  static constexpr TColor kOutsideColor = RGB(62, 66, 74);

  explicit TKerfaLookUp(TForm* Parent);
  ~TKerfaLookUp() override;

  // The frame skin, kept as an own 24-bit copy; the control takes its size.
  const kerfa::Bitmap& Bitmap() const { return FBitmap; }
  void SetBitmap(const kerfa::Bitmap& Value);

  TKerfaBox* KerfaBox() const override { return FKerfaBox; }
  void SetKerfaBox(TKerfaBox* Value) override;

  int32_t Zoom() const { return FZoom; }
  // Keeps the factor within 1..10 and writes the "1:" label either way.
  void SetZoom(int32_t Value);

  int32_t ViewLeft() const { return FViewLeft; }
  void SetViewLeft(int32_t Value);
  int32_t ViewTop() const { return FViewTop; }
  void SetViewTop(int32_t Value);
  int32_t ViewWidth() const { return FViewWidth; }
  void SetViewWidth(int32_t Value);
  int32_t ViewHeight() const { return FViewHeight; }
  void SetViewHeight(int32_t Value);

  // Hot rectangles, edges included.
  int32_t PlusLeft = 22;
  int32_t PlusTop = 100;
  int32_t PlusRight = 34;
  int32_t PlusBottom = 112;
  int32_t MinusLeft = 72;
  int32_t MinusTop = 100;
  int32_t MinusRight = 84;
  int32_t MinusBottom = 112;
  // Tooltips of the plus and the minus glyph; Hint holds for the rest.
  std::string PlusHint;
  std::string MinusHint;

  // Stored for the settings; the magnifier itself does not read it.
  bool Coordinate() const { return FCoordinate; }
  void SetCoordinate(bool Value) { FCoordinate = Value; }

  void ShowPoint(int32_t X, int32_t Y) override;
  std::string HintAt(int32_t X, int32_t Y, TRect& Area) const override;
  void Paint() override;

 protected:
  // The press state is the one the bars and the slider share.
  void MouseLeft() override;
  void MousePressed(TMouseButton Button, int32_t X, int32_t Y) override;
  void MouseReleased(TMouseButton Button, int32_t X, int32_t Y) override;

  kerfa::Bitmap FBitmap;
  TKerfaBox* FKerfaBox = nullptr;
  int32_t FZoom = 4;
  int32_t FViewLeft = 10;
  int32_t FViewTop = 10;
  int32_t FViewWidth = 20;
  int32_t FViewHeight = 20;
  bool FCoordinate = true;
};

}  // namespace kerfa
