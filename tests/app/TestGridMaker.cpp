// The grid maker dialog: its values make the lines kerfa-cut makes from the
// same settings, it shows them without touching the grid until OK, and OK
// is one step of undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "XdgHome.h"
#include "app/KerfaGridMaker.h"
#include "common/ByteStream.h"
#include "platform/TestServices.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kMontage = "/usr/bin/montage";

QApplication& Application() {
  static int Argc = 1;
  static char Name[] = "gridmaker";
  static char* Argv[] = {Name, nullptr};
  static QApplication App(Argc, Argv);
  return App;
}

// What the dialog is given: a method and the values of its controls.
struct TSettings {
  const char* Name;
  TGridMethod Method;
  int Across, Down;
  int OffsetX, OffsetY, GutterX, GutterY;
  int Tolerance, Depth;
  // The same settings as kerfa-cut's options.
  std::vector<std::string> CutOptions;
};

struct GridMaker : ::testing::Test {
  GridMaker() { Application(); }

  // 6 frames of 20 x 16 (plasma, a transparent hole in each) put by
  // montage in 3 columns and 2 rows on transparency, each with a border of
  // 1 pixel: 66 x 36.
  void MakeSheet() {
    if (!std::filesystem::exists(kMontage) ||
        !std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed";
    std::string Montage = kMontage;
    for (int I = 0; I < 6; ++I) {
      const std::string Frame = Dir.File("f" + std::to_string(I) + ".png");
      ASSERT_EQ(test::RunCommand(
                    std::string(kConvert) + " -seed " + std::to_string(I + 1) +
                    " -size 20x16 plasma:fractal -alpha opaque \\( -size "
                    "20x16 xc:white -fill black -draw 'rectangle 8,6 11,9' "
                    "\\) -alpha off -compose CopyOpacity -composite " +
                    test::ShellQuote("PNG32:" + Frame)),
                0);
      Montage += " " + test::ShellQuote(Frame);
    }
    ASSERT_EQ(test::RunCommand(Montage +
                               " -tile 3x2 -geometry +1+1 -background none " +
                               test::ShellQuote("PNG32:" + Sheet)),
              0);
    Form.KerfaBox1()->LoadImage(Sheet);
    ASSERT_FALSE(Form.KerfaBox1()->IsEmpty());
  }

  void Set(TfrmGridMaker& D, const TSettings& S) {
    (S.Method == TGridMethod::gmSplit  ? D.rbSplit
     : S.Method == TGridMethod::gmTile ? D.rbTile
                                       : D.rbAuto)
        ->setChecked(true);
    const bool Tile = S.Method == TGridMethod::gmTile;
    (Tile ? D.seCellWidth : D.seColumns)->setValue(S.Across);
    (Tile ? D.seCellHeight : D.seRows)->setValue(S.Down);
    D.seOffsetX->setValue(S.OffsetX);
    D.seOffsetY->setValue(S.OffsetY);
    D.seGutterX->setValue(S.GutterX);
    D.seGutterY->setValue(S.GutterY);
    D.seTolerance->setValue(S.Tolerance);
    D.seDepth->setValue(S.Depth);
  }

  // Shows the dialog modally, runs While in it, then presses OK or Cancel.
  enum class TLeave { lvOk, lvCancel };
  void Show(TfrmGridMaker& D, const std::function<void()>& While,
            TLeave Leave) {
    QTimer::singleShot(0, &D, [&] {
      While();
      (Leave == TLeave::lvOk ? D.BitBtn1 : D.BitBtn2)->click();
    });
    D.ShowModal();
  }

  std::vector<TGridLine> GridLines() {
    std::vector<TGridLine> Lines;
    for (int32_t I = 0; I < Form.KerfaBox1()->LineCount(); ++I)
      Lines.push_back(Form.KerfaBox1()->Line(I));
    return Lines;
  }

  test::XdgHome Home;
  TTestServices Host{true};
  TForm1 Form;
  test::TempDir Dir;
  std::string Sheet = Dir.File("sheet.png");
};

TEST_F(GridMaker, GivesTheGridKerfaCutMakesFromTheSameSettings) {
  MakeSheet();
  using enum TGridMethod;
  // Each axis has values of its own, so that one taken for the other shows.
  // clang-format off
  const TSettings Table[] = {
      {"split", gmSplit, 3, 2, 0, 0, 0, 0, 0, 1, {"--split", "3x2"}},
      {"split spaced", gmSplit, 3, 2, 1, 1, 2, 2, 0, 1,
       {"--split", "3x2", "--offset", "1", "--gutter", "2"}},
      {"split uneven", gmSplit, 4, 3, 3, 0, 0, 2, 0, 1,
       {"--split", "4x3", "--offset", "3,0", "--gutter", "0,2"}},
      {"tile", gmTile, 20, 16, 1, 1, 2, 2, 0, 1,
       {"--tile", "20x16", "--offset", "1,1", "--gutter", "2"}},
      {"tile uneven", gmTile, 7, 5, 3, 2, 1, 4, 0, 1,
       {"--tile", "7x5", "--offset", "3,2", "--gutter", "1,4"}},
      {"auto", gmAuto, 1, 1, 0, 0, 0, 0, 0, 1, {"--auto-grid"}},
      {"auto deeper", gmAuto, 1, 1, 0, 0, 0, 0, 0, 2,
       {"--auto-grid", "--auto-depth", "2"}},
      {"auto tolerant", gmAuto, 1, 1, 0, 0, 0, 0, 60, 2,
       {"--auto-grid", "--auto-tolerance", "60", "--auto-depth", "2"}},
  };
  // clang-format on
  TfrmGridMaker D(Form);
  for (const TSettings& S : Table) {
    SCOPED_TRACE(S.Name);
    Show(
        D, [&] { Set(D, S); }, TLeave::lvOk);
    const std::string Window = Dir.File(std::string(S.Name) + ".window.grd");
    Form.KerfaBox1()->SaveGridFile(Window);

    const std::string Cut = Dir.File(std::string(S.Name) + ".cut.grd");
    std::string Command = test::ShellQuote(KERFA_CUT);
    for (const std::string& A : S.CutOptions)
      Command += " " + test::ShellQuote(A);
    Command += " --list --save-grid " + test::ShellQuote(Cut) + " " +
               test::ShellQuote(Sheet);
    const test::TCommandResult R = test::RunCapturing(Command);
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_GT(Form.KerfaBox1()->LineCount(), 1);
    EXPECT_EQ(ReadFileBytes(Window), ReadFileBytes(Cut));
  }
}

TEST_F(GridMaker, SettingsThatMakeNoGridSayWhyAsKerfaCutDoesAndOfferNoOk) {
  MakeSheet();
  TfrmGridMaker D(Form);
  TSettings Wide{"wide", TGridMethod::gmSplit, 30, 2, 1, 1, 2, 2, 0, 1, {}};
  QString Said;
  bool OkOffered = true;
  Show(
      D,
      [&] {
        Set(D, Wide);
        Said = D.lbResult->text();
        OkOffered = D.BitBtn1->isEnabled();
      },
      TLeave::lvCancel);
  EXPECT_FALSE(OkOffered);
  const test::TCommandResult R = test::RunCapturing(
      test::ShellQuote(KERFA_CUT) + " --split 30x2 --offset 1 --gutter 2 " +
      "--list " + test::ShellQuote(Sheet));
  ASSERT_NE(R.Status, 0);
  // kerfa-cut: "cannot cut sheet.png: 30 columns ... do not fit in 66
  // pixels"; the dialog: the same reason as a sentence.
  const std::string Reason =
      R.Err.substr(R.Err.find(": ", R.Err.find(".png")) + 2);
  std::string Sentence = Reason.substr(0, Reason.find('\n'));
  Sentence[0] = char(std::toupper(Sentence[0]));
  EXPECT_EQ(Said.toStdString(), Sentence + ".");
  EXPECT_NE(Sentence.find("do not fit in 66 pixels"), std::string::npos);
}

// The grid before the dialog: one horizontal line, drawn as one step.
TEST_F(GridMaker, PreviewLeavesTheGridCancelKeepsItOkIsOneUndoStep) {
  MakeSheet();
  TKerfaBox& Box = *Form.KerfaBox1();
  Box.Grid().KeepHistory(true);
  {
    TGrid::TEdit Edit(Box.Grid());
    Box.AddLine(Box.Grid().FullLine(lkHorizontal, {30, 10}));
  }
  const std::vector<TGridLine> Before = GridLines();
  TfrmGridMaker D(Form);
  const TSettings Tiles{"tiles", TGridMethod::gmTile, 20, 16, 1, 1, 2, 2, 0, 1,
                        {}};

  // The pixels of column 21 of the workspace (a line of the tiles, none of
  // the grid's) shown inverted, and those shown as they were before the
  // dialog (the picture, where the grid's one line does not cross it).
  const auto ShownAt = [&](int32_t Y) {
    return Form.Framebuffer().Pixel(Box.Left() + 21, Box.Top() + Y);
  };
  Form.ProcessPaint();
  std::vector<TColor> Picture;
  for (int32_t Y = 0; Y < Box.Height(); ++Y) Picture.push_back(ShownAt(Y));
  struct TColumn {
    int Inverted = 0;
    int Plain = 0;
  };
  const auto Column = [&] {
    Form.ProcessPaint();
    TColumn C;
    for (int32_t Y = 0; Y < Box.Height(); ++Y) {
      const TColor Shown = ShownAt(Y);
      C.Inverted += Shown == (~Picture[size_t(Y)] & 0xFFFFFF);
      C.Plain += Shown == Picture[size_t(Y)];
    }
    return C;
  };
  std::vector<TGridLine> Previewed;
  std::vector<TGridLine> Underneath;
  TColumn During;
  Show(
      D,
      [&] {
        Set(D, Tiles);
        Previewed = Box.PreviewLines();
        Underneath = GridLines();
        During = Column();
      },
      TLeave::lvCancel);
  // Columns at 1, 21, 23, 43, 45, 65 and rows at 1, 17, 19, 35.
  EXPECT_EQ(Previewed.size(), 10u);
  EXPECT_EQ(Underneath, Before);
  EXPECT_EQ(GridLines(), Before);
  EXPECT_FALSE(Box.Previewing());
  // Dashed: partly inverted, partly not.
  EXPECT_GT(During.Inverted, 10);
  EXPECT_GT(During.Plain, 4);
  // After Cancel only the grid's own line crosses the column.
  EXPECT_LE(Column().Inverted, 1);

  Show(
      D, [&] { Set(D, Tiles); }, TLeave::lvOk);
  EXPECT_EQ(GridLines(), Previewed);
  EXPECT_FALSE(Box.Previewing());
  ASSERT_TRUE(Box.Undo());
  EXPECT_EQ(GridLines(), Before);
  ASSERT_TRUE(Box.Redo());
  EXPECT_EQ(GridLines(), Previewed);
}

TEST_F(GridMaker, TheButtonOpensTheDialogOnlyForAPictureWithAnUnlockedGrid) {
  struct Counting : IModalForm {
    int Shown = 0;
    void ShowModal() override { ++Shown; }
  } Dialog;
  Form.frmGridMaker = &Dialog;
  const auto Click = [this] {
    const TKerfaButton& B = Form.KerfaButton12;
    const int32_t X = B.Left() + B.Width() / 2;
    const int32_t Y = B.Top() + B.Height() / 2;
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(TMouseButton::mbLeft, X, Y, MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, X, Y, 0);
  };
  Click();
  EXPECT_EQ(Dialog.Shown, 0);
  ASSERT_EQ(Host.Messages.size(), 1u);
  Bitmap Picture(40, 30);
  Form.KerfaBox1()->AssignImage(Picture);
  Form.KerfaBox1()->SetLockGrid(true);
  Click();
  EXPECT_EQ(Dialog.Shown, 0);
  ASSERT_EQ(Host.Messages.size(), 2u);
  EXPECT_EQ(Host.Messages[1], "Unlock the grid to make a new one.");
  Form.KerfaBox1()->SetLockGrid(false);
  Click();
  EXPECT_EQ(Dialog.Shown, 1);
}

}  // namespace
}  // namespace kerfa
