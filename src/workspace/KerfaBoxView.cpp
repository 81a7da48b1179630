// The workspace as a control: creation, the loaded image, zoom, the
// viewport's scroll origin and the control's size.
#include <algorithm>
#include <limits>
#include <utility>

#include "codecs/ImageHolder.h"
#include "common/ByteStream.h"
#include "common/ReadProgress.h"
#include "common/Rounding.h"
#include "platform/Services.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

// Pictures larger than this show in the caption how far their reading has
// come; smaller ones are read before anyone waits.
constexpr int64_t kProgressPixels = 50'000'000;

// The window is busy while a picture is read, and a large picture whose
// header tells its size shows the part read in the caption.
class TReadingShown {
 public:
  explicit TReadingShown(const std::string& FileName)
      : FScope([this](int64_t Done, int64_t Total) { Show(Done, Total); }) {
    try {
      const std::optional<TImageHeader> Header = ReadImageHeader(FileName);
      FLarge = Header && int64_t(Header->Width) * Header->Height >
                             kProgressPixels;
    } catch (const std::exception&) {
    }
    Services().ShowBusy(true);
  }
  ~TReadingShown() {
    Services().ShowProgress("");
    Services().ShowBusy(false);
  }
  TReadingShown(const TReadingShown&) = delete;
  TReadingShown& operator=(const TReadingShown&) = delete;

 private:
  void Show(int64_t Done, int64_t Total) {
    if (!FLarge || Total <= 0) return;
    const int Percent = int(Done * 100 / Total);
    if (Percent == FPercent) return;
    FPercent = Percent;
    Services().ShowProgress("reading " + std::to_string(Percent) + " %");
  }

  TReadProgressScope FScope;
  bool FLarge = false;
  int FPercent = -1;
};

}  // namespace

TKerfaBox::TKerfaBox(TForm* Owner) : TGraphicControl(Owner) {
  FGrid.SetView(this);
  // The window's edits can be undone.
  FGrid.KeepHistory(true);
  SetBounds(Left(), Top(), 50, 50);
  FireResize();
  FPanTimer.SetInterval(2);
  FPanTimer.OnTimer = [this] { PanTimerTick(); };
  FBoxMenu = {{"&Cut non selected boxes ..."},
              {"Cut &selected boxes ..."},
              {"Cut &this box ..."},
              {"-"},
              {"&Load picture ..."},
              {"&Clear selected box"},
              {"Clear &grids"}};
}

TKerfaBox::~TKerfaBox() = default;

