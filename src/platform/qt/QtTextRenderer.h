#pragma once
// Text through Qt's font rasteriser. The program's font names map to the
// installed faces: "MS Sans Serif" and "Arial" to Liberation Sans, "Courier
// New" to Liberation Mono; a negative height is a pixel size.
#include <QFont>

#include "platform/Canvas.h"

namespace kerfa {

// The Qt font for a font of the program; also used by the dialogs.
QFont QtFont(const TFont& Font);

class TQtTextRenderer : public ITextRenderer {
 public:
  TPoint TextExtent(const TFont& Font, const std::string& Text) override;
  void DrawText(const TFont& Font, const std::string& Text,
                Bitmap& Cell) override;
};

}  // namespace kerfa
