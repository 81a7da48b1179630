#pragma once
// The scroll bar: its position is the workspace's scroll origin along one
// axis, in source-image pixels. Arrow and track presses step it and repeat
// while held; the thumb is dragged by following the pointer.
#include "controls/KerfaTrack.h"

namespace kerfa {

class TKerfaBar : public TKerfaTrack, public IKerfaBar {
 public:
  explicit TKerfaBar(TForm* Owner);
  ~TKerfaBar() override;

  TKerfaBox* KerfaBox() const override { return FKerfaBox; }
  // Takes the range from the workspace's image, sets its scroll origin and
  // links itself to it when the workspace has no bar of this axis yet.
  void SetKerfaBox(TKerfaBox* Value) override;
  void SetPosition(int32_t Value) override;

  // What the workspace calls.
  TGraphicControl& BarControl() override { return *this; }
  int32_t Range() const override { return FRange; }
  void SetRange(int32_t Value) override { TKerfaTrack::SetRange(Value); }
  int32_t Position() const override { return FPosition; }
  void SetPositionValue(int32_t Value) override { FPosition = Value; }
  void PaintNow() override { Paint(); }
  void SetOrientation(TKerfaBarOrientation Value) override {
    TKerfaTrack::SetOrientation(Value);
  }

 protected:
  void RepeatStep() override;
  void DragStep() override;
  void EndPress() override { StopTimers(); }

 private:
  // The workspace's scroll range along this bar's axis, or 0.
  int32_t WorkspaceRange() const;
  void ScrollWorkspace();

  TKerfaBox* FKerfaBox = nullptr;
};

}  // namespace kerfa
