#pragma once
// A workspace on a real form with scripted services, and a scroll bar
// stand-in that records what the workspace sets.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "codecs/ImageHolder.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "platform/Form.h"
#include "platform/TestServices.h"
#include "support/TestData.h"
#include "workspace/KerfaBox.h"

namespace kerfa::test {

class TRecordingBar : public IKerfaBar {
 public:
  explicit TRecordingBar(TForm* Form) : FControl(Form) {}
  TGraphicControl& BarControl() override { return FControl; }
  int32_t Range() const override { return FRange; }
  void SetRange(int32_t Value) override { FRange = Value; }
  int32_t Position() const override { return FPosition; }
  void SetPosition(int32_t Value) override { FPosition = Value; }
  void SetPositionValue(int32_t Value) override { FPosition = Value; }
  void PaintNow() override { ++Paints; }
  void SetOrientation(TKerfaBarOrientation Value) override {
    Orientation = Value;
  }
  TKerfaBox* KerfaBox() const override { return FBox; }
  void SetKerfaBox(TKerfaBox* Value) override { FBox = Value; }

  TKerfaBarOrientation Orientation = TKerfaBarOrientation::boHorizontal;
  int32_t Paints = 0;

 private:
  TGraphicControl FControl;
  int32_t FRange = -1;
  int32_t FPosition = -1;
  TKerfaBox* FBox = nullptr;
};

// Records the files of every drag started.
struct RecordingDragSource : IKerfaDragSource {
  std::vector<std::vector<std::string>> Drags;
  void StartDrag(const std::vector<std::string>& Files) override {
    Drags.push_back(Files);
  }
};

// A W x H picture whose pixel (x, y) has red x, green y, blue 77 (mod 256).
inline Bitmap Gradient(int32_t W, int32_t H) {
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      B.SetPixel(X, Y, RGB(uint8_t(X), uint8_t(Y), 77));
  return B;
}

inline Bitmap Plain(int32_t W, int32_t H, TColor Color) {
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) B.SetPixel(X, Y, Color);
  return B;
}

// Loads the alpha plane Plane into Box as the program reads a picture with
// transparency: from a PNG file written into Dir, through Holder.
inline void LoadTransparent(TKerfaBox& Box, TImageHolder& Holder,
                            const Bitmap& Plane, const TempDir& Dir) {
  const std::string File = Dir.File("transparent.png");
  WriteFileBytes(File, EncodePngWithAlpha(Plane, 0, 0));
  Box.ImageHolder = &Holder;
  Box.SetMaxWidth(240);
  Box.SetMaxHeight(240);
  Box.LoadImage(File);
}

struct WorkspaceFixture : ::testing::Test, GridLines {
  TTestServices Host{true};
  TForm Form;
  TKerfaBox Box{&Form};

  WorkspaceFixture() { Form.SetClientSize(1200, 900); }

  void Load(Bitmap Picture) {
    Box.SetMaxWidth(2000);
    Box.SetMaxHeight(2000);
    Box.AssignImage(Picture);
  }
  // Moves to (X, Y) and presses button B there.
  void Press(TMouseButton B, int X, int Y, uint32_t Keys = 0) {
    const uint32_t Button = B == TMouseButton::mbLeft    ? MK_LBUTTON
                            : B == TMouseButton::mbRight ? MK_RBUTTON
                                                         : MK_MBUTTON;
    Form.MouseMove(X, Y, Keys);
    Form.MouseDown(B, X, Y, Keys | Button);
  }
  // What is on the screen equals a full redraw from the tables.
  ::testing::AssertionResult ScreenMatchesTables() {
    const Bitmap Shown = Form.Framebuffer();
    Form.ProcessPaint();
    if (Shown == Form.Framebuffer()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "screen differs from a redraw";
  }
};

}  // namespace kerfa::test
