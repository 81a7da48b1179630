#pragma once
// What the workspace asks of the controls around it. The scroll bars, the
// magnifier and the info panel implement these, so the workspace builds and
// runs before any of them exists.
#include <cstdint>
#include <string>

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
  virtual void ShowPosition(int32_t X, int32_t Y) = 0;
  virtual void ShowBoxInfo(int32_t Left, int32_t Top, int32_t Width,
                           int32_t Height, const std::string& Name) = 0;
};

}  // namespace kerfa
