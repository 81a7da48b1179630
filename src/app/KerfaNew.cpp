/*
 * Builds the main window from a fixed design. It creates and places every skinned control, links
 * the buttons, bars, panels, magnifier and zoomer to the one workspace, and wires their events to
 * the form's handlers. The constructor sets up the edit boxes, then runs CreateControls, then sets
 * the window bounds. FormCreate later reads the command line, sets the grey colour, lays out
 * through Resize and loads settings before opening a picture given as the first argument. Resize
 * ties the workspace's maximum size to the window, Paint draws a drop hint while no picture is
 * open, and FormDestroy saves settings.
 */
#include "KerfaNew.h"

#include "app/Skins.h"
#include "platform/Canvas.h"
#include "platform/Services.h"

namespace kerfa {

// Each setter calls OnChange only when the value really changes, so setting the same text or
// visibility again notifies nobody.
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
  // Focus is only forwarded; the edit box keeps no focus state of its own.
  if (OnFocus) OnFocus();
}

namespace {

// Whether a button loads its skin picture or stays without one.
enum class TButtonPicture { Skin, Empty };

// The settings every action button of the window shares: two glyphs, the
// size of one glyph, the workspace (unless Box is null), the designer's
// outline on the main buttons only, and the skin named after the button.
void SetUpButton(TKerfaButton& Button, const std::string& Name, int32_t Left,
                 int32_t Top, int32_t Width, int32_t Height, TKerfaBox* Box,
                 TKerfaBoxAction ActionL, bool LineVisible,
                 TButtonPicture Picture = TButtonPicture::Skin) {
  Button.Name = Name;
  // Every button gets two glyphs and auto size.
  Button.SetGlyphCount(2);
  Button.SetAutoSize(true);
  Button.SetBounds(Left, Top, Width, Height);
  // A null Box leaves the button unattached to the workspace. Such buttons act through their
  // OnClick.
  Button.KerfaBox = Box;
  Button.KerfaBoxActionL = ActionL;
  Button.SetLineVisible(LineVisible);
  if (Picture == TButtonPicture::Skin)
    Button.SetPicture(LoadSkin(Name + ".Picture"));
}

void SetUpBar(TKerfaBar& Bar, const char* Name, int32_t Left, int32_t Top,
              int32_t Width, int32_t Height, TKerfaBarOrientation Orientation) {
  Bar.Name = Name;
  Bar.SetBounds(Left, Top, Width, Height);
  // Bars start disabled with an empty range and position 0.
  Bar.SetEnabled(false);
  Bar.SetOrientation(Orientation);
  Bar.SetRange(0);
  Bar.SmallStep = 1;
  Bar.LargeStep = 5;
  Bar.SetPositionValue(0);
  // Each of the three skins is looked up by the bar's name plus the part's name.
  Bar.SetBarBitmap(LoadSkin(Bar.Name + ".BarBitmap"));
  Bar.SetScrollBitmap(LoadSkin(Bar.Name + ".ScrollBitmap"));
  Bar.SetArrowsBitmap(LoadSkin(Bar.Name + ".ArrowsBitmap"));
}

// A bank button's vertical place. Bank 0 lies lowest, at 333, below banks 1 to 9, which run down
// the strip from 121 to 309.
struct TBankPlace {
  int32_t Top;
  int32_t Height;
};
// Bank n's button, by n.
constexpr TBankPlace kBankPlaces[10] = {
    {333, 10}, {121, 14}, {146, 13}, {168, 13}, {193, 11},
    {216, 10}, {239, 11}, {262, 11}, {286, 10}, {309, 9}};
// Store and recall actions indexed by bank number, in the same order as kBankPlaces.
constexpr TKerfaBoxAction kStore[10] = {daSGTM0, daSGTM1, daSGTM2, daSGTM3,
                                        daSGTM4, daSGTM5, daSGTM6, daSGTM7,
                                        daSGTM8, daSGTM9};
constexpr TKerfaBoxAction kRecall[10] = {daLGFM0, daLGFM1, daLGFM2, daLGFM3,
                                         daLGFM4, daLGFM5, daLGFM6, daLGFM7,
                                         daLGFM8, daLGFM9};

// The settings both info panels share; the skin, by the panel's name, comes
// last, once the strip height is known.
void SetUpPanel(TKerfaInfoPanel& Panel, const char* Name, int32_t Left,
                int32_t DownY) {
  Panel.Name = Name;
  Panel.SetLeft(Left);
  // Both panels share top 54 and start with IsPanelUp false. Their Up and Down arrow areas are
  // each 12 by 12 at x 151, and only the Down area's y differs per panel.
  Panel.SetTop(54);
  Panel.SetIsPanelUp(false);
  Panel.SetLineVisible(true);
  Panel.SetUpHeight(13);
  Panel.SetUpX(151);
  Panel.SetUpY(0);
  Panel.SetUpW(12);
  Panel.SetUpH(12);
  Panel.SetDownX(151);
  Panel.SetDownY(DownY);
  Panel.SetDownW(12);
  Panel.SetDownH(12);
  // The skin is loaded after all the geometry is set.
  Panel.SetPicture(LoadSkin(std::string(Name) + ".Picture"));
}

}  // namespace

