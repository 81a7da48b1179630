#include "KerfaNew.h"

#include "platform/Services.h"

namespace kerfa {

void TEditBox::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  if (OnChange) OnChange();
}

void TEditBox::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (OnChange) OnChange();
}

void TEditBox::SetFocus() {
  if (OnFocus) OnFocus();
}

TForm1::TForm1() {
  FEdit1.Bounds = TRect{370, 96, 370 + 101, 96 + 11};
  FEdit1.Color = 0x8C8C8C;
  Caption = "Kerfa";
  FKerfaBox1 = std::make_unique<TKerfaBox>(this);
  TKerfaBox& Box = *FKerfaBox1;
  Box.Name = "KerfaBox1";
  Box.SetBounds(117, 113, 0, 0);
  Box.SetAutoSize(true);
  Box.SetMaxWidth(553);
  Box.SetMaxHeight(296);
  Box.SetZoom(100);
  Box.ImageHolder = &FImageHolder1;
  Box.Edit = &FEdit1;
  Box.DragSource = &FDragSource;
  Box.DropExt = ".bmp";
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
  FEdit1.Bounds.Bottom = FEdit1.Bounds.Top + 15;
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

void TForm1::Edit1KeyDown() {
  // The keyboard state decides, not the key of the message.
  if (!IsKeyDown(VK_TAB) && !IsKeyDown(VK_RETURN)) return;
  FKerfaBox1->RenameBox(FEdit1.Tag(), FEdit1.Text());
  FEdit1.SetVisible(false);
}

void TForm1::KerfaBox1Resize(TKerfaBox*, int32_t, int32_t) {
  // The lock button that sits beyond the workspace's corner arrives with
  // the action buttons.
  Invalidate();
}

}  // namespace kerfa
