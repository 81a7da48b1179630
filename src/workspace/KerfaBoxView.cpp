// The workspace as a control: creation, the loaded image, zoom, the
// viewport's scroll origin and the control's size.
#include <cstring>

#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Targa.h"
#include "common/ByteStream.h"
#include "common/MyProc.h"
#include "common/Rounding.h"
#include "platform/Services.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

// Nearest-pixel scaling of the whole of Source onto the whole of Target
// (both 24 bits): target pixel d takes source pixel d * source / target.
void ScaleBitmap(const Bitmap& Source, Bitmap& Target) {
  const int32_t SW = Source.Width();
  const int32_t SH = Source.Height();
  const int32_t TW = Target.Width();
  const int32_t TH = Target.Height();
  if (SW == 0 || SH == 0 || TW == 0 || TH == 0) return;
  std::vector<int32_t> Columns(TW);
  for (int32_t X = 0; X < TW; ++X)
    Columns[X] = int32_t(int64_t(X) * SW / TW) * 3;
  for (int32_t Y = 0; Y < TH; ++Y) {
    const uint8_t* From = Source.ScanLine(int32_t(int64_t(Y) * SH / TH));
    uint8_t* To = Target.ScanLine(Y);
    for (int32_t X = 0; X < TW; ++X) std::memcpy(To + X * 3, From + Columns[X], 3);
  }
}

}  // namespace

TKerfaBox::TKerfaBox(TForm* Owner)
    : TGraphicControl(Owner),
      FLines(std::make_unique<std::array<TGridLine, kMaxLines>>()),
      FCells(std::make_unique<std::array<TGridCell, kMaxCells>>()),
      FBoxes(std::make_unique<std::array<TSliceBox, kMaxBoxes>>()),
      FBanks(std::make_unique<std::array<TGridBank, kBankCount>>()) {
  SetBounds(Left(), Top(), 50, 50);
  FireResize();
  FPanTimer.SetInterval(2);
  FPanTimer.OnTimer = [this] { PanTimerTick(); };
  FBoxMenu = {{"&Cut non selected boxes ..."}, {"Cut &selected boxes ..."},
              {"Cut &this box ..."},           {"-"},
              {"&Load picture ..."},           {"&Clear selected box"},
              {"Clear &grids"}};
}

TKerfaBox::~TKerfaBox() = default;

int32_t TKerfaBox::ToScreen(int32_t V) const {
  return BankersRound(V * FZoomFactor);
}

int32_t TKerfaBox::ToImage(int32_t V) const {
  return BankersRound(V / FZoomFactor);
}

void TKerfaBox::LoadImage(const std::string& FileName) {
  SetSourceFileName(FileName);
}

void TKerfaBox::SetSourceFileName(const std::string& Name) {
  if (Name == FSourceFileName) return;
  if (!FileExists(Name)) {
    Services().ShowMessage("File does not exist!");
    FSourceFileName.clear();
    return;
  }
  FSourceFileName = Name;
  Bitmap Loaded;
  if (RightChars(LowerCaseAscii(Trim(Name)), 4) == ".tga") {
    TTargaImage Targa;
    Targa.LoadTgaFile(Name);
    Loaded = Targa.ToBitmap();
  } else if (ImageHolder) {
    ImageHolder->LoadImageFile(Name);
    Loaded = ImageHolder->GetBitmap();
  } else {
    Loaded = LoadBmpFile(Name);
  }
  AssignImage(Loaded);
}

void TKerfaBox::RescaleView() {
  FViewBitmap = Bitmap(ToScreen(FSourceBitmap.Width()),
                       ToScreen(FSourceBitmap.Height()));
  ScaleBitmap(FSourceBitmap, FViewBitmap);
}

void TKerfaBox::FireResize() {
  if (OnResize) OnResize(this, Width(), Height());
}

void TKerfaBox::ApplyAutoSize() {
  int32_t H = FViewBitmap.Height();
  if (FMaxHeight < H) H = FMaxHeight;
  SetHeight(H);
  int32_t W = FViewBitmap.Width();
  if (FMaxWidth < W) W = FMaxWidth;
  SetWidth(W);
}

void TKerfaBox::UpdateBarRanges(bool ResetPositions) {
  if (FHorizontalBar) {
    const int32_t Shown = ToImage(Width());
    const int32_t W = FSourceBitmap.Width();
    FHorizontalBar->SetRange(Shown < W ? W - Shown : 0);
    if (ResetPositions) FHorizontalBar->SetPosition(0);
  }
  if (FVerticalBar) {
    const int32_t Shown = ToImage(Height());
    const int32_t H = FSourceBitmap.Height();
    FVerticalBar->SetRange(Shown < H ? H - Shown : 0);
    if (ResetPositions) FVerticalBar->SetPosition(0);
  }
}

