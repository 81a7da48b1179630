/*
 * Tests the info panel, which rolls between a 13-row strip ("up") and a 37-row image ("down") that
 * carries seven texts. The fixture cuts one coded skin into those two images, sets every hot
 * rectangle and text position, and places the panel at (200, 30) on the form. Helpers rebuild the
 * expected down image by writing the texts in the panel's own font, and press the panel through
 * the form's mouse path. A second fixture links the panel to a workspace box, so that mouse moves
 * over the box feed the texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controls/ControlFixture.h"
#include "controls/KerfaInfoPanel.h"
#include "workspace/KerfaBox.h"

namespace kerfa {
namespace {

using test::Crop;
using test::SamePixels;

// Down image 60 x 37 above a strip of 13 rows.
constexpr int32_t kWidth = 60, kDown = 37, kUp = 13;

struct InfoPanel : test::ControlFixture {
  TKerfaInfoPanel Panel{&Form};
  // The skin is 60 wide and 37 + 13 rows high, so Crop can split it into the down image above and
  // the strip below.
  Bitmap Skin = test::CodedSkin(kWidth, kDown + kUp, 90);
  TFont Font;

  // The up rectangle (45, 0, 12 x 12) falls in the strip's rows and the down rectangle (45, 24, 12
  // x 12) in the lower part of the down image; the final ProcessPaint leaves a painted frame for
  // Shown to read.
  InfoPanel() {
    Font.Name = "Arial";
    Font.Height = -9;
    Font.Color = clWhite;
    Panel.SetFont(Font);
    Panel.SetUpX(45);
    Panel.SetUpY(0);
    Panel.SetUpW(12);
    Panel.SetUpH(12);
    Panel.SetDownX(45);
    Panel.SetDownY(24);
    Panel.SetDownW(12);
    Panel.SetDownH(12);
    Panel.SetXPosX(2);
    Panel.SetXPosY(0);
    Panel.SetYPosX(30);
    Panel.SetYPosY(0);
    Panel.SetBoxXPosX(2);
    Panel.SetBoxXPosY(9);
    Panel.SetBoxYPosX(30);
    Panel.SetBoxYPosY(9);
    Panel.SetBoxWPosX(2);
    Panel.SetBoxWPosY(18);
    Panel.SetBoxHPosX(30);
    Panel.SetBoxHPosY(18);
    Panel.SetBoxNamePosX(2);
    Panel.SetBoxNamePosY(27);
    Panel.SetPicture(Skin);
    Panel.SetLeft(200);
    Panel.SetTop(30);
    Form.ProcessPaint();
  }

  // The down image with the texts (X, Y, left, top, width, height, name)
  // written over it in the panel's font.
  Bitmap Down(const std::array<std::string, 7>& Texts) {
    // The positions are read back from the panel each time, so the expected image follows
    // positions changed at run time; the clear brush keeps the skin visible between the glyphs.
    Bitmap B = Crop(Skin, 0, 0, kWidth, kDown);
    TCanvas C(&B);
    C.Font = Font;
    C.Brush.Style = TBrushStyle::bsClear;
    const std::array<TPoint, 7> At{
        TPoint{Panel.XPosX(), Panel.XPosY()},
        TPoint{Panel.YPosX(), Panel.YPosY()},
        TPoint{Panel.BoxXPosX(), Panel.BoxXPosY()},
        TPoint{Panel.BoxYPosX(), Panel.BoxYPosY()},
        TPoint{Panel.BoxWPosX(), Panel.BoxWPosY()},
        TPoint{Panel.BoxHPosX(), Panel.BoxHPosY()},
        TPoint{Panel.BoxNamePosX(), Panel.BoxNamePosY()}};
    for (std::size_t I = 0; I < At.size(); ++I)
      C.TextOut(At[I].X, At[I].Y, Texts[I]);
    return B;
  }
  Bitmap Strip() { return Crop(Skin, 0, kDown, kWidth, kUp); }

  // Coordinates are relative to the panel and shifted by its Left and Top for the form; the paint
  // afterwards makes a change of state visible to Shown.
  void Press(int32_t X, int32_t Y, TMouseButton Button = TMouseButton::mbLeft) {
    Form.MouseDown(Button, Panel.Left() + X, Panel.Top() + Y, 0);
    Form.MouseUp(Button, Panel.Left() + X, Panel.Top() + Y, 0);
    Form.ProcessPaint();
  }

  // Paints the panel's place black, so that a redraw shows.
  void Scribble() {
    // Filling the panel's bounds with black means that a following comparison passes only if the
    // panel repainted itself.
    TCanvas C(&Form.Framebuffer());
    C.Brush.Color = clBlack;
    C.FillRect(Panel.BoundsRect());
  }
};

// The panel starts up, so only the up rectangle can roll it down, and afterwards only the down
// rectangle can roll it up. Both edges count: (57, 12) is 45 + 12 and 0 + 12, so the rectangle is
// taken as inclusive.
TEST_F(InfoPanel, RollsOnlyByTheHotRectangleOfItsState) {
  ASSERT_TRUE(Panel.IsPanelUp());
  EXPECT_EQ(Panel.Height(), kUp);
  EXPECT_EQ(Panel.Width(), kWidth);
  EXPECT_TRUE(SamePixels(Shown(Panel), Strip()));

  // Each entry holds the flag passed to the event, the sender's height at that moment, and
  // IsPanelUp read inside the handler.
  std::vector<std::array<int32_t, 3>> Events;  // IsUp, height, IsPanelUp
  Panel.OnInfoBoxChange = [&](TGraphicControl* Sender, bool IsUp) {
    EXPECT_EQ(Sender, &Panel);
    Events.push_back({IsUp, Sender->Height(), Panel.IsPanelUp()});
  };
  struct Case {
    int32_t X, Y;
    TMouseButton Button;
    bool Up;
  };
  const std::vector<Case> Cases{
      {45, 30, TMouseButton::mbLeft, true},   // the down rectangle, while up
      {44, 5, TMouseButton::mbLeft, true},    // beside the up rectangle
      {50, 5, TMouseButton::mbRight, true},   // right button
      {57, 12, TMouseButton::mbLeft, false},  // up rectangle, far corner
      {45, 0, TMouseButton::mbLeft, false},   // the up rectangle, while down
      {44, 30, TMouseButton::mbLeft, false},  // beside the down rectangle
      {45, 24, TMouseButton::mbLeft, true},   // down rectangle, near corner
  };
  // Seven presses but only two changes of state: one at (57, 12) rolling down and one at (45, 24)
  // rolling up.
  for (const Case& K : Cases) {
    Press(K.X, K.Y, K.Button);
    EXPECT_EQ(Panel.IsPanelUp(), K.Up) << K.X << ", " << K.Y;
  }
  // Each event saw the new state while the panel still had its old height.
  EXPECT_EQ(Events,
            (std::vector<std::array<int32_t, 3>>{{0, kUp, 0}, {1, kDown, 1}}));
  // The last press left the panel up, so it has the strip's height again.
  EXPECT_EQ(Panel.Height(), kUp);
  // Setting the state directly resizes the panel and also fires OnInfoBoxChange, which makes the
  // third event.
  Panel.SetIsPanelUp(false);
  Form.ProcessPaint();
  EXPECT_EQ(Panel.Height(), kDown);
  // No box information has been shown yet, so every text is empty.
  EXPECT_TRUE(SamePixels(Shown(Panel), Down({})));
  EXPECT_EQ(Events.size(), 3u);
}

// A 100 x 80 picture with a vertical line at x 40, reaching the picture's bottom, so the workspace
// has two boxes to report.
struct PanelOnWorkspace : InfoPanel {
  TKerfaBox Box{&Form};

  PanelOnWorkspace() {
    Box.SetMaxWidth(150);
    Box.SetMaxHeight(150);
    Bitmap P(100, 80);
    Box.AssignImage(P);
    TGridLine Line;
    Line.Kind = lkVertical;
    Line.X = 40;
    Line.End = 80;
    Box.AddLine(Line);
    Box.SetKerfaInfoPanel(&Panel);
    Form.ProcessPaint();
  }

  // Coordinates are relative to the box and shifted by its Left and Top for the form.
  void Move(int32_t X, int32_t Y) {
    Form.MouseMove(Box.Left() + X, Box.Top() + Y, 0);
  }

  // The panel's texts for a move to (X, Y) over box B.
  std::array<std::string, 7> Over(int32_t X, int32_t Y, int32_t B) {
    // Width and height come from the slice's right minus left and bottom minus top.
    const TSliceBox& S = Box.Box(B);
    return {std::to_string(X),
            std::to_string(Y),
            std::to_string(S.Left),
            std::to_string(S.Top),
            std::to_string(S.Right - S.Left),
            std::to_string(S.Bottom - S.Top),
            S.Name};
  }
};

// While the panel is down, a move writes the texts. While it is up, a move stores nothing new (the
// X text stays "60"). Rolling down again shows the old texts until the next move refreshes them.
TEST_F(PanelOnWorkspace, TextsAreKeptWhileUpAndRefreshedOnlyWhileDown) {
  Panel.SetIsPanelUp(false);
  Box.SetLockGrid(true);
  ASSERT_EQ(Box.BoxCount(), 2);
  Move(60, 30);
  const Bitmap Shown60 = Shown(Panel);
  ASSERT_FALSE(SamePixels(Shown60, Down({})));  // the texts show
  EXPECT_TRUE(SamePixels(Shown60, Down(Over(60, 30, Box.BoxAt(60, 30)))));

  // (50, 30) lies inside the down rectangle (45..57, 24..36).
  Press(50, 30);  // the down rectangle
  ASSERT_TRUE(Panel.IsPanelUp());
  Move(10, 20);
  EXPECT_EQ(Panel.Text(TKerfaInfoPanel::txX), "60");
  EXPECT_TRUE(SamePixels(Shown(Panel), Strip()));

  Press(50, 5);
  ASSERT_FALSE(Panel.IsPanelUp());
  EXPECT_TRUE(SamePixels(Shown(Panel), Shown60));
  Move(10, 20);
  EXPECT_TRUE(SamePixels(Shown(Panel), Down(Over(10, 20, Box.BoxAt(10, 20)))));
}

// Once the grid is unlocked, the four box fields go empty while the name from the last box reached
// stays.
TEST_F(PanelOnWorkspace, UnlockedTheBoxNumbersGoBlankAndTheLastNameStays) {
  Panel.SetIsPanelUp(false);
  Box.SetLockGrid(true);
  Box.RenameBox(Box.BoxAt(60, 30), "sky");
  Move(60, 30);
  Box.SetLockGrid(false);
  Move(20, 70);
  EXPECT_TRUE(
      SamePixels(Shown(Panel), Down({"20", "70", "", "", "", "", "sky"})));
}

TEST_F(InfoPanel, APropertySetAtRunTimeRedrawsAtOnce) {
  Panel.SetIsPanelUp(false);
  // The arguments map onto the texts in order: X, Y, left, top, width and height, then name.
  Panel.ShowBoxInfo(7, 8, 1, 2, 3, 4, "name");
  const std::array<std::string, 7> Texts{"7", "8", "1", "2", "3", "4", "name"};
  using Setter = void (TKerfaInfoPanel::*)(int32_t);
  const std::vector<std::pair<Setter, int32_t>> Setters{
      {&TKerfaInfoPanel::SetXPosX, 12},
      {&TKerfaInfoPanel::SetYPosY, 3},
      {&TKerfaInfoPanel::SetBoxXPosY, 11},
      {&TKerfaInfoPanel::SetBoxYPosX, 40},
      {&TKerfaInfoPanel::SetBoxWPosX, 9},
      {&TKerfaInfoPanel::SetBoxHPosY, 20},
      {&TKerfaInfoPanel::SetBoxNamePosX, 20},
      {&TKerfaInfoPanel::SetUpX, 1},
      {&TKerfaInfoPanel::SetDownH, 5}};
  // Each setter is applied after the scribble, so the comparison proves that it repainted the
  // panel by itself. The text positions move the expected texts through Down, while the two
  // rectangle setters leave the image unchanged.
  for (const auto& [Set, Value] : Setters) {
    Scribble();
    (Panel.*Set)(Value);
    EXPECT_TRUE(SamePixels(Shown(Panel), Down(Texts))) << "value " << Value;
  }
}

}  // namespace
}  // namespace kerfa
