/*
 * Tests PerformBoxAction on a TKerfaBox across all 56 action values. It checks their ordinals,
 * which file dialog each action opens and with which filter, that a cancelled dialog changes
 * nothing, and what each action does once its dialog is answered. Dialog answers are queued on
 * Host before an action runs, and Host's recorded requests are read afterwards; where no answer is
 * queued, the test expects a cancel. ActionTest gives every test a box over a 40 x 30 gradient
 * with one full horizontal line, plus a temporary folder whose contents show what an action wrote.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "WorkspaceFixture.h"
#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "common/ByteStream.h"
#include "workspace/KerfaBoxAction.h"

namespace kerfa::test {
namespace {

// Filter indexes count from 1: index 4, GIF, turns the typed name pic into pic.gif, and index 1
// gives pic.bmp.
constexpr const char* kTargetFilter =
    "Bitmap (*.bmp)|*.bmp|TIFF (*.tif)|*.tif|JPEG (*.jpg)|*.JPG|"
    "GIF (*.gif)|*.gif|PCX (*.pcx)|*.pcx|TGA (*.tga)|*.tga|"
    "PNG (*.png)|*.png|WebP (*.webp)|*.webp";
// Index 1 appends .grd to a name with no extension, while index 2 keeps the name as typed, as
// SavingTheGridFollowsTheGrdRule checks.
constexpr const char* kGridFilter =
    "Kerfa grid file (*.grd)|*.grd|All files (*.*)|*.*";
// The first entry takes every format read, the last any file.
constexpr const char* kImageFilter =
    "All Formats |*.bmp;*.pcx;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.tga;*.png;"
    "*.webp;*.wmf;*.emf|Bitmap (*.bmp)|*.bmp|"
    "TIFF (*.tif)|*.tif|JPEG (*.JPG)|*.JPG|GIF (*.gif)|*.gif|"
    "PCX (*.pcx)|*.pcx|TGA (*.tga)|*.tga|PNG (*.png)|*.png|"
    "WebP (*.webp)|*.webp|Windows metafile (*.wmf;*.emf)|*.wmf;*.emf|"
    "All files (*.*)|*";

// The actions of the four bank groups, in ordinal order, and the bank each
// one names.
constexpr int32_t kGroupBanks[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
// Entry K of each table pairs with kGroupBanks[K]: the last entry, the 0 key, names bank 0, and
// each other entry names bank K + 1, so daSGTM3 stores to bank 3.
constexpr TKerfaBoxAction kStoreMemory[] = {daSGTM1, daSGTM2, daSGTM3, daSGTM4,
                                            daSGTM5, daSGTM6, daSGTM7, daSGTM8,
                                            daSGTM9, daSGTM0};
constexpr TKerfaBoxAction kLoadMemory[] = {daLGFM1, daLGFM2, daLGFM3, daLGFM4,
                                           daLGFM5, daLGFM6, daLGFM7, daLGFM8,
                                           daLGFM9, daLGFM0};
constexpr TKerfaBoxAction kSaveDisk[] = {daSGTD1, daSGTD2, daSGTD3, daSGTD4,
                                         daSGTD5, daSGTD6, daSGTD7, daSGTD8,
                                         daSGTD9, daSGTD0};
constexpr TKerfaBoxAction kLoadDisk[] = {daLGFD1, daLGFD2, daLGFD3, daLGFD4,
                                         daLGFD5, daLGFD6, daLGFD7, daLGFD8,
                                         daLGFD9, daLGFD0};

struct ActionTest : WorkspaceFixture {
  TempDir Dir;
  TImageHolder Holder;

  // A 40 x 30 picture cut by one full horizontal line at row 10.
  ActionTest() {
    Box.ImageHolder = &Holder;
    Load(Gradient(40, 30));
    // Once the grid is locked, this line at row 10 splits the picture into two boxes, the lower
    // one 40 x 20.
    Box.AddLine(Horizontal(10, 0, 40));
  }

  void Perform(TKerfaBoxAction Action) { PerformBoxAction(&Box, Action); }

  // True while no action has written a file into the fixture's folder.
  bool DirEmpty() const { return std::filesystem::is_empty(Dir.Path()); }
};

TEST(ActionValues, FiftySixInOneByte) {
  // The 56 values 0 to 55 fit one byte; only the ends of each ten-value bank group are listed, and
  // the ten values lie between them.
  static_assert(sizeof(TKerfaBoxAction) == 1);
  const std::pair<TKerfaBoxAction, int> Ordinals[] = {
      {daNone, 0},
      {daCut, 1},
      {daCutInv, 2},
      {daLockGrid, 3},
      {daUnLockGrid, 4},
      {daClearGrid, 5},
      {daSaveCurrentGrid, 6},
      {daLoadCurrentGrid, 7},
      {daSGTM1, 8},
      {daSGTM0, 17},
      {daLGFM1, 18},
      {daLGFM0, 27},
      {daSGTD1, 28},
      {daSGTD0, 37},
      {daLGFD1, 38},
      {daLGFD0, 47},
      {daSaveAllMemoryGridToDisk, 48},
      {daLoadAllMemoryGridFromDisk, 49},
      {daClearMemory, 50},
      {daLoadImageFile, 51},
      {daSetSaveFileName, 52},
      {daClearSelected, 53},
      {daZoomUp, 54},
      {daZoomDown, 55}};
  for (const auto& [Action, Ordinal] : Ordinals)
    EXPECT_EQ(int(Action), Ordinal);
}

enum class Dialog { None, TargetSave, GridSave, GridOpen, ImageOpen };

// Classifies by ordinal ranges, which ActionValues fixes: daSGTD1 to daSGTD0 are 28 to 37, and
// daLGFD1 to daLGFD0 are 38 to 47.
Dialog DialogOf(TKerfaBoxAction A) {
  const int N = int(A);
  if (A == daCut || A == daCutInv || A == daSetSaveFileName)
    return Dialog::TargetSave;
  if (A == daSaveCurrentGrid || A == daSaveAllMemoryGridToDisk ||
      (N >= int(daSGTD1) && N <= int(daSGTD0)))
    return Dialog::GridSave;
  if (A == daLoadCurrentGrid || A == daLoadAllMemoryGridFromDisk ||
      (N >= int(daLGFD1) && N <= int(daLGFD0)))
    return Dialog::GridOpen;
  if (A == daLoadImageFile) return Dialog::ImageOpen;
  return Dialog::None;
}

// Every action, its dialog cancelled: the right dialog with its filter, and
// a cancelled dialog changes nothing.
TEST_F(ActionTest, EveryActionShowsItsDialogAndACancelChangesNothing) {
  // Nothing is queued, so every dialog is cancelled.
  for (int N = 0; N < 56; ++N) {
    const TKerfaBoxAction A = TKerfaBoxAction(N);
    SCOPED_TRACE("action " + std::to_string(N));
    // A fresh form and box for each action keep earlier actions from carrying over; the request
    // lists are cleared so the counts below belong to this action alone.
    TForm F;
    TKerfaBox B(&F);
    B.ImageHolder = &Holder;
    Bitmap Picture = Gradient(40, 30);
    B.AssignImage(Picture);
    B.AddLine(Horizontal(10, 0, 40));
    Host.SaveRequests.clear();
    Host.OpenRequests.clear();

    PerformBoxAction(&B, A);

    const Dialog D = DialogOf(A);
    const size_t Saves = Host.SaveRequests.size();
    const size_t Opens = Host.OpenRequests.size();
    EXPECT_EQ(Saves,
              D == Dialog::TargetSave || D == Dialog::GridSave ? 1u : 0u);
    EXPECT_EQ(Opens, D == Dialog::GridOpen || D == Dialog::ImageOpen ? 1u : 0u);
    if (Saves == 1) {
      EXPECT_EQ(Host.SaveRequests[0].Filter,
                D == Dialog::TargetSave ? kTargetFilter : kGridFilter);
    }
    if (Opens == 1) {
      EXPECT_EQ(Host.OpenRequests[0].Filter,
                D == Dialog::ImageOpen ? kImageFilter : kGridFilter);
    }
    // Only actions that open a dialog must change nothing; the others, such as locking or storing
    // a bank, are meant to act.
    if (D != Dialog::None) {
      EXPECT_EQ(B.LineCount(), 1);
      EXPECT_EQ(B.FileName(), "");
      EXPECT_EQ(B.SourceBitmap().Width(), 40);
      for (int32_t K = 0; K < TKerfaBox::kBankCount; ++K)
        EXPECT_TRUE(B.Bank(K).Empty);
    }
    EXPECT_TRUE(DirEmpty());
  }
}

TEST_F(ActionTest, NoneDoesNothing) {
  Perform(daNone);
  EXPECT_EQ(Box.LineCount(), 1);
  EXPECT_FALSE(Box.LockGrid());
  EXPECT_EQ(Box.Zoom(), 100);
}

TEST_F(ActionTest, CutAsksOnlyWhileThereIsNoTarget) {
  // Filter 1 makes the target pic.bmp, and the cut writes each box under that name plus a
  // four-digit box number.
  Host.SaveAnswers.push_back({true, Dir.File("pic"), 1});
  Perform(daCut);
  EXPECT_EQ(Box.FileName(), Dir.File("pic.bmp"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("pic0000.bmp")));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("pic0001.bmp")));

  // With a target and box 1 selected: no dialog; the inverse cut writes
  // only box 1, the plain cut only box 0.
  TempDir Other;
  Box.SetFileName(Other.File("pic.bmp"));
  Perform(daLockGrid);
  Box.Box(1).Selected = true;
  Perform(daCutInv);
  EXPECT_EQ(Host.SaveRequests.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Other.File("pic0000.bmp")));
  const Bitmap Written = DecodeBmp(ReadFileBytes(Other.File("pic0001.bmp")));
  EXPECT_EQ(Written.Width(), 40);
  EXPECT_EQ(Written.Height(), 20);
  // Box 1 begins at source row 10, so its row 0 equals source row 10.
  EXPECT_EQ(Written.Pixel(5, 0), Box.SourceBitmap().Pixel(5, 10));
  Perform(daCut);
  EXPECT_TRUE(std::filesystem::exists(Other.File("pic0000.bmp")));
}

TEST_F(ActionTest, LockUnlockClearAndClearSelected) {
  Perform(daLockGrid);
  EXPECT_TRUE(Box.LockGrid());
  EXPECT_EQ(Box.BoxCount(), 2);
  Box.Box(0).Selected = true;
  Perform(daClearSelected);
  EXPECT_FALSE(Box.Box(0).Selected);
  Perform(daUnLockGrid);
  EXPECT_FALSE(Box.LockGrid());
  Perform(daClearGrid);
  EXPECT_EQ(Box.LineCount(), 0);
}

// Each case queues its own answer, with the typed name placed inside the folder.
TEST_F(ActionTest, SavingTheGridFollowsTheGrdRule) {
  struct Case {
    TKerfaBoxAction Action;
    TFileDialogAnswer Answer;
    const char* Written;
  };
  const Case Cases[] = {
      {daSaveCurrentGrid, {true, "mygrid", 1}, "mygrid.grd"},
      {daSaveCurrentGrid, {true, "plain", 2}, "plain"},
      {daSaveCurrentGrid, {true, "my.grid", 1}, "my.grid"},
      {daSaveAllMemoryGridToDisk, {true, "banks", 1}, "banks.grd"},
      {daSaveAllMemoryGridToDisk, {true, "allbanks", 2}, "allbanks"},
      // A single bank's name is always used as typed.
      {daSGTD3, {true, "bank3", 1}, "bank3"},
  };
  for (const Case& C : Cases) {
    TFileDialogAnswer Answer = C.Answer;
    Answer.FileName = Dir.File(Answer.FileName);
    Host.SaveAnswers.push_back(Answer);
    Perform(C.Action);
    EXPECT_TRUE(std::filesystem::exists(Dir.File(C.Written))) << C.Written;
  }
  // One line: one 38-byte block; ten empty banks: ten 5-byte blocks; an
  // empty bank: one.
  EXPECT_EQ(std::filesystem::file_size(Dir.File("mygrid.grd")), 38u);
  EXPECT_EQ(std::filesystem::file_size(Dir.File("banks.grd")), 50u);
  EXPECT_EQ(std::filesystem::file_size(Dir.File("bank3")), 5u);
}

TEST_F(ActionTest, LoadingTheGridAndAllBanks) {
  // A second line tells a loaded grid apart from the fixture's single line, and bank 4 receives
  // this two-line grid.
  Box.AddLine(Vertical(20, 0, 30));
  Box.SaveGridFile(Dir.File("two.grd"));
  Box.StoreBank(4);
  Box.SaveAllBanksFile(Dir.File("all.grd"));
  // Grid and banks are cleared so that whatever the loads produce can only have come from the
  // files.
  Box.ClearGrid();
  Box.ClearBanks();

  Host.OpenAnswers.push_back({true, Dir.File("two.grd"), 1});
  Perform(daLoadCurrentGrid);
  EXPECT_EQ(Box.LineCount(), 2);

  Host.OpenAnswers.push_back({true, Dir.File("all.grd"), 1});
  Perform(daLoadAllMemoryGridFromDisk);
  EXPECT_EQ(Box.Bank(4).LineCount, 2);
  // Bank 3 was empty when saved and stays empty after the load; daClearMemory below needs no
  // dialog.
  EXPECT_TRUE(Box.Bank(3).Empty);

  Perform(daClearMemory);
  EXPECT_TRUE(Box.Bank(4).Empty);
}

TEST_F(ActionTest, MemoryBanksByDigit) {
  for (int K = 0; K < 10; ++K) {
    const int32_t Bank = kGroupBanks[K];
    SCOPED_TRACE("bank " + std::to_string(Bank));
    // The stored grid names its bank by the row of its line.
    Box.ClearGrid();
    // Row Bank + 1 gives each bank a different row: bank 0 holds row 1, bank 9 row 10.
    Box.AddLine(Horizontal(Bank + 1, 0, 40));
    Perform(kStoreMemory[K]);
    EXPECT_FALSE(Box.Bank(Bank).Empty);
    EXPECT_EQ(Box.Bank(Bank).Lines[0].Y, Bank + 1);
  }
  for (int K = 0; K < 10; ++K) {
    const int32_t Bank = kGroupBanks[K];
    Box.ClearGrid();
    Perform(kLoadMemory[K]);
    ASSERT_EQ(Box.LineCount(), 1);
    EXPECT_EQ(Box.Line(0).Y, Bank + 1) << "bank " << Bank;
  }
}

TEST_F(ActionTest, DiskBanksByDigit) {
  for (int K = 0; K < 10; ++K) {
    const int32_t Bank = kGroupBanks[K];
    Box.ClearGrid();
    Box.AddLine(Horizontal(Bank + 1, 0, 40));
    // The banks are filled directly, so only saving and loading go through the actions.
    Box.StoreBank(Bank);
  }
  for (int K = 0; K < 10; ++K) {
    const int32_t Bank = kGroupBanks[K];
    SCOPED_TRACE("bank " + std::to_string(Bank));
    const std::string Name = Dir.File("bank" + std::to_string(Bank));
    Host.SaveAnswers.push_back({true, Name, 1});
    Perform(kSaveDisk[K]);
    const std::vector<uint8_t> Data = ReadFileBytes(Name);
    // 38 bytes, the same size as the one-line grid file written by daSaveCurrentGrid.
    ASSERT_EQ(Data.size(), 38u);
    EXPECT_EQ(Data[5 + 21], Bank + 1);  // Y of the one line
  }
  Box.ClearBanks();
  for (int K = 0; K < 10; ++K) {
    const int32_t Bank = kGroupBanks[K];
    // Each bank reads the file of the next one, to show which bank is filled.
    const int32_t From = (Bank + 1) % 10;
    // For example, bank 9 reads bank0, whose line is at row 1, and bank 0 reads bank1, at row 2.
    Host.OpenAnswers.push_back(
        {true, Dir.File("bank" + std::to_string(From)), 1});
    Perform(kLoadDisk[K]);
    ASSERT_FALSE(Box.Bank(Bank).Empty);
    EXPECT_EQ(Box.Bank(Bank).Lines[0].Y, From + 1) << "bank " << Bank;
  }
}

TEST_F(ActionTest, LoadImageAndChooseTarget) {
  WriteFileBytes(Dir.File("small.bmp"), EncodeBmp(Gradient(20, 12)));
  // Index 2 is the Bitmap entry; the 20 x 12 picture replaces the gradient.
  Host.OpenAnswers.push_back({true, Dir.File("small.bmp"), 2});
  Perform(daLoadImageFile);
  EXPECT_EQ(Box.SourceFileName(), Dir.File("small.bmp"));
  EXPECT_EQ(Box.SourceBitmap().Width(), 20);

  Host.SaveAnswers.push_back({true, Dir.File("pic"), 4});
  Perform(daSetSaveFileName);
  EXPECT_EQ(Box.FileName(), Dir.File("pic.gif"));
  // Filter 4, the GIF entry, gives drop type 3.
  EXPECT_EQ(Box.DropType(), 3);
}

TEST_F(ActionTest, ZoomStepsByOnePointWithinTheLimits) {
  // ZoomUp lowers the value by one, down to 10, and ZoomDown raises it by one, up to 800: from 100
  // they give 99 and 101, and at the limits the value stays.
  const std::tuple<int32_t, TKerfaBoxAction, int32_t> Cases[] = {
      {100, daZoomUp, 99},
      {10, daZoomUp, 10},
      {100, daZoomDown, 101},
      {800, daZoomDown, 800}};
  for (const auto& [From, Action, To] : Cases) {
    Box.SetZoom(From);
    Perform(Action);
    EXPECT_EQ(Box.Zoom(), To) << int(Action) << " from " << From;
  }
}

}  // namespace
}  // namespace kerfa::test