void TKerfaBox::AssignImage(Bitmap& Source) {
  Source.SetPixelFormat(PixelFormat::pf24bit);
  FSourceBitmap = Source;
  FStartLeft = 0;
  FStartTop = 0;
  RescaleView();
  FEmpty = false;
  if (FAutoSize) {
    ApplyAutoSize();
    FireResize();
  }
  UpdateBarRanges(true);
  SnapLines();
  if (FLockGrid) BuildBoxes();
  Invalidate();
}

void TKerfaBox::SetZoom(int32_t Value) {
  if (Value == FZoom) return;
  FZoom = Value < 10 ? 10 : Value > 800 ? 800 : Value;
  FZoomFactor = FZoom / 100.0;
  RescaleView();
  FStartLeft = 0;
  FStartTop = 0;
  if (FAutoSize) {
    ApplyAutoSize();
    FireResize();
  }
  UpdateBarRanges(true);
  SnapLines();
  Invalidate();
}

void TKerfaBox::SetStartLeft(int32_t Value) {
  if (Value == FStartLeft) return;
  const int32_t Limit = ToImage(FViewBitmap.Width() - Width());
  FStartLeft = Value > Limit ? Limit : Value;
  if (FHorizontalBar) FHorizontalBar->SetPosition(FStartLeft);
  ComposeView();
}

void TKerfaBox::SetStartTop(int32_t Value) {
  if (Value == FStartTop) return;
  const int32_t Limit = ToImage(FViewBitmap.Height() - Height());
  FStartTop = Value > Limit ? Limit : Value;
  if (FVerticalBar) FVerticalBar->SetPosition(FStartTop);
  ComposeView();
}

void TKerfaBox::SetMaxWidth(int32_t Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  SetWidth(FViewBitmap.Width());
  if (FMaxWidth < Width()) {
    SetWidth(FMaxWidth);
    ComposeView();
  }
  if (FHorizontalBar)
    FHorizontalBar->SetRange(Width() < FViewBitmap.Width()
                                 ? FSourceBitmap.Width() - ToImage(Width())
                                 : 0);
  FireResize();
}

void TKerfaBox::SetMaxHeight(int32_t Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  SetHeight(FViewBitmap.Height());
  if (FMaxHeight < Height()) {
    SetHeight(FMaxHeight);
    ComposeView();
  }
  if (FVerticalBar)
    FVerticalBar->SetRange(Height() < FViewBitmap.Height()
                               ? FSourceBitmap.Height() - ToImage(Height())
                               : 0);
  FireResize();
}

void TKerfaBox::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (!Value) return;
  ApplyAutoSize();
  if (FHorizontalBar)
    FHorizontalBar->SetRange(Width() < FViewBitmap.Width()
                                 ? FSourceBitmap.Width() - ToImage(Width())
                                 : 0);
  if (FVerticalBar)
    FVerticalBar->SetRange(Height() < FViewBitmap.Height()
                               ? FSourceBitmap.Height() - ToImage(Height())
                               : 0);
  FireResize();
  Invalidate();
}

void TKerfaBox::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TKerfaBox::SetHorizontalBar(IKerfaBar* Bar) {
  if (!Bar) {
    FHorizontalBar = nullptr;
    return;
  }
  FHorizontalBar = Bar;
  Bar->BarControl().SetWidth(Width());
  const int32_t Range = FSourceBitmap.Width() - ToImage(Width());
  Bar->SetRange(Range > 0 ? Range : 0);
  Bar->SetOrientation(TKerfaBarOrientation::boHorizontal);
  if (!Bar->KerfaBox()) Bar->SetKerfaBox(this);
}

void TKerfaBox::SetVerticalBar(IKerfaBar* Bar) {
  if (!Bar) {
    FVerticalBar = nullptr;
    return;
  }
  FVerticalBar = Bar;
  Bar->BarControl().SetHeight(Height());
  const int32_t Range = FSourceBitmap.Height() - ToImage(Height());
  Bar->SetRange(Range > 0 ? Range : 0);
  Bar->SetOrientation(TKerfaBarOrientation::boVertical);
  if (!Bar->KerfaBox()) Bar->SetKerfaBox(this);
}

void TKerfaBox::SetKerfaLookUp(IKerfaLookUp* Value) {
  FKerfaLookUp = Value;
  if (Value && !Value->KerfaBox()) Value->SetKerfaBox(this);
}

}  // namespace kerfa
