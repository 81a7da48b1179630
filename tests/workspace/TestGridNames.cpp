// Box names and the selection kept in a one-block grid file: a names block
// after the grid block, which a reader of grid blocks alone never reaches.
#include <cstdint>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A horizontal line at row 50 and a vertical one at column 100 of a
// 200 x 120 picture: four boxes.
struct GridNames : GridFixture {
  TempDir Dir;
  std::string Grd = Dir.File("named.grd");

  GridNames() { Draw(Grid); }

  static void Draw(TGrid& G) {
    G.SetImageSize(200, 120);
    G.AddLine(G.FullLine(lkHorizontal, {0, 50}));
    G.AddLine(G.FullLine(lkVertical, {100, 0}));
  }

  Bytes PlainBytes() {
    TGrid Plain;
    Draw(Plain);
    Plain.SaveGridFile(Dir.File("plain.grd"));
    return ReadFileBytes(Dir.File("plain.grd"));
  }

  std::vector<std::string> Names(const TGrid& G) {
    std::vector<std::string> N;
    for (int32_t I = 0; I < G.BoxCount(); ++I)
      N.push_back(G.Box(I).Name + (G.Box(I).Selected ? "*" : ""));
    return N;
  }
};

TEST_F(GridNames, AGridWithoutNamesIsThePlainBlockLockedOrNot) {
  const Bytes Plain = PlainBytes();
  ASSERT_EQ(Plain.size(), 5u + 2 * 33);
  Grid.SetLockGrid(true);
  Grid.SaveGridFile(Grd);
  EXPECT_EQ(ReadFileBytes(Grd), Plain);
}

TEST_F(GridNames, NamesFollowTheBlockThatABlockReaderReadsAlone) {
  Grid.SetLockGrid(true);
  Grid.RenameBox(1, "logo");
  Grid.RenameBox(3, "Ünïcode näme");
  Grid.Box(2).Selected = true;
  Grid.SaveGridFile(Grd);
  const Bytes File = ReadFileBytes(Grd);
  const Bytes Plain = PlainBytes();
  ASSERT_GT(File.size(), Plain.size());
  EXPECT_EQ(Bytes(File.begin(), File.begin() + Plain.size()), Plain);

  // A reader of grid blocks alone reads the two lines and stops.
  TGridBank Bank;
  EXPECT_EQ(DecodeGridBlock(File, Bank, Grd), int64_t(Plain.size()));
  EXPECT_EQ(Bank.LineCount, 2);
  const Bytes Tail(File.begin() + Plain.size(), File.end());
  EXPECT_EQ(DecodeBoxMarks(Tail, Grd),
            (std::vector<TBoxMark>{{1, false, true, "logo"},
                                   {2, true, false, ""},
                                   {3, false, true, "Ünïcode näme"}}));

  // Loaded locked, the boxes get them at once.
  TGrid Locked;
  Locked.SetImageSize(200, 120);
  Locked.SetLockGrid(true);
  Locked.LoadGridFile(Grd);
  const std::vector<std::string> Expected{"Box0000", "logo", "Box0002*",
                                          "Ünïcode näme"};
  EXPECT_EQ(Names(Locked), Expected);
  EXPECT_TRUE(Locked.Box(1).UserNamed);

  // Loaded unlocked (a new start), they come with the next lock...
  TGrid Later;
  Later.SetImageSize(200, 120);
  Later.LoadGridFile(Grd);
  Later.SetLockGrid(true);
  EXPECT_EQ(Names(Later), Expected);
  // ... once: locked again the boxes are made anew, as ever.
  Later.SetLockGrid(false);
  Later.SetLockGrid(true);
  EXPECT_EQ(Later.Box(1).Name, "Box0001");

  // Lines changed before the lock: the names belonged to other boxes.
  TGrid Edited;
  Edited.SetImageSize(200, 120);
  Edited.LoadGridFile(Grd);
  Edited.DragLine(0, {0, 60}, false);
  Edited.SetLockGrid(true);
  EXPECT_EQ(Edited.Box(1).Name, "Box0001");
  EXPECT_FALSE(Edited.Box(2).Selected);

  // Saved again before the lock, they are kept.
  Later.LoadGridFile(Grd);
  Later.SetLockGrid(false);
  Later.LoadGridFile(Grd);
  Later.SaveGridFile(Dir.File("again.grd"));
  EXPECT_EQ(ReadFileBytes(Dir.File("again.grd")), File);
}