int32_t TKerfaBox::ToScreen(int32_t V) const {
  // NOTE: a coordinate from a grid file may lie far outside the picture; at
  // a zoom above 100 % its screen position saturates at the ends of the
  // range instead of overflowing.
  const double Screen = V * FZoomFactor;
  if (Screen >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (Screen <= double(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return BankersRound(Screen);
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
    Services().ShowMessage("File does not exist!\n" + Name);
    FSourceFileName.clear();
    return;
  }
  FSourceFileName = Name;
  TLoadedPicture Picture;
  {
    TReadingShown Reading(Name);
    Picture = LoadPicture(Name, ImageHolder);
  }
  InstallImage(std::move(Picture.Picture), std::move(Picture.Alpha));
  // The picture is shown as far as the file holds it, and the user is told.
  if (ImageHolder)
    if (const std::optional<int32_t> Missing = ImageHolder->MissingFromRow())
      Services().ShowMessage(
          EarlyEndText(Name, FSourceBitmap.Height(), *Missing,
                       ImageHolder->MissingOrder()));
}

void TKerfaBox::FireResize() {
  if (OnResize) OnResize(this, Width(), Height());
}

int32_t TKerfaBox::ImageExtent(TAxis A) const {
  return A == TAxis::X ? FSourceBitmap.Width() : FSourceBitmap.Height();
}

int32_t TKerfaBox::ViewExtent(TAxis A) const {
  return ToScreen(ImageExtent(A));
}

int32_t TKerfaBox::ClientExtent(TAxis A) const {
  return A == TAxis::X ? Width() : Height();
}

void TKerfaBox::SetClientExtent(TAxis A, int32_t Value) {
  if (A == TAxis::X)
    SetWidth(Value);
  else
    SetHeight(Value);
}

IKerfaBar* TKerfaBox::Bar(TAxis A) const {
  return A == TAxis::X ? FHorizontalBar : FVerticalBar;
}

void TKerfaBox::ApplyAutoSize() {
  for (TAxis A : {TAxis::Y, TAxis::X})
    SetClientExtent(A, std::min(ViewExtent(A), MaxExtent(A)));
}

void TKerfaBox::UpdateBarRanges(bool ResetPositions) {
  for (TAxis A : kAxes) {
    IKerfaBar* B = Bar(A);
    if (!B) continue;
    const int32_t Shown = ToImage(ClientExtent(A));
    const int32_t Size = ImageExtent(A);
    B->SetRange(Shown < Size ? Size - Shown : 0);
    if (ResetPositions) B->SetPosition(0);
  }
}

void TKerfaBox::AssignImage(Bitmap& Source) {
  Source.SetPixelFormat(PixelFormat::pf24bit);
  InstallImage(Bitmap(Source));
}

void TKerfaBox::InstallImage(Bitmap&& Picture, Bitmap&& Alpha) {
  FSourceBitmap = std::move(Picture);
  FSourceAlpha = std::move(Alpha);
  // A bilevel picture stays at 1 bit (the view and the cut take it as it
  // is); any other depth is made 24 bits.
  if (FSourceBitmap.Format() != PixelFormat::pf1bit)
    FSourceBitmap.SetPixelFormat(PixelFormat::pf24bit);
  FGrid.SetImageSize(FSourceBitmap.Width(), FSourceBitmap.Height());
  FStartLeft = 0;
  FStartTop = 0;
  FEmpty = false;
  if (FAutoSize) {
    ApplyAutoSize();
    FireResize();
  }
  UpdateBarRanges(true);
  FGrid.SnapLines();
  // Ends brought back to a smaller picture's edges can make lines identical.
  FGrid.MergeIdenticalLines();
  if (FGrid.LockGrid()) FGrid.BuildBoxes();
  Invalidate();
}

void TKerfaBox::SetZoom(int32_t Value) {
  if (Value == FZoom) return;
  FZoom = Value < 10 ? 10 : Value > 800 ? 800 : Value;
  FZoomFactor = FZoom / 100.0;
  FStartLeft = 0;
  FStartTop = 0;
  if (FAutoSize) {
    ApplyAutoSize();
    FireResize();
  }
  UpdateBarRanges(true);
  FGrid.SnapLines();
  Invalidate();
}

void TKerfaBox::SetStart(TAxis A, int32_t Value) {
  if (Value == Start(A)) return;
  const int32_t Limit = ToImage(ViewExtent(A) - ClientExtent(A));
  Start(A) = Value > Limit ? Limit : Value;
  if (IKerfaBar* B = Bar(A)) B->SetPosition(Start(A));
  ComposeView();
}

void TKerfaBox::SetStartLeft(int32_t Value) { SetStart(TAxis::X, Value); }
void TKerfaBox::SetStartTop(int32_t Value) { SetStart(TAxis::Y, Value); }

int32_t TKerfaBox::BarRangeByView(TAxis A) const {
  return ClientExtent(A) < ViewExtent(A)
             ? ImageExtent(A) - ToImage(ClientExtent(A))
             : 0;
}

void TKerfaBox::SetMaxExtent(TAxis A, int32_t Value) {
  if (Value == MaxExtent(A)) return;
  (A == TAxis::X ? FMaxWidth : FMaxHeight) = Value;
  SetClientExtent(A, ViewExtent(A));
  if (MaxExtent(A) < ClientExtent(A)) {
    SetClientExtent(A, MaxExtent(A));
    ComposeView();
  }
  if (IKerfaBar* B = Bar(A)) B->SetRange(BarRangeByView(A));
  FireResize();
}

void TKerfaBox::SetMaxWidth(int32_t Value) { SetMaxExtent(TAxis::X, Value); }
void TKerfaBox::SetMaxHeight(int32_t Value) { SetMaxExtent(TAxis::Y, Value); }

void TKerfaBox::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (!Value) return;
  ApplyAutoSize();
  for (TAxis A : kAxes)
    if (IKerfaBar* B = Bar(A)) B->SetRange(BarRangeByView(A));
  FireResize();
  Invalidate();
}

void TKerfaBox::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TKerfaBox::AttachBar(TAxis A, IKerfaBar* B) {
  (A == TAxis::X ? FHorizontalBar : FVerticalBar) = B;
  if (!B) return;
  if (A == TAxis::X)
    B->BarControl().SetWidth(Width());
  else
    B->BarControl().SetHeight(Height());
  const int32_t Range = ImageExtent(A) - ToImage(ClientExtent(A));
  B->SetRange(Range > 0 ? Range : 0);
  B->SetOrientation(A == TAxis::X ? TKerfaBarOrientation::boHorizontal
                                  : TKerfaBarOrientation::boVertical);
  if (!B->KerfaBox()) B->SetKerfaBox(this);
}

void TKerfaBox::SetHorizontalBar(IKerfaBar* B) { AttachBar(TAxis::X, B); }
void TKerfaBox::SetVerticalBar(IKerfaBar* B) { AttachBar(TAxis::Y, B); }

void TKerfaBox::SetKerfaLookUp(IKerfaLookUp* Value) {
  FKerfaLookUp = Value;
  if (Value && !Value->KerfaBox()) Value->SetKerfaBox(this);
}

}  // namespace kerfa