TForm1::TForm1() {
  // The rename edit starts 101 by 11 at 370, 96. FormCreate later makes it 15 high.
  FEdit1.Bounds = TRect{370, 96, 370 + 101, 96 + 11};
  FEdit1.Color = 0x8C8C8C;
  FPositionEdit.Color = 0x8C8C8C;
  Caption = "Kerfa";
  // CreateControls runs before SetBounds, so the controls exist when the window takes its design
  // size.
  CreateControls();
  SetBounds(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);
}

TKerfaButton& TForm1::BankButton(int32_t N) {
  TKerfaButton* Buttons[10] = {&dbMemory0, &dbMemory1, &dbMemory2, &dbMemory3,
                               &dbMemory4, &dbMemory5, &dbMemory6, &dbMemory7,
                               &dbMemory8, &dbMemory9};
  // N must lie in 0..9, because it indexes the array unchecked.
  return *Buttons[N];
}

void TForm1::CreateControls() {
  TKerfaBox* Box = &FKerfaBox1;
  Image1.Name = "Image1";
  Image1.SetBounds(112, 0, 453, 107);
  Image1.SetPicture(LoadSkin("Image1.Picture"));
  // The skinned buttons: name, place and size, what a left press does, and
  // whether they draw a line round the pressed glyph. The options and help
  // buttons act on the window, not the workspace; the zoom arrows have no
  // picture of their own.
  struct TButtonRow {
    // A pointer to member, so one static table serves the form and the loop reaches each button
    // through this->*.
    TKerfaButton TForm1::*Button;
    const char* Name;
    int32_t Left, Top, Width, Height;
    TKerfaBoxAction Action;
    bool LineVisible;
    bool OnWorkspace;
    TButtonPicture Picture;
  };
  using enum TButtonPicture;
  // KerfaButton8, 9 and 12 have OnWorkspace false and daNone and are wired through OnClick further
  // down. The zoom arrows 10 and 11 have zero size and no skin.
  static const TButtonRow kButtons[] = {
      {&TForm1::KerfaButton1, "KerfaButton1", 0, 0, 56, 56, daSetSaveFileName,
       true, true, Skin},
      {&TForm1::KerfaButton2, "KerfaButton2", 56, 0, 56, 56, daLoadImageFile,
       true, true, Skin},
      {&TForm1::KerfaButton3, "KerfaButton3", 0, 56, 56, 58, daSaveCurrentGrid,
       true, true, Skin},
      {&TForm1::KerfaButton4, "KerfaButton4", 56, 56, 56, 58, daLoadCurrentGrid,
       true, true, Skin},
      {&TForm1::dbClearGrid, "dbClearGrid", 5, 376, 43, 19, daClearMemory,
       false, true, Skin},
      {&TForm1::dbLock, "dbLock", 669, 405, 17, 22, daLockGrid, false, true,
       Skin},
      {&TForm1::KerfaButton10, "KerfaButton10", 128, 12, 0, 0, daZoomUp, false,
       true, Empty},
      {&TForm1::KerfaButton11, "KerfaButton11", 128, 28, 0, 0, daZoomDown,
       false, true, Empty},
      {&TForm1::KerfaButton5, "KerfaButton5", 161, 4, 46, 21, daCut, true, true,
       Skin},
      {&TForm1::KerfaButton6, "KerfaButton6", 234, 4, 46, 21, daClearGrid,
       true, true, Skin},
      {&TForm1::KerfaButton7, "KerfaButton7", 307, 4, 46, 21, daClearSelected,
       true, true, Skin},
      {&TForm1::KerfaButton8, "KerfaButton8", 381, 4, 46, 21, daNone, true,
       false, Skin},
      {&TForm1::KerfaButton9, "KerfaButton9", 456, 4, 46, 21, daNone, true,
       false, Skin},
      {&TForm1::KerfaButton12, "KerfaButton12", 510, 4, 46, 21, daNone, true,
       false, Skin},
  };
  for (const TButtonRow& R : kButtons)
    SetUpButton(this->*R.Button, R.Name, R.Left, R.Top, R.Width, R.Height,
                R.OnWorkspace ? Box : nullptr, R.Action, R.LineVisible,
                R.Picture);
  KerfaLookUp1.Name = "KerfaLookUp1";
  KerfaLookUp1.SetBitmap(LoadSkin("KerfaLookUp1.Bitmap"));
  KerfaLookUp1.SetBounds(582, 0, 102, 113);
  // The magnifier works at zoom 4 over an 83 by 83 view. The plus and minus areas below are each
  // 12 by 12.
  KerfaLookUp1.SetKerfaBox(Box);
  KerfaLookUp1.SetZoom(4);
  KerfaLookUp1.SetViewLeft(10);
  KerfaLookUp1.SetViewTop(11);
  KerfaLookUp1.SetViewWidth(83);
  KerfaLookUp1.SetViewHeight(83);
  KerfaLookUp1.PlusLeft = 22;
  KerfaLookUp1.PlusTop = 100;
  KerfaLookUp1.PlusRight = 34;
  KerfaLookUp1.PlusBottom = 112;
  KerfaLookUp1.MinusLeft = 72;
  KerfaLookUp1.MinusTop = 100;
  KerfaLookUp1.MinusRight = 84;
  KerfaLookUp1.MinusBottom = 112;
  KerfaLookUp1.SetCoordinate(true);
  Image2.Name = "Image2";
  Image2.SetBounds(-1, 113, 82, 312);
  Image2.SetPicture(LoadSkin("Image2.Picture"));
  for (int32_t N = 0; N < 10; ++N) {
    TKerfaButton& Bank = BankButton(N);
    const std::string Name = "dbMemory" + std::to_string(N);
    // A bank button's left press stores the grid in its bank. As a check button, its right press
    // while checked recalls that bank.
    SetUpButton(Bank, Name, 3, kBankPlaces[N].Top, 28, kBankPlaces[N].Height,
                Box, kStore[N], false);
    Bank.KerfaBoxActionCheckR = kRecall[N];
    Bank.SetCheckButton(true);
  }
  dbClearGrid.OnClick = [this](TGraphicControl* Sender, int32_t X, int32_t Y,
                               int32_t X1, int32_t Y1) {
    dbClearGridClick(Sender, X, Y, X1, Y1);
  };
  // dbLock locks the grid on a left press and, once checked, unlocks it on the next.
  dbLock.KerfaBoxActionCheckL = daUnLockGrid;
  dbLock.SetCheckButton(true);

  FKerfaBox1.Name = "KerfaBox1";
  // The workspace starts at 117, 113 with no size and sizes itself to its content, up to 553 by
  // 296.
  FKerfaBox1.SetBounds(117, 113, 0, 0);
  FKerfaBox1.SetAutoSize(true);
  FKerfaBox1.SetStartLeft(0);
  FKerfaBox1.SetStartTop(0);
  FKerfaBox1.SetMaxWidth(553);
  FKerfaBox1.SetMaxHeight(296);
  FKerfaBox1.SetLockGrid(false);
  FKerfaBox1.SetZoom(100);
  FKerfaBox1.ImageHolder = &FImageHolder1;
  FKerfaBox1.Edit = &FEdit1;
  FKerfaBox1.DragSource = &FDragSource;
  FKerfaBox1.DropExt = DropExtension(dtBmp);
  FKerfaBox1.OnResize = [this](TKerfaBox* Sender, int32_t W, int32_t H) {
    KerfaBox1Resize(Sender, W, H);
  };
  // A double click on a line opens the position editor for that line at the click point.
  FKerfaBox1.OnLineDblClick = [this](TKerfaBox*, int32_t Line, int32_t X,
                                     int32_t Y) {
    OpenPositionEditor(Line, X, Y);
  };

  // The horizontal bar is 18 high and the vertical one 16 wide; both start with a length of 0.
  SetUpBar(KerfaBar1, "KerfaBar1", 296, 204, 0, 18,
           TKerfaBarOrientation::boHorizontal);
  SetUpBar(KerfaBar2, "KerfaBar2", 256, 264, 16, 0,
           TKerfaBarOrientation::boVertical);
  FKerfaBox1.SetHorizontalBar(&KerfaBar1);
  FKerfaBox1.SetVerticalBar(&KerfaBar2);

  SetUpPanel(KerfaInfoPanel1, "KerfaInfoPanel1", 324, 45);
  TFont InfoFont;
  InfoFont.Name = "Arial";
  InfoFont.Height = -9;
  InfoFont.Color = clWhite;
  KerfaInfoPanel1.SetFont(InfoFont);
  // The x and y at which panel 1 writes each value: left column at x 46, right column at x 122, in
  // rows at y 0, 18, 30 and 42.
  KerfaInfoPanel1.SetXPosX(46);
  KerfaInfoPanel1.SetXPosY(0);
  KerfaInfoPanel1.SetYPosX(122);
  KerfaInfoPanel1.SetYPosY(0);
  KerfaInfoPanel1.SetBoxXPosX(46);
  KerfaInfoPanel1.SetBoxXPosY(18);
  KerfaInfoPanel1.SetBoxYPosX(122);
  KerfaInfoPanel1.SetBoxYPosY(18);
  KerfaInfoPanel1.SetBoxHPosX(122);
  KerfaInfoPanel1.SetBoxHPosY(30);
  KerfaInfoPanel1.SetBoxWPosX(46);
  KerfaInfoPanel1.SetBoxWPosY(30);
  KerfaInfoPanel1.SetBoxNamePosX(46);
  KerfaInfoPanel1.SetBoxNamePosY(42);
  // Folding panel 1 up hides the rename edit.
  KerfaInfoPanel1.OnInfoBoxChange = [this](TGraphicControl* Sender, bool IsUp) {
    KerfaInfoPanel1InfoBoxChange(Sender, IsUp);
  };
  FKerfaBox1.SetKerfaInfoPanel(&KerfaInfoPanel1);

  // Panel 2 stands at x 153, with its Down arrow area at y 28 instead of panel 1's 45.
  SetUpPanel(KerfaInfoPanel2, "KerfaInfoPanel2", 153, 28);
  // The zoom panel writes no texts: its positions are all 0.
  for (auto Set :
       {&TKerfaInfoPanel::SetXPosX, &TKerfaInfoPanel::SetXPosY,
        &TKerfaInfoPanel::SetYPosX, &TKerfaInfoPanel::SetYPosY,
        &TKerfaInfoPanel::SetBoxXPosX, &TKerfaInfoPanel::SetBoxXPosY,
        &TKerfaInfoPanel::SetBoxYPosX, &TKerfaInfoPanel::SetBoxYPosY,
        &TKerfaInfoPanel::SetBoxHPosX, &TKerfaInfoPanel::SetBoxHPosY,
        &TKerfaInfoPanel::SetBoxWPosX, &TKerfaInfoPanel::SetBoxWPosY,
        &TKerfaInfoPanel::SetBoxNamePosX, &TKerfaInfoPanel::SetBoxNamePosY})
    (KerfaInfoPanel2.*Set)(0);
  KerfaInfoPanel2.OnInfoBoxChange = [this](TGraphicControl* Sender, bool IsUp) {
    KerfaInfoPanel2InfoBoxChange(Sender, IsUp);
  };

  KerfaZoomer1.Name = "KerfaZoomer1";
  KerfaZoomer1.SetBounds(171, 74, 130, 12);
  KerfaZoomer1.SetArrowsPicture(LoadSkin("KerfaZoomer1.ArrowsPicture"));
  KerfaZoomer1.SetBarPicture(LoadSkin("KerfaZoomer1.BarPicture"));
  // The zoomer spans 10% to 500% with 100% as its middle value. Position 100 is half of range 200.
  KerfaZoomer1.SetMaxProc(500);
  KerfaZoomer1.SetMidProc(100);
  KerfaZoomer1.SetMinProc(10);
  KerfaZoomer1.SetOrientation(TKerfaBarOrientation::boHorizontal);
  KerfaZoomer1.SetRange(200);
  KerfaZoomer1.SetPosition(100);
  KerfaZoomer1.SetProc(100);
  KerfaZoomer1.SetScrollPicture(LoadSkin("KerfaZoomer1.ScrollPicture"));
  KerfaZoomer1.SmallStep = 1;
  KerfaZoomer1.LargeStep = 5;
  KerfaCounter1.Name = "KerfaCounter1";
  KerfaCounter1.SetBounds(216, 60, 40, 13);
  // The counter starts at 100, matching the zoomer's starting 100%.
  KerfaCounter1.SetCounterValue(100);
  KerfaCounter1.SetNumberWidth(9);
  KerfaCounter1.SetPicture(LoadSkin("KerfaCounter1.Picture"));
  KerfaCounter1.SetProcWidth(13);
  KerfaZoomer1.SetKerfaBox(Box);
  KerfaZoomer1.SetKerfaCounter(&KerfaCounter1);

  // A right press on Cut runs daCutInv instead of daCut.
  KerfaButton5.KerfaBoxActionR = daCutInv;
  KerfaButton8.OnClick = [this](TGraphicControl* Sender, int32_t X, int32_t Y,
                                int32_t X1, int32_t Y1) {
    KerfaButton8Click(Sender, X, Y, X1, Y1);
  };
  KerfaButton9.OnClick = [this](TGraphicControl* Sender, int32_t X, int32_t Y,
                                int32_t X1, int32_t Y1) {
    KerfaButton9Click(Sender, X, Y, X1, Y1);
  };
  KerfaButton12.OnClick = [this](TGraphicControl* Sender, int32_t X,
                                 int32_t Y, int32_t X1, int32_t Y1) {
    KerfaButton12Click(Sender, X, Y, X1, Y1);
  };
  SetHints();
}

