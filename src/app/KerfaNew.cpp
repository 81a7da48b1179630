#include "KerfaNew.h"

namespace kerfa {

TForm1::TForm1() {
  Caption = "Kerfa";
  FKerfaBox1 = std::make_unique<TKerfaBox>(this);
  TKerfaBox& Box = *FKerfaBox1;
  Box.Name = "KerfaBox1";
  Box.SetBounds(117, 113, 0, 0);
  Box.SetAutoSize(true);
  Box.SetMaxWidth(553);
  Box.SetMaxHeight(296);
  Box.SetZoom(100);
  Box.ZoomStep = 5;
  Box.ImageHolder = &FImageHolder1;
  Box.OnResize = [this](TKerfaBox* Sender, int32_t W, int32_t H) {
    KerfaBox1Resize(Sender, W, H);
  };
  SetBounds(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const std::vector<std::string>& Parameters) {
  FParameterCount = Parameters.empty() ? 0 : int32_t(Parameters.size()) - 1;
  FProgramPath = Parameters.empty() ? std::string() : Parameters[0];
  SetColor(RGB(192, 192, 192));
  Resize();
  if (FParameterCount >= 1) FKerfaBox1->LoadImage(Parameters[1]);
}

void TForm1::FormDestroy() {}

void TForm1::Resize() {
  if (FResizing) return;
  FResizing = true;
  if (Height() < kMinHeight) SetHeight(kMinHeight);
  if (Width() < kMinWidth) SetWidth(kMinWidth);
  if (FKerfaBox1) {
    FKerfaBox1->SetMaxWidth(Width() - 141);
    FKerfaBox1->SetMaxHeight(Height() - 162);
  }
  FResizing = false;
}

void TForm1::WMDropFiles(const std::vector<std::string>& Files) {
  // NOTE: the whole path of the first file is used; a long path is never
  // cut short.
  if (Files.empty()) return;
  FKerfaBox1->LoadImage(Files[0]);
}

void TForm1::KerfaBox1Resize(TKerfaBox*, int32_t, int32_t) {
  // The lock button that sits beyond the workspace's corner arrives with
  // the action buttons.
  Invalidate();
}

}  // namespace kerfa
