#include <gtest/gtest.h>

#include <filesystem>

#include "app/KerfaNew.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "platform/TestServices.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

struct MainWindow : ::testing::Test {
  TTestServices Host{true};
  TForm1 Form;
  test::TempDir Dir;

  std::string WritePicture(const std::string& Name, int32_t W, int32_t H,
                           TColor Color) {
    Bitmap B(W, H);
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X) B.SetPixel(X, Y, Color ^ (X * 7 + Y));
    const std::string Path = Dir.File(Name);
    SaveBmpFile(B, Path);
    return Path;
  }
};

TEST_F(MainWindow, StartsAtItsDesignedSizeWithTheCommandLineImage) {
  const std::string First = WritePicture("first.bmp", 30, 20, RGB(9, 9, 9));
  const std::string Second = WritePicture("second.bmp", 50, 40, RGB(1, 1, 1));
  Form.FormCreate({"/usr/bin/kerfa", First, Second});
  EXPECT_EQ(Form.Caption, "Kerfa");
  EXPECT_EQ(Form.Width(), 696);
  EXPECT_EQ(Form.Height(), 456);
  EXPECT_EQ(Form.Color(), RGB(192, 192, 192));
  EXPECT_EQ(Form.ParameterCount(), 2);
  EXPECT_EQ(Form.KerfaBox1()->SourceFileName(), First);
  EXPECT_EQ(Form.KerfaBox1()->SourceBitmap().Width(), 30);
  EXPECT_EQ(Form.KerfaBox1()->Left(), 117);
  EXPECT_EQ(Form.KerfaBox1()->Top(), 113);
  EXPECT_EQ(Form.KerfaBox1()->Width(), 30);
}

TEST_F(MainWindow, CannotBeMadeSmallerAndTheWorkspaceFollowsTheSize) {
  Form.FormCreate({"kerfa"});
  Form.SetBounds(0, 0, 600, 400);
  EXPECT_EQ(Form.Width(), 694);
  EXPECT_EQ(Form.Height(), 454);
  Form.SetBounds(0, 0, 1000, 700);
  EXPECT_EQ(Form.KerfaBox1()->MaxWidth(), 1000 - 141);
  EXPECT_EQ(Form.KerfaBox1()->MaxHeight(), 700 - 162);
  // No image yet: the workspace stays 0 x 0.
  EXPECT_EQ(Form.KerfaBox1()->Width(), 0);
  EXPECT_EQ(Form.KerfaBox1()->Height(), 0);
}

TEST_F(MainWindow, DroppedFilesOpenTheFirstWithItsWholePath) {
  Form.FormCreate({"kerfa"});
  // A path far longer than 79 characters.
  const std::string Long = std::string(90, 'd') + "/" + std::string(60, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(Dir.File(Long)));
  const std::string First =
      WritePicture(Long + "/first.bmp", 12, 10, RGB(200, 10, 10));
  const std::string Other = WritePicture("other.bmp", 20, 20, RGB(0, 0, 0));
  ASSERT_GT(First.size(), 79u);
  Form.WMDropFiles({First, Other, Other});
  EXPECT_EQ(Form.KerfaBox1()->SourceFileName(), First);
  EXPECT_EQ(Form.KerfaBox1()->SourceBitmap().Width(), 12);
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(MainWindow, MissingAndDamagedFilesAreReported) {
  Form.FormCreate({"kerfa", Dir.File("nothing.bmp")});
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0], "File does not exist!");

  const std::string Bad = Dir.File("bad.bmp");
  WriteFileBytes(Bad, std::vector<uint8_t>(100, 0x42));
  Form.Guard([&] { Form.WMDropFiles({Bad}); });
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], "unrecognized BMP");
  EXPECT_TRUE(Form.KerfaBox1()->IsEmpty());
}

TEST_F(MainWindow, ReturnInTheNameEditorRenamesTheBoxEscapeDoesNot) {
  Form.FormCreate({"kerfa", WritePicture("p.bmp", 40, 30, RGB(5, 5, 5))});
  TKerfaBox& Box = *Form.KerfaBox1();
  Box.SetLockGrid(true);
  TEditBox& Edit = Form.Edit1();
  Edit.SetTag(0);
  Edit.SetVisible(true);
  Edit.TypedText("logo");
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

TEST_F(MainWindow, ABoxDraggedOutLeavesAsABitmapFileToBeMoved) {
  Form.FormCreate({"kerfa", WritePicture("p.bmp", 40, 30, RGB(5, 5, 5))});
  TKerfaBox& Box = *Form.KerfaBox1();
  Box.SetLockGrid(true);
  test::TempDir Temp;
  Host.TempFolder = Temp.Path() + "/";
  Host.DragSteps = {{DROPEFFECT_MOVE, false, MK_LBUTTON},
                    {DROPEFFECT_MOVE, false, 0}};
  // Ctrl + press on the box, then beyond two pixels, in form coordinates.
  Form.MouseDown(TMouseButton::mbLeft, 117 + 10, 113 + 10,
                 MK_LBUTTON | MK_CONTROL);
  Form.MouseMove(117 + 14, 113 + 10, MK_LBUTTON | MK_CONTROL);
  const std::string File = Temp.File("Box0000.bmp");
  ASSERT_EQ(Host.Drags.size(), 1u);
  EXPECT_EQ(Host.Drags[0].Files, std::vector<std::string>{File});
  EXPECT_EQ(Host.Drags[0].OkEffects, DROPEFFECT_MOVE);
  EXPECT_EQ(Host.Drags[0].Result, DRAGDROP_S_DROP);
  const Bitmap Written = LoadBmpFile(File);
  ASSERT_EQ(Written.Width(), 40);
  ASSERT_EQ(Written.Height(), 30);
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 40; ++X)
      ASSERT_EQ(Written.Pixel(X, Y), Box.SourceBitmap().Pixel(X, Y));
  EXPECT_FALSE(Box.DragPending());
}

}  // namespace
}  // namespace kerfa