void TForm1::SetHints() {
  KerfaButton1.Hint = "Target: left chooses the file name the boxes are cut to";
  KerfaButton2.Hint = "Picture: left opens a picture";
  KerfaButton3.Hint = "Save grid: left saves the grid to a grid file (.grd)";
  KerfaButton4.Hint = "Load grid: left loads a grid file (.grd)";
  KerfaButton5.Hint =
      "Cut: left cuts the unselected boxes, right the selected ones";
  KerfaButton6.Hint = "Clear grid: left removes every line";
  KerfaButton7.Hint = "Clear selected: left unselects every box";
  KerfaButton8.Hint = "Options: left opens the options";
  KerfaButton9.Hint = "Help: left shows the buttons and mouse gestures";
  KerfaButton12.Hint =
      "Grid maker: left makes a whole grid of columns and rows, of cells or "
      "of the gutters found in the picture";
  // One hint per bank, numbered 0 to 9.
  for (int32_t N = 0; N < 10; ++N)
    BankButton(N).Hint = "Grid bank " + std::to_string(N) +
                         ": left stores the grid and marks the bank (on a "
                         "marked bank only unmarks it), right on a marked "
                         "bank brings its grid back";
  dbClearGrid.Hint = "Clear: left empties all ten grid banks";
  dbLock.Hint =
      "Lock: left locks the grid to select and cut boxes, left again "
      "unlocks it to draw lines";
  KerfaLookUp1.Hint = "Magnifier: the picture around the pointer";
  KerfaLookUp1.PlusHint = "Magnifier +: left enlarges (up to 10 times)";
  KerfaLookUp1.MinusHint = "Magnifier -: left reduces (down to 1 time)";
  KerfaInfoPanel1.FoldHint = "Info: left folds the panel up";
  KerfaInfoPanel1.UnfoldHint = "Info: left unfolds the panel";
  KerfaInfoPanel2.FoldHint = "Zoom: left folds the panel up";
  KerfaInfoPanel2.UnfoldHint = "Zoom: left unfolds the panel";
  KerfaZoomer1.Hint =
      "Zoom: left on an arrow steps, on the track jumps, or drag the thumb; "
      "right fits the picture into the window";
  for (TKerfaBar* Bar : {&KerfaBar1, &KerfaBar2})
    Bar->Hint =
        "Scroll: left on an arrow steps, on the track jumps, or drag the thumb";
}

