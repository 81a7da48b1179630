#pragma once
// What the workspace asks of the controls around it. The scroll bars, the
// magnifier and the info panel implement these, so the workspace builds and
// runs before any of them exists.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Control.h"

namespace kerfa {

class TKerfaBox;

enum class TKerfaBarOrientation { boHorizontal, boVertical };

class IKerfaBar {
 public:
  virtual ~IKerfaBar() = default;
  virtual TGraphicControl& BarControl() = 0;
  virtual int32_t Range() const = 0;
  virtual void SetRange(int32_t Value) = 0;
  virtual int32_t Position() const = 0;
  virtual void SetPosition(int32_t Value) = 0;
  // Stores a position without the setter's side effects (no change event).
  virtual void SetPositionValue(int32_t Value) = 0;
  // Draws the bar at once.
  virtual void PaintNow() = 0;
  virtual void SetOrientation(TKerfaBarOrientation Value) = 0;
  virtual TKerfaBox* KerfaBox() const = 0;
  virtual void SetKerfaBox(TKerfaBox* Value) = 0;
};

class IKerfaLookUp {
 public:
  virtual ~IKerfaLookUp() = default;
  virtual TKerfaBox* KerfaBox() const = 0;
  virtual void SetKerfaBox(TKerfaBox* Value) = 0;
  // Shows the source image around the image point (X, Y).
  virtual void ShowPoint(int32_t X, int32_t Y) = 0;
};

class IKerfaInfoPanel {
 public:
  virtual ~IKerfaInfoPanel() = default;
  // The panel is rolled up: it shows nothing.
  virtual bool IsPanelUp() const = 0;
  virtual void ShowPosition(int32_t X, int32_t Y) = 0;
  // The box under the image point (X, Y).
  virtual void ShowBoxInfo(int32_t X, int32_t Y, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height,
                           const std::string& Name) = 0;
};

// The edit box in which a box is named.
class IKerfaEdit {
 public:
  virtual ~IKerfaEdit() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& Value) = 0;
  virtual int32_t Tag() const = 0;
  virtual void SetTag(int32_t Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual void SetFocus() = 0;
};

// Offers files to the file manager by drag and drop.
class IKerfaDragSource {
 public:
  virtual ~IKerfaDragSource() = default;
  // Runs the drag loop over Files; returns when they were dropped or the
  // drag was cancelled.
  virtual void StartDrag(const std::vector<std::string>& Files) = 0;
};

}  // namespace kerfa
