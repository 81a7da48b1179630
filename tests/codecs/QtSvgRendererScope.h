#pragma once
// Metafiles drawn by Qt's SVG renderer, installed for a test as the window
// installs it for the program's life.
#include "codecs/Metafile.h"
#include "common/Host.h"
#include "platform/qt/QtSvgRenderer.h"

namespace kerfa::test {

class TQtSvgRendererScope {
 public:
  TQtSvgRendererScope() : FPrevious(Host()) {
    THost WithRenderer = FPrevious;
    WithRenderer.SvgRenderer = &FRenderer;
    InstallHost(WithRenderer);
  }
  ~TQtSvgRendererScope() { InstallHost(FPrevious); }
  TQtSvgRendererScope(const TQtSvgRendererScope&) = delete;
  TQtSvgRendererScope& operator=(const TQtSvgRendererScope&) = delete;

 private:
  TQtSvgRenderer FRenderer;
  THost FPrevious;
};

}  // namespace kerfa::test