void TForm1::Paint() {
  // The hint is drawn only while the workspace is empty.
  if (!FKerfaBox1.IsEmpty()) return;
  const TRect Area{FKerfaBox1.Left(), FKerfaBox1.Top(),
                   FKerfaBox1.Left() + FKerfaBox1.MaxWidth(),
                   FKerfaBox1.Top() + FKerfaBox1.MaxHeight()};
  TCanvas C = FramebufferCanvas();
  C.SetClip(Area);
  C.Pen.Style = TPenStyle::psDash;
  C.Pen.Color = RGB(128, 128, 128);
  C.Brush.Style = TBrushStyle::bsClear;
  // A dashed frame drawn 8 pixels inside the workspace's largest area.
  C.Rectangle(Area.Left + 8, Area.Top + 8, Area.Right - 8, Area.Bottom - 8);
  C.Font.Name = "Arial";
  C.Font.Height = -16;
  C.Font.Color = SkinLook().Variant == TSkinVariant::svDark
                     ? RGB(200, 200, 200)
                     : RGB(64, 64, 64);
  static constexpr const char* kEmpty = "Drop a picture here, or click Picture";
  ITextRenderer* Text = TextRenderer();
  // Without a text renderer the size counts as 0, so the text starts at the centre instead of
  // being centred on it.
  const TPoint Size = Text ? Text->TextExtent(C.Font, kEmpty) : TPoint{0, 0};
  // For Left 117, Right 670 and a text 280 wide, x = (117 + 670 - 280) / 2 = 253.
  C.TextOut((Area.Left + Area.Right - Size.X) / 2,
            (Area.Top + Area.Bottom - Size.Y) / 2, kEmpty);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const std::vector<std::string>& Parameters) {
  // Parameters[0] is the program path, so FParameterCount counts only the arguments after it. An
  // empty list gives a count of 0 and an empty path.
  FParameterCount = Parameters.empty() ? 0 : int32_t(Parameters.size()) - 1;
  FProgramPath = Parameters.empty() ? std::string() : Parameters[0];
  SetColor(RGB(192, 192, 192));
  // The edit grows from 11 to 15 pixels high.
  FEdit1.Bounds.Bottom = FEdit1.Bounds.Top + 15;
  // Resize runs before LoadSettings and before any picture is loaded.
  Resize();
  LoadSettings();
  if (FParameterCount >= 1) FKerfaBox1.LoadImage(Parameters[1]);
}

