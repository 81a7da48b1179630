/*
 * Google Test cases drive the options and help dialogs against a form that the fixture builds
 * afresh for each test. A test sets values on the form's KerfaBox1, builds TfrmOptions from the
 * form, works its controls and then clicks BitBtn1 (OK) or BitBtn2 (Cancel). It then reads back
 * what the form reports through GetOptions, DropExt, RegisterToPopup and Skin. Every test shares
 * one QApplication, because Qt allows only one per process. Layout tests compare exact geometry
 * and measure captions with the style and font metrics, and the help tests check the text lines
 * and the scrolling driven by Host.Advance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <filesystem>

#include "XdgHome.h"
#include "app/KerfaHelp.h"
#include "app/KerfaOptions.h"
#include "platform/TestServices.h"

namespace kerfa {
namespace {

// The QApplication is built on the first call and reused after that. Argc and Argv are static
// because QApplication keeps referring to them for as long as it lives.
QApplication& Application() {
  static int Argc = 1;
  static char Name[] = "dialogs";
  static char* Argv[] = {Name, nullptr};
  static QApplication App(Argc, Argv);
  return App;
}

struct Dialogs : ::testing::Test {
  // Application() runs before FormCreate, so the shared QApplication exists when the form sets
  // itself up.
  Dialogs() {
    Application();
    Form.FormCreate({"kerfa"});
  }
  // Members are built in the order they are declared, so the test home and Host exist before Form
  // and are destroyed after it.
  test::XdgHome Home;
  TTestServices Host{true};
  TForm1 Form;

  struct Options {
    uint8_t Filter;
    int32_t Quality, TransX, TransY;
    bool Interlaced, Transparent;
  };
  // O{} zero-fills the struct, so a field that GetOptions leaves unset reads as 0 or false.
  Options Applied() {
    Options O{};
    Form.KerfaBox1()->GetOptions(O.Filter, O.Quality, O.Interlaced,
                                 O.Transparent, O.TransX, O.TransY);
    return O;
  }
  // Joins the objectName of each checked button, each followed by a space. An empty string means
  // none is checked, and a lone checked rbGreen gives "rbGreen ".
  static std::string Checked(std::initializer_list<QRadioButton*> Buttons) {
    std::string Names;
    for (QRadioButton* B : Buttons)
      if (B->isChecked()) Names += B->objectName().toStdString() + " ";
    return Names;
  }
  static std::string Colours(TfrmOptions& D) {
    return Checked({D.rbBlue, D.rbGreen, D.rbRed});
  }
  static std::string DropTypes(TfrmOptions& D) {
    return Checked(
        {D.rbBMP, D.rbGIF, D.rbJPG, D.rbPCX, D.rbTIF, D.rbTGA, D.rbPNG});
  }
};

TEST_F(Dialogs, OptionsAreFilledFromTheWorkspaceWhenTheDialogIsCreated) {
  Form.KerfaBox1()->SetOptions(1, 75, true, true, -5, 9);
  Form.KerfaBox1()->DropExt = ".gif";
  Form.SetRegisterToPopup(true);
  TfrmOptions D(Form);
  // Colours lists blue, green and red in that order. Filter 1 shows as rbGreen here, and filter 0
  // shows as rbBlue in the Cancel test.
  EXPECT_EQ(Colours(D), "rbGreen ");
  EXPECT_EQ(DropTypes(D), "rbGIF ");
  EXPECT_TRUE(D.cbInterlaced->isChecked());
  EXPECT_TRUE(D.cbTransparent->isChecked());
  EXPECT_TRUE(D.seX->isEnabled());
  EXPECT_EQ(D.seX->value(), -5);
  EXPECT_EQ(D.seY->value(), 9);
  EXPECT_EQ(D.tbQuality->value(), 75);
  // Label5 repeats the slider's quality as a percentage.
  EXPECT_EQ(D.Label5->text(), "75%");
  EXPECT_TRUE(D.cbRegister->isChecked());

  // OK hands the same back.
  D.BitBtn1->click();
  const Options O = Applied();
  EXPECT_EQ(O.Filter, 1);
  EXPECT_EQ(O.Quality, 75);
  EXPECT_EQ(O.TransX, -5);
  EXPECT_EQ(O.TransY, 9);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".gif");
  EXPECT_TRUE(Form.RegisterToPopup());
}

TEST_F(Dialogs, PngIsADropTypeLikeTheOthers) {
  Form.KerfaBox1()->DropExt = ".png";
  TfrmOptions D(Form);
  EXPECT_EQ(DropTypes(D), "rbPNG ");
  D.rbJPG->click();
  EXPECT_EQ(DropTypes(D), "rbJPG ");
  D.rbPNG->click();
  EXPECT_EQ(DropTypes(D), "rbPNG ");
  // The dialog already read ".png" when it was built, so OK writes its own choice back over this
  // later ".bmp".
  Form.KerfaBox1()->DropExt = ".bmp";
  D.BitBtn1->click();
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".png");
}

// Filter 7 and an upper-case ".GIF" match no button on the dialog.
TEST_F(Dialogs, AColourOrDropTypeNotOnTheDialogChecksNoneOrTheDesignedOne) {
  Form.KerfaBox1()->SetOptions(7, 50, false, false, 0, 0);
  Form.KerfaBox1()->DropExt = ".GIF";
  TfrmOptions D(Form);
  EXPECT_EQ(Colours(D), "");
  // The extension match is case-sensitive, so ".GIF" falls back to the designed rbBMP. OK then
  // stores ".bmp" and filter 0.
  EXPECT_EQ(DropTypes(D), "rbBMP ");
  // Transparency is off here, so X and Y start disabled.
  EXPECT_FALSE(D.seX->isEnabled());
  EXPECT_FALSE(D.seY->isEnabled());
  D.BitBtn1->click();
  EXPECT_EQ(Applied().Filter, 0);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".bmp");
}

TEST_F(Dialogs, CancelAppliesNothingButTheDialogKeepsWhatWasSet) {
  TfrmOptions D(Form);
  ASSERT_EQ(Colours(D), "rbBlue ");
  D.rbGreen->click();
  D.rbTGA->click();
  D.tbQuality->setValue(90);
  EXPECT_EQ(Colours(D), "rbGreen ");
  EXPECT_EQ(DropTypes(D), "rbTGA ");
  D.cbSkin->setCurrentIndex(1);
  D.BitBtn2->click();
  // Cancel writes nothing back, so the form still has its defaults: filter 0, quality 50, ".bmp"
  // and scAuto.
  EXPECT_EQ(Applied().Filter, 0);
  EXPECT_EQ(Applied().Quality, 50);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".bmp");
  EXPECT_EQ(Form.Skin(), TSkinChoice::scAuto);

  // Opened again: as the user left it; a click on a checked button keeps it.
  D.rbGreen->click();
  EXPECT_EQ(Colours(D), "rbGreen ");
  D.BitBtn1->click();
  EXPECT_EQ(Applied().Filter, 1);
  EXPECT_EQ(Applied().Quality, 90);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".tga");
  // The skin, left of OK, applies at once.
  EXPECT_EQ(Form.Skin(), TSkinChoice::scDark);
  EXPECT_EQ(SkinLook().Variant, TSkinVariant::svDark);
  // Sets the skin look back to a default-constructed one, because it is shared state that would
  // leak into later tests.
  SetSkinLook({});
}

// X and Y go far past the five digits that the layout test sizes them for. Turning transparency
// off again disables them but keeps their values, and OK still applies them.
TEST_F(Dialogs, TransparencyEnablesXAndYWhichTakeAnyIntegerAndApplyEitherWay) {
  TfrmOptions D(Form);
  D.cbTransparent->click();
  EXPECT_TRUE(D.seX->isEnabled());
  EXPECT_TRUE(D.seY->isEnabled());
  for (const auto& [Edit, Text] :
       {std::pair{D.seX, "-2000000000"}, std::pair{D.seY, "123456789"}}) {
    // Typed into the edit line.
    Edit->findChild<QLineEdit*>()->setText(Text);
    // interpretText makes the spin box parse the text set on its line edit into its value, as if
    // the user had typed it.
    Edit->interpretText();
  }
  D.cbTransparent->click();
  EXPECT_FALSE(D.seX->isEnabled());
  EXPECT_FALSE(D.seY->isEnabled());
  D.tbQuality->setValue(75);
  EXPECT_EQ(D.Label5->text(), "75%");
  D.cbRegister->click();
  D.BitBtn1->click();
  const Options O = Applied();
  EXPECT_FALSE(O.Transparent);
  EXPECT_EQ(O.TransX, -2000000000);
  EXPECT_EQ(O.TransY, 123456789);
  // The offer to the file manager is only noted; it is made at the next
  // start.
  EXPECT_TRUE(Form.RegisterToPopup());
  // Only the flag is stored, and nothing is written under the XDG data directory.
  EXPECT_FALSE(std::filesystem::exists(Home.Data() + "/applications"));
}

TEST_F(Dialogs, OptionsDialogLayout) {
  TfrmOptions D(Form);
  EXPECT_EQ(D.windowTitle(), "Kerfa options");
  // These are exact pixel geometries, so any change to the layout must update this table.
  EXPECT_EQ(D.size(), QSize(270, 321));
  EXPECT_EQ(D.cbInterlaced->text(), "Interlaced ");
  EXPECT_EQ(D.cbTransparent->text(), "Transparent ");
  EXPECT_EQ(D.GroupBox4->title(), "Drag and drop options");
  const struct {
    QWidget* Control;
    QRect Bounds;
  } Cases[] = {
      {D.GroupBox3, {0, 0, 269, 57}},    {D.rbRed, {168, 15, 45, 17}},
      {D.GroupBox1, {0, 60, 269, 61}},   {D.seY, {196, 32, 50, 22}},
      {D.GroupBox2, {0, 124, 269, 41}},  {D.tbQuality, {48, 16, 189, 17}},
      {D.GroupBox4, {0, 168, 269, 125}}, {D.rbTGA, {84, 100, 60, 17}},
      {D.BitBtn1, {52, 296, 75, 24}},    {D.BitBtn2, {144, 296, 75, 24}},
      {D.rbPNG, {150, 20, 60, 17}},     {D.cbSkin, {4, 297, 46, 22}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(C.Control->geometry(), C.Bounds)
        << C.Control->objectName().toStdString();
  EXPECT_EQ(D.tbQuality->maximum(), 100);
  EXPECT_EQ(D.tbQuality->pageStep(), 5);
  EXPECT_EQ(D.tbQuality->tickInterval(), 5);
}

// Every caption is whole at the dialog's font, in the places and sizes the
// layout gives: a check box's or radio button's indicator and text within
// its width, a label clear of the controls beside it, a group's title
// clear of its controls, five digits in X and Y, and the widest text of
// the quality read-out, the buttons and the skin list.
TEST_F(Dialogs, EveryCaptionIsWholeAtTheDialogsFont) {
  TfrmOptions D(Form);
  // The face asked for is the one drawn: a missing font would measure
  // another.
  EXPECT_EQ(QFontInfo(D.font()).family(), D.font().family());
  // Unnamed children, such as a spin box's inner line edit, fall back to their class name.
  const auto Name = [](const QWidget* W) {
    return W->objectName().isEmpty() ? std::string(W->metaObject()->className())
                                     : W->objectName().toStdString();
  };
  // How far from its left a check box's or radio button's caption ends:
  // its indicator, the space after it, and its text.
  const auto CaptionEnd = [](const QAbstractButton* B) {
    QStyleOptionButton Option;
    Option.initFrom(B);
    Option.text = B->text();
    const bool Radio = qobject_cast<const QRadioButton*>(B) != nullptr;
    const QRect Contents = B->style()->subElementRect(
        Radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
        &Option, B);
    QString Shown = B->text();
    Shown.remove(QLatin1Char('&'));
    // The '&' is removed because a mnemonic marker is not drawn as a character. Contents.left()
    // already covers the indicator and the space after it.
    return Contents.left() + QFontMetrics(B->font()).horizontalAdvance(Shown);
  };
  // What a control draws on: a check box or radio button as far as its
  // caption ends, without the row of pixels the layout lets it share with
  // the button above and below; any other control, all of it. A caption
  // keeps two pixels from what follows it, or it reads as running into it.
  constexpr int kGap = 2;
  // A check box or radio button counts from its left edge to the end of its caption plus kGap, one
  // pixel in from its top and bottom. A label is widened by kGap, and any other control uses its
  // full geometry.
  const auto Drawn = [&CaptionEnd](const QWidget* W) {
    if (qobject_cast<const QCheckBox*>(W) ||
        qobject_cast<const QRadioButton*>(W))
      return QRect(W->x(), W->y() + 1,
                   CaptionEnd(qobject_cast<const QAbstractButton*>(W)) + kGap,
                   W->height() - 2);
    if (qobject_cast<const QLabel*>(W))
      return W->geometry().adjusted(0, 0, kGap, 0);
    return W->geometry();
  };
  const auto Text = [](const QWidget* W) -> QString {
    if (auto* B = qobject_cast<const QAbstractButton*>(W)) return B->text();
    if (auto* L = qobject_cast<const QLabel*>(W)) return L->text();
    return {};
  };
  for (QWidget* W : D.findChildren<QWidget*>()) {
    // Widgets with no parent widget and those hidden within the dialog are skipped.
    if (W->parentWidget() == nullptr || !W->isVisibleTo(&D)) continue;
    SCOPED_TRACE(Name(W) + " \"" + Text(W).toStdString() + "\"");
    const QFontMetrics Metrics(W->font());
    if (qobject_cast<QCheckBox*>(W) || qobject_cast<QRadioButton*>(W)) {
      EXPECT_LE(CaptionEnd(qobject_cast<QAbstractButton*>(W)), W->width());
      // The button must be at least as tall as one line of its font.
      EXPECT_LE(Metrics.height(), W->height());
    }
    if (auto* B = qobject_cast<QPushButton*>(W)) {
      const int Margin = B->style()->pixelMetric(QStyle::PM_ButtonMargin);
      // The text plus the style's button margin on both sides must fit within the push button's
      // width.
      EXPECT_LE(Metrics.horizontalAdvance(B->text()) + 2 * Margin, B->width());
    }
    if (qobject_cast<QLabel*>(W) || qobject_cast<QAbstractButton*>(W)) {
      // Inside the parent, clear of a group's frame at the sides.
      const QRect Inside = W->parentWidget()->rect().adjusted(2, 0, -2, 0);
      EXPECT_TRUE(Inside.contains(Drawn(W))) << W->geometry().x();
      for (QWidget* Other : W->parentWidget()->findChildren<QWidget*>(
               Qt::FindDirectChildrenOnly))
        if (Other != W && Other->isVisibleTo(&D)) {
          // Each drawn area is checked against every other visible sibling, so an overlap between
          // two siblings is reported from both of them.
          EXPECT_FALSE(Drawn(W).intersects(Drawn(Other)))
              << "runs into " << Name(Other);
        }
    }
    if (auto* G = qobject_cast<QGroupBox*>(W)) {
      QStyleOptionGroupBox Option;
      Option.initFrom(G);
      Option.text = G->title();
      Option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      const QRect Title = G->style()->subControlRect(
          QStyle::CC_GroupBox, &Option, QStyle::SC_GroupBoxLabel, G);
      // The group's title is measured against the title rectangle that the style lays out for it.
      EXPECT_LE(Metrics.horizontalAdvance(G->title()), Title.width());
      for (QWidget* Child :
           G->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(Title.intersects(Child->geometry()))
            << "the title runs into " << Name(Child);
    }
    if (auto* S = qobject_cast<QSpinBox*>(W)) {
      QStyleOptionSpinBox Option;
      Option.initFrom(S);
      Option.frame = S->hasFrame();
      Option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                           QStyle::SC_SpinBoxDown;
      const QRect Field = S->style()->subControlRect(
          QStyle::CC_SpinBox, &Option, QStyle::SC_SpinBoxEditField, S);
      // "99999" and "-9999" are five characters each. They must fit in the edit field with 4
      // pixels to spare.
      for (const char* Number : {"99999", "-9999"})
        EXPECT_LE(Metrics.horizontalAdvance(Number), Field.width() - 4)
            << Number;
    }
    if (auto* C = qobject_cast<QComboBox*>(W)) {
      QStyleOptionComboBox Option;
      Option.initFrom(C);
      Option.editable = C->isEditable();
      const QRect Field = C->style()->subControlRect(
          QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, C);
      // Every item of the combo box, not just the current one, must fit in its edit field.
      for (int I = 0; I < C->count(); ++I)
        EXPECT_LE(Metrics.horizontalAdvance(C->itemText(I)), Field.width())
            << C->itemText(I).toStdString();
    }
  }
  // The quality read-out at its widest stays inside its group.
  D.tbQuality->setValue(100);
  EXPECT_EQ(D.Label5->text(), "100%");
  // right() is x + width − 1, so this keeps the widest read-out at least 2 pixels clear of the
  // group's right side.
  EXPECT_LE(D.Label5->geometry().right(), D.GroupBox2->width() - 3);
}

TEST_F(Dialogs, HelpTextLines) {
  const std::vector<std::string> Lines = TfrmHelp::HelpLines();
  ASSERT_EQ(Lines.size(), 61u);
  const std::string Rule(45, '-');
  const std::string Ten(10, ' ');
  const std::string Eight(8, ' ');
  const std::pair<size_t, std::string> Cases[] = {
      {0, ""},
      {3, ""},
      {4, Rule},
      {6, Rule},
      {7, "Kerfa help"},
      {8, Rule},
      {9, "Buttons -"},
      {10, Ten + "Cut (LM) - cut no selectet box"},
      {13, Ten + "Clear selected - clear all selected box"},
      {15, Ten + "Help - view this help"},
      {16, Ten + "0 (LM) - save current grid to bank 0"},
      {25, Ten + "9 (LM) - save current grid to bank 9"},
      {29, Ten + "3 (LMS) - view grid from bank 3"},
      {45, Ten + "9 (RMS) - clear grid from bank 9"},
      {46, Ten + "Clear - clear all grid from bank"},
      {47, Ten + "Lock - lock all grid for select"},
      {48, "Mouse - no lock"},
      {49, Eight + "mouse left  - horizontal line"},
      {54, Eight + "shift + mouse left - move picture in kerfa"},
      {55, "Mouse - lock"},
      {59, Eight + "ctrl + mouse left - drag and drop"},
      {60, Eight + "shift + mouse left - move picture in kerfa"},
  };
  for (const auto& [Index, Text] : Cases)
    EXPECT_EQ(Lines[Index], Text) << "line " << Index + 1;
  EXPECT_FALSE(Lines[5].empty());

  TfrmHelp Help;
  // The memo shows one text block for each help line.
  EXPECT_EQ(Help.Memo1->document()->blockCount(), 61);
  EXPECT_EQ(Help.Memo1->document()->findBlockByNumber(16).text().toStdString(),
            Lines[16]);
}

TEST_F(Dialogs, HelpScrollsAPixelEvery50msAndWrapsWhileHidden) {
  Host.Screen = {1920, 1080};
  TfrmHelp Help;
  // Centred by its outer size, 389 x 320.
  EXPECT_EQ(Help.pos(), QPoint(960 - 194, 540 - 160));
  EXPECT_EQ(Help.size(), QSize(381, 293));
  // The memo is much taller than the window and starts one pixel above the top.
  EXPECT_EQ(Help.Memo1->geometry(), QRect(0, -1, 381, 1146));
  ASSERT_FALSE(Help.isVisible());

  Host.Advance(49);
  EXPECT_EQ(Help.Memo1->y(), -1);
  Host.Advance(1);
  // The first 50 ms tick moves the memo up one pixel, from −1 to −2. No move happens at 49 ms.
  EXPECT_EQ(Help.Memo1->y(), -2);
  int Lowest = 0;
  // After tick n the memo is at −1 − n. Ticks 2 to 948 therefore end at −949, and the test checks
  // that nothing overshoots before then.
  for (int Tick = 2; Tick < 949; ++Tick) {
    Host.Advance(50);
    Lowest = std::min(Lowest, Help.Memo1->y());
  }
  EXPECT_EQ(Lowest, -949);
  Host.Advance(50);  // the 949th tick reaches -950 and wraps
  EXPECT_EQ(Help.Memo1->y(), 300);
  Host.Advance(1250 * 50);  // one whole cycle
  // The memo moves from 300 back down to −950 over 1250 one-pixel ticks, then wraps to 300 again.
  // The window stays hidden the whole time.
  EXPECT_EQ(Help.Memo1->y(), 300);
}

TEST_F(Dialogs, TheOptionsAndHelpButtonsShowTheirDialogs) {
  // Counting stands in for each modal form and only counts ShowModal calls.
  struct Counting : IModalForm {
    int Shown = 0;
    void ShowModal() override { ++Shown; }
  } Options, Help;
  Form.frmOptions = &Options;
  Form.frmHelp = &Help;
  // Sends a move, a left press and a release at the button's centre, the way a real click arrives.
  const auto Click = [this](TGraphicControl& Button) {
    const int32_t X = Button.Left() + Button.Width() / 2;
    const int32_t Y = Button.Top() + Button.Height() / 2;
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(TMouseButton::mbLeft, X, Y, MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, X, Y, 0);
  };
  Click(Form.KerfaButton8);
  EXPECT_EQ(Options.Shown, 1);
  EXPECT_EQ(Help.Shown, 0);
  // Two clicks on the help button show help twice and leave the options count at one.
  Click(Form.KerfaButton9);
  Click(Form.KerfaButton9);
  EXPECT_EQ(Options.Shown, 1);
  EXPECT_EQ(Help.Shown, 2);
}

}  // namespace
}  // namespace kerfa