TEST_F(GridNames, NamesOnlyLeavesTheSelectionOut) {
  Grid.SetLockGrid(true);
  Grid.Box(2).Selected = true;
  Grid.SaveGridFile(Grd, TMarksSaved::msNamesOnly);
  EXPECT_EQ(ReadFileBytes(Grd), PlainBytes());
  Grid.RenameBox(0, "top");
  Grid.SaveGridFile(Grd, TMarksSaved::msNamesOnly);
  const Bytes File = ReadFileBytes(Grd);
  EXPECT_EQ(DecodeBoxMarks(Bytes(File.begin() + 71, File.end()), Grd),
            (std::vector<TBoxMark>{{0, false, true, "top"}}));
}

TEST_F(GridNames, AllBanksFromANamedFileReadTheBlockAndNoMore) {
  Grid.SetLockGrid(true);
  Grid.RenameBox(1, "logo");
  Grid.SaveGridFile(Grd);
  Grid.LoadAllBanksFile(Grd);
  EXPECT_EQ(Grid.Bank(0).LineCount, 2);
  for (int32_t N = 1; N < 10; ++N) {
    EXPECT_FALSE(Grid.Bank(N).Empty) << N;
    EXPECT_EQ(Grid.Bank(N).LineCount, 0) << N;
  }
}

TEST_F(GridNames, ADamagedNamesBlockIsRefused) {
  auto Int = [](Bytes& Out, int32_t V) {
    for (int Shift = 0; Shift < 32; Shift += 8)
      Out.push_back(uint8_t(uint32_t(V) >> Shift));
  };
  auto Block = [&](int32_t Count, const Bytes& Records) {
    Bytes Out{'K', 'R', 'F', 'N', 'A', 'M', 'E', 'S'};
    Int(Out, Count);
    Out.insert(Out.end(), Records.begin(), Records.end());
    return Out;
  };
  auto Record = [&](int32_t Index, uint8_t Flags, int32_t Length,
                    int32_t Bytes_) {
    Bytes Out;
    Int(Out, Index);
    Out.push_back(Flags);
    if (Flags & 2) {
      Out.push_back(uint8_t(Length));
      Out.push_back(uint8_t(Length >> 8));
      Out.insert(Out.end(), size_t(Bytes_), 'a');
    }
    return Out;
  };
  struct Case {
    const char* Name;
    Bytes Data;
  };
  const Case Cases[] = {
      {"no count", Bytes{'K', 'R', 'F', 'N', 'A', 'M', 'E', 'S', 1}},
      {"more boxes than a grid has", Block(10001, {})},
      {"a record missing", Block(2, Record(0, 1, 0, 0))},
      {"a negative box", Block(1, Record(-1, 1, 0, 0))},
      {"a box beyond the table", Block(1, Record(TGrid::kMaxBoxes, 1, 0, 0))},
      {"unknown flags", Block(1, Record(0, 4, 0, 0))},
      {"a name cut short", Block(1, Record(0, 2, 5, 4))},
      {"a name too long", Block(1, Record(0, 2, 321, 321))},
  };
  const Bytes Plain = PlainBytes();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes File = Plain;
    File.insert(File.end(), C.Data.begin(), C.Data.end());
    WriteFileBytes(Grd, File);
    try {
      Grid.LoadGridFile(Grd);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& E) {
      EXPECT_EQ(std::string(E.what()), "Grid file " + Grd + " is damaged");
    }
  }
  // Other data after the block is not a names block: read as ever.
  Bytes File = Plain;
  File.insert(File.end(), {'K', 'R', 'F', 'X', 0, 0, 0, 0, 0});
  WriteFileBytes(Grd, File);
  Grid.LoadGridFile(Grd);
  EXPECT_EQ(Grid.LineCount(), 2);
}

}  // namespace
}  // namespace kerfa::test