void TForm1::FormDestroy() { SaveSettings(); }

void TForm1::Resize() {
  // A call arriving while this one runs returns at once, so the size changes below cannot nest a
  // second layout.
  if (FResizing) return;
  FResizing = true;
  if (Height() < kMinHeight) SetHeight(kMinHeight);
  if (Width() < kMinWidth) SetWidth(kMinWidth);
  KerfaLookUp1.SetTop(0);
  KerfaLookUp1.SetLeft(ClientWidth() - KerfaLookUp1.Width());
  // The workspace's limit follows the window: a window 694 by 458 gives the design's 553 by 296.
  FKerfaBox1.SetMaxWidth(Width() - 141);
  FKerfaBox1.SetMaxHeight(Height() - 162);
  // With no picture, the lock button sits in the client area's bottom-right corner; otherwise
  // KerfaBox1Resize places it.
  if (FKerfaBox1.IsEmpty()) {
    dbLock.SetLeft(ClientWidth() - dbLock.Width());
    dbLock.SetTop(ClientHeight() - dbLock.Height());
  }
  FResizing = false;
}

void TForm1::WMDropFiles(const std::vector<std::string>& Files) {
  // NOTE: the whole path of the first file is used; a long path is never
  // cut short.
  if (Files.empty()) return;
  // Only the first dropped file is opened; the rest are ignored.
  FKerfaBox1.LoadImage(Files[0]);
}

