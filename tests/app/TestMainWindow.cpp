/*
 * Tests of the main window, TForm1, driven the way a user would drive it. Each test builds the
 * fixture's form and settings, then calls FormCreate with a command line. It then works the form
 * through mouse, key, wheel and drop calls, with any dialog answers queued on Host beforehand. It
 * checks the controls, the workspace box and what Host recorded: messages, errors, file dialog
 * requests and drags. MainWindowJob adds a 60 x 40 picture crossed by two lines, so tests can
 * start with a grid already drawn.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "XdgHome.h"
#include "app/KerfaNew.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "platform/TestServices.h"
#include "support/TestData.h"
#include "workspace/KerfaBoxAction.h"

namespace kerfa {
namespace {

// Fixture shared by every test here; each test gets its own settings home, test host, form and
// temporary folder.
struct MainWindow : ::testing::Test {
  // The info panel writes its texts through Qt's fonts.
  static void SetUpTestSuite() { test::UseGuiApplication(); }

  // Settings with both panels unfolded, as the window is designed (a first
  // run folds them); read when a test creates the form.
  MainWindow() {
    // Members are built in declaration order, and the constructor body runs only after all of
    // them, so Form already exists when this file is written; it takes effect at FormCreate.
    test::WriteText(Home.SettingsFile(),
                    "[MainForm]\nInfoPanel=0\nZoomPanel=0\n");
  }

  test::XdgHome Home;
  TTestServices Host{true};
  TForm1 Form;
  test::TempDir Dir;

  // Writes a W x H BMP into Dir and returns its path. Each pixel is Color ^ (X * 7 + Y), so
  // neighbours differ: (1, 0) is Color ^ 7 and (0, 1) is Color ^ 1. Pixel-by-pixel comparisons
  // therefore catch a picture shifted by a row or a column.
  std::string WritePicture(const std::string& Name, int32_t W, int32_t H,
                           TColor Color) {
    Bitmap B(W, H);
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X) B.SetPixel(X, Y, Color ^ (X * 7 + Y));
    const std::string Path = Dir.File(Name);
    WriteFileBytes(Path, EncodeBmp(B));
    return Path;
  }
};

TEST_F(MainWindow, StartsWithTheFirstRunSizeAndTheCommandLineImage) {
  const std::string First = WritePicture("first.bmp", 30, 20, RGB(9, 9, 9));
  const std::string Second = WritePicture("second.bmp", 50, 40, RGB(1, 1, 1));
  // Before FormCreate the form has one size; FormCreate gives it the first-run size checked below.
  EXPECT_EQ(Form.Width(), 696);
  EXPECT_EQ(Form.Height(), 456);
  Form.FormCreate({"/usr/bin/kerfa", First, Second});
  EXPECT_EQ(Form.Caption, "Kerfa");
  EXPECT_EQ(Form.Width(), 694);
  EXPECT_EQ(Form.Height(), 480);
  EXPECT_EQ(Form.Color(), RGB(192, 192, 192));
  // Both arguments after the program name are counted, but only the first is opened into the
  // workspace.
  EXPECT_EQ(Form.ParameterCount(), 2);
  EXPECT_EQ(Form.KerfaBox1()->SourceFileName(), First);
  EXPECT_EQ(Form.KerfaBox1()->SourceBitmap().Width(), 30);
  // The workspace's fixed corner in form coordinates; at zoom 100 its width equals the picture's
  // 30 pixels.
  EXPECT_EQ(Form.KerfaBox1()->Left(), 117);
  EXPECT_EQ(Form.KerfaBox1()->Top(), 113);
  EXPECT_EQ(Form.KerfaBox1()->Width(), 30);
}

TEST_F(MainWindow, CannotBeMadeSmallerAndTheWorkspaceFollowsTheSize) {
  Form.FormCreate({"kerfa"});
  // 600 x 400 is below the minimum, so the size is held at 694 x 454.
  Form.SetBounds(0, 0, 600, 400);
  EXPECT_EQ(Form.Width(), 694);
  EXPECT_EQ(Form.Height(), 454);
  Form.SetBounds(0, 0, 1000, 700);
  // The workspace may grow to the window size less 141 across and 162 down.
  EXPECT_EQ(Form.KerfaBox1()->MaxWidth(), 1000 - 141);
  EXPECT_EQ(Form.KerfaBox1()->MaxHeight(), 700 - 162);
  // No image yet: the workspace stays 0 x 0.
  EXPECT_EQ(Form.KerfaBox1()->Width(), 0);
  EXPECT_EQ(Form.KerfaBox1()->Height(), 0);
}

// Without a picture the workspace and its scroll bars have no area, and
// nothing of them is drawn: the window looks the same with the bars hidden.
TEST_F(MainWindow, AnEmptyWorkspaceDrawsNoScrollBars) {
  Form.FormCreate({"kerfa"});
  // A product of zero means at least one side of each bar is zero.
  EXPECT_EQ(Form.KerfaBar1.Width() * Form.KerfaBar1.Height(), 0);
  EXPECT_EQ(Form.KerfaBar2.Width() * Form.KerfaBar2.Height(), 0);
  Form.ProcessPaint();
  // Copied before the bars are hidden, so equality shows the bars added nothing to the drawn
  // frame.
  const Bitmap Shown = Form.Framebuffer();
  Form.KerfaBar1.SetVisible(false);
  Form.KerfaBar2.SetVisible(false);
  Form.ProcessPaint();
  EXPECT_EQ(Form.Framebuffer(), Shown);
}

// Only the first dropped file is opened; the long path checks that it is not cut short.
TEST_F(MainWindow, DroppedFilesOpenTheFirstWithItsWholePath) {
  Form.FormCreate({"kerfa"});
  // A path far longer than 79 characters.
  const std::string Long = std::string(90, 'd') + "/" + std::string(60, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(Dir.File(Long)));
  const std::string First =
      WritePicture(Long + "/first.bmp", 12, 10, RGB(200, 10, 10));
  const std::string Other = WritePicture("other.bmp", 20, 20, RGB(0, 0, 0));
  // Guards the premise: the full path must really exceed 79 characters, or the test would prove
  // nothing.
  ASSERT_GT(First.size(), 79u);
  Form.WMDropFiles({First, Other, Other});
  EXPECT_EQ(Form.KerfaBox1()->SourceFileName(), First);
  EXPECT_EQ(Form.KerfaBox1()->SourceBitmap().Width(), 12);
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(MainWindow, MissingAndDamagedFilesAreReported) {
  // A missing file named on the command line goes to Host.Messages, not to Host.Errors.
  Form.FormCreate({"kerfa", Dir.File("nothing.bmp")});
  ASSERT_EQ(Host.Messages.size(), 1u);
  // The message names the file, on a line of its own.
  EXPECT_EQ(Host.Messages[0],
            "File does not exist!\n" + Dir.File("nothing.bmp"));

  const std::string Bad = Dir.File("bad.bmp");
  // 100 identical bytes that the BMP decoder rejects.
  WriteFileBytes(Bad, std::vector<uint8_t>(100, 0x42));
  // Guard catches the failure of the drop and reports it through Host.Errors; the box must stay
  // empty afterwards.
  Form.Guard([&] { Form.WMDropFiles({Bad}); });
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], "unrecognized BMP");
  EXPECT_TRUE(Form.KerfaBox1()->IsEmpty());
}

TEST_F(MainWindow, ReturnInTheNameEditorRenamesTheBoxEscapeDoesNot) {
  Form.FormCreate({"kerfa", WritePicture("p.bmp", 40, 30, RGB(5, 5, 5))});
  TKerfaBox& Box = *Form.KerfaBox1();
  // Locking the grid makes the boxes, so Box(0) exists with its default name.
  Box.SetLockGrid(true);
  TEditBox& Edit = Form.Edit1();
  // The tag picks the box the editor renames, here box 0.
  Edit.SetTag(0);
  Edit.SetVisible(true);
  Edit.TypedText("logo");
  // Edit1KeyDown takes no key argument; it reads the keys held on Host.KeysDown. Escape leaves the
  // name and keeps the editor open.
  Host.KeysDown[VK_ESCAPE] = true;
  Form.Edit1KeyDown();
  EXPECT_EQ(Box.Box(0).Name, "Box0000");
  EXPECT_TRUE(Edit.Visible());
  Host.KeysDown[VK_ESCAPE] = false;
  Host.KeysDown[VK_RETURN] = true;
  Form.Edit1KeyDown();
  EXPECT_EQ(Box.Box(0).Name, "logo");
  EXPECT_TRUE(Box.Box(0).UserNamed);
  EXPECT_FALSE(Edit.Visible());
}

// With no lines, the locked grid has one box covering the whole 40 x 30 picture, so the dragged
// file must hold every pixel.
TEST_F(MainWindow, ABoxDraggedOutLeavesAsABitmapFileToBeMoved) {
  Form.FormCreate({"kerfa", WritePicture("p.bmp", 40, 30, RGB(5, 5, 5))});
  TKerfaBox& Box = *Form.KerfaBox1();
  Box.SetLockGrid(true);
  test::TempDir Temp;
  Host.TempFolder = Temp.Path() + "/";
  // The two scripted drag steps: the first with the left button still down, then the release,
  // ending the drag as a move.
  Host.DragSteps = {{DROPEFFECT_MOVE, false, MK_LBUTTON},
                    {DROPEFFECT_MOVE, false, 0}};
  // Ctrl + press on the box, then beyond two pixels, in form coordinates.
  Form.MouseDown(TMouseButton::mbLeft, 117 + 10, 113 + 10,
                 MK_LBUTTON | MK_CONTROL);
  // Four pixels from the press, past the two-pixel threshold, so the drag starts during this move.
  Form.MouseMove(117 + 14, 113 + 10, MK_LBUTTON | MK_CONTROL);
  const std::string File = Temp.File("Box0000.bmp");
  ASSERT_EQ(Host.Drags.size(), 1u);
  EXPECT_EQ(Host.Drags[0].Files, std::vector<std::string>{File});
  EXPECT_EQ(Host.Drags[0].OkEffects, DROPEFFECT_MOVE);
  EXPECT_EQ(Host.Drags[0].Result, DRAGDROP_S_DROP);
  // The written file is decoded and compared pixel by pixel with the source.
  const Bitmap Written = DecodeBmp(ReadFileBytes(File));
  ASSERT_EQ(Written.Width(), 40);
  ASSERT_EQ(Written.Height(), 30);
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 40; ++X)
      ASSERT_EQ(Written.Pixel(X, Y), Box.SourceBitmap().Pixel(X, Y));
  // Once the drag is done, no drag is left waiting on the box.
  EXPECT_FALSE(Box.DragPending());
}

TEST_F(MainWindow, ControlsLieInDeclarationOrderAtTheirPlaces) {
  Form.FormCreate({"kerfa"});
  // One expected control; Fixed false means only its place in the order is checked, not its
  // bounds.
  struct Place {
    const char* Name;
    TRect Bounds;
    bool Fixed = true;
  };
  // Magnifier, bars, counter and lock button are placed by rules of their
  // own.
  const std::vector<Place> Table = {
      {"Image1", {112, 0, 565, 107}},
      {"KerfaButton1", {0, 0, 56, 56}},
      {"KerfaButton2", {56, 0, 112, 56}},
      {"KerfaButton3", {0, 56, 56, 114}},
      {"KerfaButton4", {56, 56, 112, 114}},
      {"KerfaLookUp1", {}, false},
      {"Image2", {-1, 113, 81, 425}},
      {"dbMemory0", {3, 333, 31, 343}},
      {"dbMemory9", {3, 309, 31, 318}},
      {"dbClearGrid", {5, 376, 48, 395}},
      {"dbMemory3", {3, 168, 31, 181}},
      {"dbMemory6", {3, 239, 31, 250}},
      {"dbMemory8", {3, 286, 31, 296}},
      {"dbMemory4", {3, 193, 31, 204}},
      {"dbMemory2", {3, 146, 31, 159}},
      {"dbMemory5", {3, 216, 31, 226}},
      {"dbMemory7", {3, 262, 31, 273}},
      {"dbMemory1", {3, 121, 31, 135}},
      {"dbLock", {}, false},
      {"KerfaBox1", {117, 113, 117, 113}},
      {"KerfaBar1", {}, false},
      {"KerfaBar2", {}, false},
      {"KerfaButton10", {128, 12, 128, 12}},
      {"KerfaButton11", {128, 28, 128, 28}},
      {"KerfaInfoPanel1", {324, 54, 490, 112}},
      {"KerfaInfoPanel2", {153, 54, 320, 96}},
      {"KerfaZoomer1", {171, 74, 301, 86}},
      {"KerfaCounter1", {}, false},
      {"KerfaButton5", {161, 4, 207, 25}},
      {"KerfaButton6", {234, 4, 280, 25}},
      {"KerfaButton7", {307, 4, 353, 25}},
      {"KerfaButton8", {381, 4, 427, 25}},
      {"KerfaButton9", {456, 4, 502, 25}},
      {"KerfaButton12", {510, 4, 556, 25}},
  };
  std::vector<std::string> Names;
  // Controls() lists them in declaration order, which must match the table's order exactly.
  for (const TGraphicControl* C : Form.Controls()) Names.push_back(C->Name);
  std::vector<std::string> Expected;
  for (const Place& P : Table) Expected.push_back(P.Name);
  EXPECT_EQ(Names, Expected);
  // Bounds are compared only up to the shorter of the two lists, so a count mismatch is reported
  // by the name check above rather than by indexing past the end.
  for (size_t I = 0; I < Table.size() && I < Form.Controls().size(); ++I)
    if (Table[I].Fixed) {
      EXPECT_EQ(Form.Controls()[I]->BoundsRect(), Table[I].Bounds)
          << Table[I].Name;
    }
  // The counter and slider start at 100 %, and both bars stay disabled with no picture.
  EXPECT_EQ(Form.KerfaCounter1.Width(), 40);
  EXPECT_EQ(Form.KerfaCounter1.CounterValue(), 100);
  EXPECT_EQ(Form.KerfaZoomer1.Proc(), 100);
  EXPECT_FALSE(Form.KerfaBar1.Enabled());
  EXPECT_FALSE(Form.KerfaBar2.Enabled());
  EXPECT_EQ(Form.KerfaBox1()->HorizontalBar(), &Form.KerfaBar1);
  EXPECT_EQ(Form.KerfaBox1()->VerticalBar(), &Form.KerfaBar2);
}

TEST_F(MainWindow, LockButtonSitsInTheCornerThenBeyondTheWorkspace) {
  Form.FormCreate({"kerfa"});
  // With no picture the lock button sits 17 from the right and 22 from the bottom of the client
  // area.
  EXPECT_EQ(Form.dbLock.Left(), Form.ClientWidth() - 17);
  EXPECT_EQ(Form.dbLock.Top(), Form.ClientHeight() - 22);
  Form.SetBounds(0, 0, 1000, 700);
  // At 1000 x 700 the client area is 8 narrower and 27 lower than the window: left 1000 - 8 - 17 =
  // 975, top 700 - 27 - 22 = 651.
  EXPECT_EQ(Form.dbLock.Left(), 1000 - 8 - 17);
  EXPECT_EQ(Form.dbLock.Top(), 700 - 27 - 22);
  Form.WMDropFiles({WritePicture("p.bmp", 30, 20, RGB(1, 2, 3))});
  // With a 30 x 20 picture the button moves just past its bottom-right corner: 117 + 30 + 1 = 148
  // and 113 + 20 + 1 = 134. Resizing the window then leaves it there.
  EXPECT_EQ(Form.dbLock.Left(), 117 + 30 + 1);
  EXPECT_EQ(Form.dbLock.Top(), 113 + 20 + 1);
  Form.SetBounds(0, 0, 800, 500);
  EXPECT_EQ(Form.dbLock.Left(), 117 + 30 + 1);
}

// Pixels of the band Rows x Columns of the framebuffer drawn darker than the
// form: the empty workspace's text.
int DarkPixels(TForm& Form, TRect Band) {
  int Count = 0;
  for (int32_t Y = Band.Top; Y < Band.Bottom; ++Y)
    for (int32_t X = Band.Left; X < Band.Right; ++X)
      Count += (Form.Framebuffer().Pixel(X, Y) & 0xFF) < 128;
  return Count;
}

TEST_F(MainWindow, TheEmptyWorkspaceSaysHowToOpenAPictureUntilOneIsOpen) {
  Form.FormCreate({"kerfa"});
  Form.ProcessPaint();
  // The middle of the workspace's place, where the text is centred.
  const TKerfaBox& Box = *Form.KerfaBox1();
  // With the first-run height, MaxHeight is 480 - 162 = 318, so Middle is 113 + 159 = 272. The
  // 30-row band around it lies below the 20-row picture opened later, so once the picture is open
  // only background is left there.
  const int32_t Middle = Box.Top() + Box.MaxHeight() / 2;
  const TRect Band{Box.Left() + 60, Middle - 15,
                   Box.Left() + Box.MaxWidth() - 60, Middle + 15};
  EXPECT_GT(DarkPixels(Form, Band), 100);
  Form.WMDropFiles({WritePicture("p.bmp", 30, 20, RGB(200, 200, 200))});
  Form.ProcessPaint();
  EXPECT_EQ(DarkPixels(Form, Band), 0);
}

TEST_F(MainWindow, EveryButtonAndGlyphNamesWhatItDoesAndItsMouseButton) {
  Form.FormCreate({"kerfa"});
  std::set<std::string> Seen;
  TRect Area;
  auto HintOver = [&](const TGraphicControl& C, int32_t X, int32_t Y) {
    // HintAt takes form coordinates and also sets Area to the rectangle the hint belongs to.
    const std::string Hint = Form.HintAt(C.Left() + X, C.Top() + Y, Area);
    EXPECT_NE(Hint.find(": left"), std::string::npos) << C.Name << ": " << Hint;
    // Each hint must be new, so two controls or glyphs saying the same text fail the test.
    EXPECT_TRUE(Seen.insert(Hint).second) << "said twice: " << Hint;
    return Hint;
  };
  // Only buttons with a nonzero width are probed; KerfaButton10 and 11 have empty bounds after
  // creation.
  for (const TGraphicControl* C : Form.Controls())
    if (dynamic_cast<const TKerfaButton*>(C) && C->Width() > 0)
      HintOver(*C, C->Width() / 2, C->Height() / 2);
  EXPECT_EQ(Form.KerfaButton5.Hint,
            "Cut: left cuts the unselected boxes, right the selected ones");
  // The magnifier's two glyphs, each for its own rectangle.
  const TKerfaLookUp& LookUp = Form.KerfaLookUp1;
  EXPECT_NE(HintOver(LookUp, 28, 106).find("enlarges"), std::string::npos);
  // The enlarge glyph covers 13 x 13 pixels from 22 across and 100 down. The magnifier sits at the
  // top, so these are form coordinates.
  EXPECT_EQ(Area, (TRect{LookUp.Left() + 22, 100, LookUp.Left() + 35, 113}));
  EXPECT_NE(HintOver(LookUp, 78, 106).find("reduces"), std::string::npos);
  // The roll glyphs of both panels (unfolded here), then folded.
  HintOver(Form.KerfaInfoPanel1, 156, 50);
  HintOver(Form.KerfaInfoPanel2, 156, 33);
  EXPECT_NE(HintOver(Form.KerfaZoomer1, 60, 6).find("right fits"),
            std::string::npos);
  // Folded, the zoom panel's roll glyph moves to its top row, probed at y 5.
  Form.KerfaInfoPanel2.SetIsPanelUp(true);
  HintOver(Form.KerfaInfoPanel2, 156, 5);
}

// The target dialog opens in the folder and with the format chosen last,
// the picture dialog in the folder a picture came from last; the settings
// keep them in a section of their own, which older files lack.
TEST_F(MainWindow, FileDialogsOpenWhereTheyWereLeftAlsoAfterARestart) {
  // Every expected folder is built from this canonical path, so each comparison uses one spelling
  // of the folder.
  const std::string Folder = std::filesystem::canonical(Dir.Path()).string();
  std::filesystem::create_directory(Folder + "/out");
  const std::string Picture = WritePicture("p.bmp", 30, 20, RGB(1, 2, 3));
  Form.FormCreate({"kerfa"});
  TKerfaBox* Box = Form.KerfaBox1();
  // No answers are queued yet, so these first requests only show the starting folder and filter.
  PerformBoxAction(Box, daSetSaveFileName);
  PerformBoxAction(Box, daLoadImageFile);
  ASSERT_EQ(Host.SaveRequests.size(), 1u);
  ASSERT_EQ(Host.OpenRequests.size(), 1u);
  EXPECT_EQ(Host.SaveRequests[0].InitialDir, "");
  EXPECT_EQ(Host.SaveRequests[0].FilterIndex, 1);
  EXPECT_EQ(Host.OpenRequests[0].InitialDir, "");

  // A dot-less name takes the format of the list; a name with one of the
  // formats' extensions keeps it, whatever the list showed.
  struct Case {
    TFileDialogAnswer Answer;
    const char* Format;
    int32_t NextIndex;
  };
  // A dot-less name takes the extension of the list entry chosen, here .gif at index 4. A name
  // ending in .png keeps .png although entry 1 was chosen, and the next dialog then opens on
  // .png's entry, index 7.
  const Case Cases[] = {{{true, Folder + "/out/part", 4}, ".gif", 4},
                        {{true, Folder + "/out/part.png", 1}, ".png", 7}};
  for (const Case& C : Cases) {
    Host.SaveAnswers.push_back(C.Answer);
    PerformBoxAction(Box, daSetSaveFileName);
    EXPECT_EQ(Box->TargetFormat, C.Format);
    EXPECT_EQ(Box->TargetFolder, Folder + "/out");
    // No answer is queued for this second request; it only shows where the dialog now opens.
    PerformBoxAction(Box, daSetSaveFileName);
    EXPECT_EQ(Host.SaveRequests.back().InitialDir, Folder + "/out");
    EXPECT_EQ(Host.SaveRequests.back().FilterIndex, C.NextIndex);
  }
  Host.OpenAnswers.push_back({true, Picture, 1});
  PerformBoxAction(Box, daLoadImageFile);
  EXPECT_EQ(Box->SourceFileName(), Picture);
  EXPECT_EQ(Box->PictureFolder, Folder);
  // FormDestroy writes the settings. The three keys must appear together, in this order, in their
  // own section.
  Form.FormDestroy();
  const std::string Text = test::ReadText(Home.SettingsFile());
  EXPECT_NE(
      Text.find("[FileDialogs]\nTargetFolder=" + Folder +
                "/out\nTargetFormat=.png\nPictureFolder=" + Folder + "\n"),
      std::string::npos)
      << Text;

  // A fresh form reading the same settings home, standing in for a restart; its dialogs must open
  // where the first form left them.
  TForm1 Again;
  Again.FormCreate({"kerfa"});
  PerformBoxAction(Again.KerfaBox1(), daSetSaveFileName);
  PerformBoxAction(Again.KerfaBox1(), daLoadImageFile);
  EXPECT_EQ(Host.SaveRequests.back().InitialDir, Folder + "/out");
  EXPECT_EQ(Host.SaveRequests.back().FilterIndex, 7);
  EXPECT_EQ(Host.OpenRequests.back().InitialDir, Folder);
}

// A whole job with the mouse on the real window: lock, select, cut, zoom,
// scroll and the banks.
struct MainWindowJob : MainWindow {
  // The fixture's workspace, set in SetUp.
  TKerfaBox* Box = nullptr;

  // A 60 x 40 picture at form position 117, 113. One line runs across at y 20 and one down at x
  // 30, so locking the grid gives four 30 x 20 boxes.
  void SetUp() override {
    Form.FormCreate({"kerfa", WritePicture("p.bmp", 60, 40, RGB(7, 7, 7))});
    Box = Form.KerfaBox1();
    TGridLine H;
    H.Kind = lkHorizontal;
    H.Y = 20;
    H.End = 60;
    Box->AddLine(H);
    TGridLine V;
    V.Kind = lkVertical;
    V.X = 30;
    V.End = 40;
    Box->AddLine(V);
    Form.ProcessPaint();
  }

  // Moves to the control's centre before pressing and releasing, with no key flags, as a pointer
  // would.
  void ClickOn(const TGraphicControl& C,
               TMouseButton Button = TMouseButton::mbLeft) {
    const int32_t X = C.Left() + C.Width() / 2;
    const int32_t Y = C.Top() + C.Height() / 2;
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(Button, X, Y, 0);
    Form.MouseUp(Button, X, Y, 0);
  }
  void ClickAt(int32_t X, int32_t Y) {
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(TMouseButton::mbLeft, X, Y, 0);
    Form.MouseUp(TMouseButton::mbLeft, X, Y, 0);
  }
};

TEST_F(MainWindowJob, LockSelectAndCutWithTheButtons) {
  ClickOn(Form.dbLock);
  ASSERT_TRUE(Box->LockGrid());
  EXPECT_EQ(Form.dbLock.Checked(), 1);
  ASSERT_EQ(Box->BoxCount(), 4);
  // These clicks select the top-right box and the bottom-left box.
  ClickAt(117 + 45, 113 + 5);
  ClickAt(117 + 5, 113 + 30);
  Host.SaveAnswers.push_back({true, Dir.File("out.bmp"), 1});
  // A right click on the cut button saves only the selected boxes; the queued answer names the
  // target out.bmp.
  ClickOn(Form.KerfaButton5, TMouseButton::mbRight);
  ASSERT_EQ(Host.SaveRequests.size(), 1u);
  EXPECT_FALSE(Host.SaveRequests[0].OverwritePrompt);
  std::vector<std::string> Written;
  // Dir.File("") is the temporary folder itself; only the names starting with "out" are collected.
  for (const auto& E : std::filesystem::directory_iterator(Dir.File("")))
    if (E.path().filename().string().rfind("out", 0) == 0)
      Written.push_back(E.path().filename().string());
  std::sort(Written.begin(), Written.end());
  std::vector<std::string> Selected;
  for (int32_t I = 0; I < Box->BoxCount(); ++I)
    if (Box->Box(I).Selected) Selected.push_back(Box->NumberedFileName(I));
  ASSERT_EQ(Selected.size(), 2u);
  for (std::string& S : Selected)
    S = std::filesystem::path(S).filename().string();
  std::sort(Selected.begin(), Selected.end());
  EXPECT_EQ(Written, Selected);

  ClickOn(Form.dbLock);
  EXPECT_FALSE(Box->LockGrid());
}

TEST_F(MainWindowJob, BarsScrollAndTheSliderZooms) {
  // At its designed size (not the first run's), the window leaves the
  // workspace 696 - 141 by 456 - 162.
  Form.SetBounds(TForm1::kDesignLeft, TForm1::kDesignTop, TForm1::kDesignWidth,
                 TForm1::kDesignHeight);
  Form.WMDropFiles({WritePicture("big.bmp", 800, 500, RGB(7, 7, 7))});
  Form.ProcessPaint();
  // The visible workspace is 696 - 141 = 555 by 456 - 162 = 294. Each bar's range is what stays
  // hidden: 800 - 555 = 245 and 500 - 294 = 206.
  ASSERT_EQ(Form.KerfaBar1.Range(), 800 - 555);
  ASSERT_EQ(Form.KerfaBar2.Range(), 500 - 294);
  EXPECT_EQ(Form.KerfaBar1.Top(), 113 + 294);
  EXPECT_EQ(Form.KerfaBar2.Left(), 117 + 555);
  // Each bar's forward arrow steps the picture by one pixel.
  const TGraphicControl& H = Form.KerfaBar1;
  const TGraphicControl& V = Form.KerfaBar2;
  // Three pixels in from the far end of each bar lands on its forward arrow.
  ClickAt(H.Left() + H.Width() - 3, H.Top() + 3);
  ClickAt(V.Left() + 3, V.Top() + V.Height() - 3);
  EXPECT_EQ(Box->StartLeft(), 1);
  EXPECT_EQ(Box->StartTop(), 1);

  // The zoom slider's forward arrow: 104 %.
  ClickAt(171 + 125, 80);
  EXPECT_EQ(Box->Zoom(), 104);
  EXPECT_EQ(Form.KerfaCounter1.CounterValue(), 104);
  // A right press fits the picture: 555 / 800 wide, 294 / 500 high.
  Form.MouseMove(171 + 50, 80, 0);
  Form.MouseDown(TMouseButton::mbRight, 171 + 50, 80, 0);
  // The fit takes the smaller ratio: 555 / 800 = 0.69 and 294 / 500 = 0.588, giving 59 %. The
  // width is then 800 x 0.59 = 472, which fits, so the horizontal bar is disabled.
  EXPECT_EQ(Box->Zoom(), 59);
  EXPECT_EQ(Box->Width(), 472);
  EXPECT_FALSE(Form.KerfaBar1.Enabled());
}

TEST_F(MainWindowJob, BanksStoreRecallAndClear) {
  // A left click on a bank stores the grid and checks the bank; a right click on it restores the
  // grid.
  ClickOn(Form.dbMemory3);
  EXPECT_EQ(Form.dbMemory3.Checked(), 1);
  EXPECT_FALSE(Box->Bank(3).Empty);
  ClickOn(Form.KerfaButton6);
  EXPECT_EQ(Box->LineCount(), 0);
  ClickOn(Form.dbMemory3, TMouseButton::mbRight);
  EXPECT_EQ(Box->LineCount(), 2);
  // The banks are unchecked before the memory is emptied.
  ClickOn(Form.dbMemory5);
  bool BankFullAtClick = false;
  // The original handler is kept and wrapped so the test can record bank 3 right after it returns.
  // Bank 3 is expected still full at that moment, and every bank empty once the click is done.
  auto Clear = Form.dbClearGrid.OnClick;
  Form.dbClearGrid.OnClick = [&](TGraphicControl* S, int32_t X, int32_t Y,
                                 int32_t X1, int32_t Y1) {
    Clear(S, X, Y, X1, Y1);
    BankFullAtClick = !Box->Bank(3).Empty;
  };
  ClickOn(Form.dbClearGrid);
  EXPECT_TRUE(BankFullAtClick);
  for (int32_t N = 0; N < 10; ++N) {
    EXPECT_EQ(Form.BankButton(N).Checked(), 0) << N;
    EXPECT_TRUE(Box->Bank(N).Empty) << N;
  }
}

TEST_F(MainWindowJob, GridDialogsAskNothingAndOpenAcceptsAMissingName) {
  // The answer "grid" has no extension; the save adds .grd.
  Host.SaveAnswers.push_back({true, Dir.File("grid"), 1});
  ClickOn(Form.KerfaButton3);
  ASSERT_EQ(Host.SaveRequests.size(), 1u);
  EXPECT_FALSE(Host.SaveRequests[0].OverwritePrompt);
  EXPECT_TRUE(Host.SaveRequests[0].AllowMultiSelect);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("grid.grd")));
  // The open dialog lets a missing name through, so the error comes from opening the file.
  Host.OpenAnswers.push_back({true, Dir.File("missing.grd"), 1});
  ClickOn(Form.KerfaButton4);
  ASSERT_EQ(Host.OpenRequests.size(), 1u);
  EXPECT_FALSE(Host.OpenRequests[0].FileMustExist);
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], "Cannot open file " + Dir.File("missing.grd"));
}

TEST_F(MainWindowJob, CtrlZUndoesCtrlYRedoesAndTheLockButtonFollows) {
  ClickOn(Form.dbLock);
  // Box 1 is the top-right box; selecting it is its own undo step, after the lock.
  ClickAt(117 + 45, 113 + 5);
  ASSERT_TRUE(Box->Box(1).Selected);
  Form.KeyDown('Z', ssCtrl);
  EXPECT_FALSE(Box->Box(1).Selected);
  EXPECT_TRUE(Box->LockGrid());
  // The vertical line was drawn unlocked: taking it back unlocks the grid,
  // and the lock button shows it.
  Form.KeyDown('Z', ssCtrl);
  EXPECT_FALSE(Box->LockGrid());
  EXPECT_EQ(Form.dbLock.Checked(), 0);
  EXPECT_EQ(Box->LineCount(), 1);
  Form.KeyDown('Y', ssCtrl);
  EXPECT_EQ(Box->LineCount(), 2);
  // After the redo of the line, Ctrl+Shift+Z brings back both the lock and the selection.
  Form.KeyDown('Z', ssCtrl | ssShift);
  EXPECT_TRUE(Box->LockGrid());
  EXPECT_EQ(Form.dbLock.Checked(), 1);
  EXPECT_TRUE(Box->Box(1).Selected);
  // While a name is typed the keys are the editor's.
  Form.MouseMove(117 + 10, 113 + 10, 0);
  // Ctrl with a right press over a box opens the name editor. While it is open, Ctrl+Z must leave
  // the selection alone.
  Form.MouseDown(TMouseButton::mbRight, 117 + 10, 113 + 10,
                 MK_RBUTTON | MK_CONTROL);
  ASSERT_TRUE(Form.Edit1().Visible());
  Form.KeyDown('Z', ssCtrl);
  EXPECT_TRUE(Box->Box(1).Selected);
}

TEST_F(MainWindowJob, ZoomKeysAndTheWheelZoomAroundThePointerAndScroll) {
  Form.SetBounds(TForm1::kDesignLeft, TForm1::kDesignTop, TForm1::kDesignWidth,
                 TForm1::kDesignHeight);
  Form.WMDropFiles({WritePicture("big.bmp", 800, 500, RGB(7, 7, 7))});
  Form.ProcessPaint();
  // Plus and minus step the slider as its arrows do.
  Form.KeyDown(VK_OEM_PLUS, 0);
  EXPECT_EQ(Box->Zoom(), 104);
  Form.KeyDown(VK_OEM_MINUS, 0);
  EXPECT_EQ(Box->Zoom(), 100);
  // Ctrl+0 fits the picture as a right press on the slider does, Ctrl+1
  // shows it at its own size.
  Form.KeyDown('0', ssCtrl);
  EXPECT_EQ(Box->Zoom(), 59);
  EXPECT_EQ(Form.KerfaCounter1.CounterValue(), 59);
  Form.KeyDown('1', ssCtrl);
  EXPECT_EQ(Box->Zoom(), 100);
  EXPECT_EQ(Form.KerfaZoomer1.Position(), 100);

  // The wheel scrolls 48 screen pixels a notch; half notches add up.
  const int32_t X = 117 + 100, Y = 113 + 100;
  // -120 is one notch down, 48 pixels vertically; with Shift the wheel scrolls across instead.
  Form.MouseWheel(X, Y, 0, -120, 0);
  EXPECT_EQ(Box->StartTop(), 48);
  // Half a notch scrolls nothing yet; the second half completes the notch and scrolls 48, and the
  // horizontal bar follows.
  Form.MouseWheel(X, Y, 0, -60, MK_SHIFT);
  EXPECT_EQ(Box->StartLeft(), 0);
  Form.MouseWheel(X, Y, 0, -60, MK_SHIFT);
  EXPECT_EQ(Box->StartLeft(), 48);
  EXPECT_EQ(Form.KerfaBar1.Position(), 48);
  // Two notches up bring the vertical scroll from 48 back to 0.
  Form.MouseWheel(X, Y, 0, 240, 0);
  EXPECT_EQ(Box->StartTop(), 0);
  // Ctrl + wheel: five slider positions a notch, the picture point under
  // the pointer stays under it.
  const TPoint Under = Box->ImagePoint(100, 100);
  // One notch with Ctrl is five slider steps of 4 %: 100 -> 120. The scroll is adjusted so the
  // picture point under the pointer stays put.
  Form.MouseWheel(X, Y, 0, 120, MK_CONTROL);
  EXPECT_EQ(Box->Zoom(), 120);
  EXPECT_EQ(Box->ImagePoint(100, 100), Under);
  // Beside the workspace the wheel does nothing.
  Form.MouseWheel(10, 10, 0, -120, 0);
  // The wheel away from the workspace leaves the scroll where the Ctrl zoom put it.
  EXPECT_EQ(Box->StartTop(), Under.Y - Box->ToImage(100));
}

TEST_F(MainWindowJob, ADoubleClickOnALineOpensAnEditorForItsPosition) {
  TEditBox& Edit = Form.PositionEdit();
  const int32_t X = 117 + 10, Y = 113 + 20;
  auto DoubleClick = [&] {
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(TMouseButton::mbLeft, X, Y, MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, X, Y, 0);
    // The fifth argument marks this second press as the double click.
    Form.MouseDown(TMouseButton::mbLeft, X, Y, MK_LBUTTON, true);
    Form.MouseUp(TMouseButton::mbLeft, X, Y, 0);
  };
  DoubleClick();
  ASSERT_TRUE(Edit.Visible());
  EXPECT_EQ(Edit.Text(), "20");
  // The editor's tag is the line's index; the editor opens 8 pixels right of the pointer.
  EXPECT_EQ(Edit.Tag(), 0);
  EXPECT_EQ(Edit.Bounds.Left, X + 8);
  // Keys go to the editor, not to the lines.
  Form.KeyDown(VK_DOWN, 0);
  Form.PositionEditKeyDown(VK_ESCAPE);
  EXPECT_FALSE(Edit.Visible());
  EXPECT_EQ(Box->Line(0).Y, 20);

  DoubleClick();
  // Text that is not a number is refused on Return, and the editor stays open for another try.
  Edit.TypedText("2x");
  Form.PositionEditKeyDown(VK_RETURN);
  EXPECT_TRUE(Edit.Visible());  // no number: left to be mended
  Edit.TypedText("33");
  Form.PositionEditKeyDown(VK_RETURN);
  EXPECT_FALSE(Edit.Visible());
  EXPECT_EQ(Box->Line(0).Y, 33);
  // The edit through the editor is one undo step back to 20.
  Form.KeyDown('Z', ssCtrl);
  EXPECT_EQ(Box->Line(0).Y, 20);
}

TEST_F(MainWindow,
       CtrlRightPressOpensTheNameEditorAndFoldingThePanelCancelsIt) {
  test::UseGuiApplication();
  Form.FormCreate({"kerfa", WritePicture("p.bmp", 40, 30, RGB(5, 5, 5))});
  TKerfaBox& Box = *Form.KerfaBox1();
  Box.SetLockGrid(true);
  TKerfaInfoPanel& Panel = Form.KerfaInfoPanel1;
  const int32_t PanelX = Panel.Left(), PanelY = Panel.Top();
  auto Press = [&](TMouseButton Button, int32_t X, int32_t Y, uint32_t Keys) {
    Form.MouseDown(Button, X, Y, Keys);
    Form.MouseUp(Button, X, Y, 0);
  };
  Form.MouseMove(117 + 10, 113 + 10, 0);
  // Hovering over box 0 shows its name in the info panel.
  EXPECT_EQ(Panel.Text(TKerfaInfoPanel::txName), "Box0000");
  Press(TMouseButton::mbRight, 117 + 10, 113 + 10, MK_RBUTTON | MK_CONTROL);
  TEditBox& Edit = Form.Edit1();
  ASSERT_TRUE(Edit.Visible());
  EXPECT_EQ(Edit.Tag(), 0);
  EXPECT_EQ(Edit.Text(), "Box0000");
  Edit.TypedText("logo");

  // The panel's roll-up glyph: the editor goes, the box keeps its name.
  Press(TMouseButton::mbLeft, PanelX + 151, PanelY + 45, MK_LBUTTON);
  ASSERT_TRUE(Panel.IsPanelUp());
  EXPECT_FALSE(Edit.Visible());
  EXPECT_EQ(Box.Box(0).Name, "Box0000");
  // Folded up, the panel opens no editor; unfolding shows none either.
  Press(TMouseButton::mbRight, 117 + 10, 113 + 10, MK_RBUTTON | MK_CONTROL);
  EXPECT_FALSE(Edit.Visible());
  // Folded, the glyph sits on the panel's top row.
  Press(TMouseButton::mbLeft, PanelX + 151, PanelY, MK_LBUTTON);
  ASSERT_FALSE(Panel.IsPanelUp());
  EXPECT_FALSE(Edit.Visible());

  Press(TMouseButton::mbRight, 117 + 10, 113 + 10, MK_RBUTTON | MK_CONTROL);
  ASSERT_TRUE(Edit.Visible());
  Edit.TypedText("logo");
  Host.KeysDown[VK_RETURN] = true;
  // Return is held on Host.KeysDown, since Edit1KeyDown reads it from there.
  Form.Edit1KeyDown();
  EXPECT_EQ(Box.Box(0).Name, "logo");
  // Moving one pixel makes the panel refresh, now showing the new name.
  Form.MouseMove(117 + 11, 113 + 10, 0);
  EXPECT_EQ(Panel.Text(TKerfaInfoPanel::txName), "logo");
}

TEST_F(MainWindow, FoldingTheZoomPanelTakesTheSliderAndCounterAlong) {
  Form.FormCreate({"kerfa"});
  const TKerfaInfoPanel& Panel = Form.KerfaInfoPanel2;
  auto Press = [&](int32_t X, int32_t Y) {
    Form.MouseDown(TMouseButton::mbLeft, Panel.Left() + X, Panel.Top() + Y,
                   MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, Panel.Left() + X, Panel.Top() + Y, 0);
  };
  // Panel coordinates of the unfolded roll glyph. Folding takes the panel from its designed 42
  // pixels to 13 and hides the slider and counter.
  Press(151, 28);
  ASSERT_TRUE(Panel.IsPanelUp());
  EXPECT_EQ(Panel.Height(), 13);
  EXPECT_FALSE(Form.KerfaZoomer1.Visible());
  EXPECT_FALSE(Form.KerfaCounter1.Visible());
  Press(151, 0);
  ASSERT_FALSE(Panel.IsPanelUp());
  EXPECT_EQ(Panel.Height(), 42);
  EXPECT_TRUE(Form.KerfaZoomer1.Visible());
  EXPECT_TRUE(Form.KerfaCounter1.Visible());
}

TEST_F(MainWindow, TheMagnifierKeepsToTheTopRightCorner) {
  Form.FormCreate({"kerfa"});
  // 694 is the smallest width allowed, so all three widths are sizes the window really takes.
  for (const int32_t Width : {696, 900, 694}) {
    Form.SetBounds(0, 0, Width, 500);
    EXPECT_EQ(Form.KerfaLookUp1.Top(), 0);
    EXPECT_EQ(Form.KerfaLookUp1.Left() + Form.KerfaLookUp1.Width(),
              Form.ClientWidth());
  }
}

}  // namespace
}  // namespace kerfa
