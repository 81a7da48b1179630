#pragma once
// Metafiles drawn by Qt's SVG renderer, installed for a test as the window
// installs it for the program's life.
#include "codecs/Metafile.h"
#include "platform/qt/QtSvgRenderer.h"

namespace kerfa::test {

class TQtSvgRendererScope {
 public:
  TQtSvgRendererScope() : FPrevious(SetSvgRenderer(&FRenderer)) {}
  ~TQtSvgRendererScope() { SetSvgRenderer(FPrevious); }
  TQtSvgRendererScope(const TQtSvgRendererScope&) = delete;
  TQtSvgRendererScope& operator=(const TQtSvgRendererScope&) = delete;

 private:
  TQtSvgRenderer FRenderer;
  ISvgRenderer* FPrevious;
};

}  // namespace kerfa::test