void TForm1::KerfaButton8Click(TGraphicControl*, int32_t, int32_t, int32_t,
                               int32_t) {
  if (!frmOptions) return;
  // CancelModes runs before the modal dialog opens.
  CancelModes();
  frmOptions->ShowModal();
}

void TForm1::KerfaButton9Click(TGraphicControl*, int32_t, int32_t, int32_t,
                               int32_t) {
  if (!frmHelp) return;
  CancelModes();
  frmHelp->ShowModal();
}

void TForm1::Edit1KeyDown() {
  // The keyboard state decides, not the key of the message.
  if (!IsKeyDown(VK_TAB) && !IsKeyDown(VK_RETURN)) return;
  // The edit's Tag names the box being renamed.
  FKerfaBox1.RenameBox(FEdit1.Tag(), FEdit1.Text());
  FEdit1.SetVisible(false);
}

void TForm1::KerfaButton12Click(TGraphicControl*, int32_t, int32_t, int32_t,
                                int32_t) {
  if (!frmGridMaker) return;
  CancelModes();
  // NOTE: like drawing lines, making a grid wants the grid unlocked: a
  // locked grid's boxes may carry selections and names the new lines
  // would take away.
  if (FKerfaBox1.IsEmpty()) {
    // An empty workspace or a locked grid stops the dialog with a message, and the empty case is
    // checked first.
    Services().ShowMessage("Open a picture to make a grid for it.");
    return;
  }
  if (FKerfaBox1.LockGrid()) {
    Services().ShowMessage("Unlock the grid to make a new one.");
    return;
  }
  frmGridMaker->ShowModal();
}

void TForm1::KerfaInfoPanel1InfoBoxChange(TGraphicControl*, bool IsUp) {
  if (IsUp) FEdit1.SetVisible(false);
}

void TForm1::KerfaInfoPanel2InfoBoxChange(TGraphicControl*, bool IsUp) {
  // Folding the zoom panel up hides the zoomer and its counter; unfolding shows them again.
  KerfaZoomer1.SetVisible(!IsUp);
  KerfaCounter1.SetVisible(!IsUp);
}

void TForm1::KerfaBox1Resize(TKerfaBox*, int32_t, int32_t) {
  // The lock button follows the workspace, one pixel past its bottom-right corner.
  dbLock.SetLeft(FKerfaBox1.Left() + FKerfaBox1.Width() + 1);
  dbLock.SetTop(FKerfaBox1.Top() + FKerfaBox1.Height() + 1);
  // The window repaints, since Paint's hint depends on the workspace.
  Invalidate();
}

void TForm1::dbClearGridClick(TGraphicControl*, int32_t, int32_t, int32_t,
                              int32_t) {
  // Only the check mark of each of the ten bank buttons is cleared here.
  for (int32_t N = 0; N < 10; ++N) BankButton(N).SetChecked(0);
}

}  // namespace kerfa
