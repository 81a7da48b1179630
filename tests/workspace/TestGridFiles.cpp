/*
 * Tests for the grid file format. Each block is one flag byte, then a 32-bit little-endian line
 * count, then 33-byte records: a kind byte followed by eight 32-bit fields. A stored grid has flag
 * 0; a bank never stored has flag 1 and count 0. The fixture writes grids and banks through
 * TGrid's save calls and checks the exact bytes. Hand-built blocks from Block feed the load calls,
 * and the tests check what a failed load leaves in the grid and in the banks.
 */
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

// Writes V as four bytes, low byte first. For example, 300 gives 2C 01 00 00, and -2 gives FE FF
// FF FF through the unsigned cast.
void AppendInt(Bytes& Out, int32_t V) {
  for (int Shift = 0; Shift < 32; Shift += 8)
    Out.push_back(uint8_t(uint32_t(V) >> Shift));
}

// Reads back four little-endian bytes from Offset. The caller must leave four bytes from there;
// there is no bounds check.
int32_t IntAt(const Bytes& Data, size_t Offset) {
  return int32_t(uint32_t(Data[Offset]) | uint32_t(Data[Offset + 1]) << 8 |
                 uint32_t(Data[Offset + 2]) << 16 |
                 uint32_t(Data[Offset + 3]) << 24);
}

// A stored-grid header followed by Count records of kind Kind whose other
// fields are all 7.
Bytes Block(int32_t Count, int32_t Records, uint8_t Kind = 0) {
  // Flag byte 0 marks a stored grid. Count and Records can differ, which lets the damaged cases
  // claim more records than follow or fewer than follow.
  Bytes Out{0};
  AppendInt(Out, Count);
  for (int32_t I = 0; I < Records; ++I) {
    Out.push_back(Kind);
    // Eight int fields after the kind byte: 1 + 8 * 4 = 33 bytes per record.
    for (int F = 0; F < 8; ++F) AppendInt(Out, 7);
  }
  return Out;
}

void ExpectSameLine(const TGridLine& A, const TGridLine& B) {
  EXPECT_EQ(A.Kind, B.Kind);
  EXPECT_EQ(A.Start, B.Start);
  EXPECT_EQ(A.End, B.End);
  EXPECT_EQ(A.DrawnStart, B.DrawnStart);
  EXPECT_EQ(A.DrawnEnd, B.DrawnEnd);
  EXPECT_EQ(A.X, B.X);
  EXPECT_EQ(A.Y, B.Y);
  EXPECT_EQ(A.StartLine, B.StartLine);
  EXPECT_EQ(A.EndLine, B.EndLine);
}

struct GridFiles : GridFixture {
  TempDir Dir;
  // Dir is declared first, so it exists before Grd is built from it; swapping the two members
  // would build the path from an unconstructed TempDir.
  std::string Grd = Dir.File("grid.grd");

  // Every test starts at 300 x 200, which the line ends of 300 and 200 below match.
  GridFiles() { Grid.SetImageSize(300, 200); }

  void StoreLines(int32_t Bank, const std::vector<TGridLine>& Lines) {
    Grid.ClearGrid();
    // ASSERT in a void helper only returns from the helper, so the test carries on after a refused
    // line.
    for (const TGridLine& L : Lines) ASSERT_TRUE(Grid.AddLine(L));
    Grid.StoreBank(Bank);
  }
};

TEST_F(GridFiles, EmptyGridIsFiveZeroBytes) {
  Grid.SaveGridFile(Grd);
  EXPECT_EQ(ReadFileBytes(Grd), Bytes(5, 0));
}

// Banks never stored are written as flag 1 with count 0, five bytes each.
TEST_F(GridFiles, TenEmptyBanksAreFiftyBytes) {
  Grid.SaveAllBanksFile(Grd);
  Bytes Expected;
  for (int I = 0; I < 10; ++I) Expected.insert(Expected.end(), {1, 0, 0, 0, 0});
  EXPECT_EQ(ReadFileBytes(Grd), Expected);
}

TEST_F(GridFiles, OneFullLineIsThirtyEightBytes) {
  TGridLine L = Horizontal(0x64, 0, 300);
  L.X = 0x0102;
  L.DrawnStart = 5;
  L.DrawnEnd = -2;
  ASSERT_TRUE(Grid.AddLine(L));
  Grid.SaveGridFile(Grd);
  const Bytes Expected{0x00, 0x01, 0x00, 0x00, 0x00,  // stored grid, one line
                       0x00,                          // horizontal
                       0x00, 0x00, 0x00, 0x00,        // Start
                       0x2C, 0x01, 0x00, 0x00,        // End 300
                       0x05, 0x00, 0x00, 0x00,        // DrawnStart
                       0xFE, 0xFF, 0xFF, 0xFF,        // DrawnEnd -2
                       0x02, 0x01, 0x00, 0x00,        // X
                       0x64, 0x00, 0x00, 0x00,        // Y
                       0xFF, 0xFF, 0xFF, 0xFF,        // StartLine -1
                       0xFF, 0xFF, 0xFF, 0xFF};       // EndLine -1
  EXPECT_EQ(ReadFileBytes(Grd), Expected);

  Grid.ClearGrid();
  Grid.LoadGridFile(Grd);
  ASSERT_EQ(Grid.LineCount(), 1);
  ExpectSameLine(Grid.Line(0), L);
}

TEST_F(GridFiles, AllBanksBlocksFollowEachOther) {
  StoreLines(0, {Horizontal(10, 0, 300), Horizontal(20, 0, 300),
                 Vertical(30, 0, 200)});
  StoreLines(1, {Vertical(40, 0, 200), Vertical(50, 0, 200)});
  Grid.SaveAllBanksFile(Grd);
  const Bytes Data = ReadFileBytes(Grd);
  // Bank 0 is 5 + 3 * 33 = 104 bytes and bank 1 is 5 + 2 * 33 = 71 bytes, ending at 175. The eight
  // empty banks then add 5 bytes each.
  ASSERT_EQ(Data.size(), 175u + 8 * 5);
  EXPECT_EQ(Data[0], 0);
  EXPECT_EQ(IntAt(Data, 1), 3);
  EXPECT_EQ(Data[104], 0);
  EXPECT_EQ(IntAt(Data, 105), 2);
  // Bank 1's first record starts at 109. Kind is 1 byte, and Start, End, DrawnStart and DrawnEnd
  // take 16, so X sits at 109 + 17.
  EXPECT_EQ(IntAt(Data, 109 + 17), 40);  // X of bank 1's first line
  EXPECT_EQ(Data[175], 1);
  EXPECT_EQ(IntAt(Data, 176), 0);
}

TEST_F(GridFiles, BanksRoundTripThroughFiles) {
  TGridLine Odd = Vertical(-5, -7, 123456789);
  Odd.Kind = lkNone;
  Odd.DrawnStart = INT32_MIN;
  Odd.DrawnEnd = INT32_MAX;
  Odd.Y = 99;
  Odd.StartLine = 3;
  Odd.EndLine = -1;
  const std::vector<TGridLine> Lines{Horizontal(10, 0, 300), Odd,
                                     Vertical(150, 10, 200)};
  StoreLines(4, Lines);
  // A bank stored with no lines is not Empty, unlike a bank never stored; the check after the load
  // relies on this.
  StoreLines(7, {});
  Grid.SaveAllBanksFile(Grd);
  const std::string One = Dir.File("bank4.grd");
  Grid.SaveBankFile(One, 4);

  Grid.ClearBanks();
  Grid.LoadAllBanksFile(Grd);
  for (int32_t N = 0; N < TGrid::kBankCount; ++N) {
    SCOPED_TRACE(N);
    EXPECT_EQ(Grid.Bank(N).Empty, N != 4 && N != 7);
  }
  EXPECT_EQ(Grid.Bank(7).LineCount, 0);
  ASSERT_EQ(Grid.Bank(4).LineCount, 3);
  for (size_t I = 0; I < Lines.size(); ++I)
    ExpectSameLine(Grid.Bank(4).Lines[I], Lines[I]);

  Grid.ClearBanks();
  // A single-bank file can be loaded into a different bank number; bank 4 stays Empty after
  // ClearBanks.
  Grid.LoadBankFile(One, 2);
  ASSERT_FALSE(Grid.Bank(2).Empty);
  ASSERT_EQ(Grid.Bank(2).LineCount, 3);
  ExpectSameLine(Grid.Bank(2).Lines[1], Odd);
  EXPECT_TRUE(Grid.Bank(4).Empty);
}

TEST_F(GridFiles, BankNumbersOutsideTheTenDoNothing) {
  // Bank numbers 10 and -1 lie outside 0..kBankCount-1, so these stores must leave all banks
  // Empty.
  StoreLines(10, {Horizontal(10, 0, 300)});
  StoreLines(-1, {Horizontal(10, 0, 300)});
  Grid.SaveBankFile(Grd, 10);
  EXPECT_FALSE(FileExists(Grd));
  Grid.SaveGridFile(Grd);
  Grid.LoadBankFile(Grd, -1);
  for (int32_t N = 0; N < TGrid::kBankCount; ++N)
    EXPECT_TRUE(Grid.Bank(N).Empty);
}

TEST_F(GridFiles, RecallOfEmptyBankKeepsLinesButStoredEmptyGridClears) {
  StoreLines(3, {});
  Grid.AddLine(Horizontal(50, 0, 300));
  // Recalling a bank that was never stored leaves the current lines alone, while a bank stored
  // empty clears them.
  Grid.RecallBank(2);  // never stored
  EXPECT_EQ(Grid.LineCount(), 1);
  Grid.RecallBank(3);
  EXPECT_EQ(Grid.LineCount(), 0);
}

TEST_F(GridFiles, RecallSnapsLinesToTheCurrentImage) {
  StoreLines(0, {Horizontal(50, 0, 300), Vertical(100, 0, 200)});
  Grid.SetImageSize(250, 150);
  Grid.ClearGrid();
  Grid.RecallBank(0);
  ASSERT_EQ(Grid.LineCount(), 2);
  // The horizontal line's End of 300 is cut to the new width of 250, and the vertical line's End
  // of 200 to the height of 150.
  EXPECT_EQ(Grid.Line(0).End, 250);
  EXPECT_EQ(Grid.Line(1).End, 150);
  // The bank keeps what was stored.
  EXPECT_EQ(Grid.Bank(0).Lines[0].End, 300);
}

TEST_F(GridFiles, OneBlockFileFillsBankZeroAndStoresNoLinesInTheRest) {
  Grid.AddLine(Horizontal(50, 0, 300));
  Grid.AddLine(Vertical(80, 0, 200));
  Grid.SaveGridFile(Grd);
  // One block in an all-banks file fills bank 0. Banks 1 to 9 end up stored with zero lines rather
  // than Empty.
  Grid.LoadAllBanksFile(Grd);
  EXPECT_FALSE(Grid.Bank(0).Empty);
  EXPECT_EQ(Grid.Bank(0).LineCount, 2);
  for (int32_t N = 1; N < TGrid::kBankCount; ++N) {
    SCOPED_TRACE(N);
    EXPECT_FALSE(Grid.Bank(N).Empty);
    EXPECT_EQ(Grid.Bank(N).LineCount, 0);
  }
}

TEST_F(GridFiles, LoadingAnEmptyBankFileGivesAnEmptyGrid) {
  Grid.SaveBankFile(Grd, 0);
  ASSERT_EQ(ReadFileBytes(Grd), (Bytes{1, 0, 0, 0, 0}));
  Grid.AddLine(Horizontal(50, 0, 300));
  // A block with flag 1 loads as no lines and clears the line already there.
  Grid.LoadGridFile(Grd);
  EXPECT_EQ(Grid.LineCount(), 0);
}

TEST_F(GridFiles, LoadWhileLockedRebuildsBoxesUnselected) {
  Grid.AddLine(Horizontal(50, 0, 300));
  Grid.SaveGridFile(Grd);
  Grid.ClearGrid();
  Grid.AddLine(Vertical(100, 0, 200));
  Grid.SetLockGrid(true);
  ASSERT_EQ(Grid.BoxCount(), 2);
  Grid.Box(0).Selected = true;
  Grid.Box(1).Selected = true;
  Grid.RenameBox(0, "logo");

  // Loading while locked rebuilds the boxes from the loaded line, which drops the selection and
  // the user name set above.
  Grid.LoadGridFile(Grd);
  ASSERT_EQ(Grid.BoxCount(), 2);
  EXPECT_EQ(Grid.Box(0).Bottom, 50);  // boxes of the loaded line
  EXPECT_EQ(Grid.Box(1).Top, 50);
  for (int32_t I = 0; I < 2; ++I) {
    EXPECT_FALSE(Grid.Box(I).Selected);
    EXPECT_FALSE(Grid.Box(I).UserNamed);
  }
  EXPECT_EQ(Grid.Box(0).Name, "Box0000");
}

// A file that repeats one line a thousand times (33 KB) once made a
// thousand copies of the same boxes; the line is taken once.
TEST_F(GridFiles, ALineRepeatedInAFileOrBankIsTakenOnce) {
  // kMaxLines - 1 copies of one horizontal line plus one vertical line. With duplicates dropped,
  // two crossing lines leave 2 x 2 = 4 boxes.
  std::vector<TGridLine> Lines(TGrid::kMaxLines - 1, Horizontal(50, 0, 300));
  Lines.push_back(Vertical(100, 0, 200));
  StoreLines(0, Lines);
  Grid.SaveBankFile(Grd, 0);
  Grid.ClearGrid();
  Grid.SetLockGrid(true);
  Grid.LoadGridFile(Grd);
  ASSERT_EQ(Grid.LineCount(), 2);
  EXPECT_EQ(Grid.Line(1).Kind, lkVertical);
  EXPECT_EQ(Grid.BoxCount(), 4);
  Grid.ClearGrid();
  Grid.RecallBank(0);
  EXPECT_EQ(Grid.LineCount(), 2);
  EXPECT_EQ(Grid.BoxCount(), 4);
}

struct DamagedCase {
  const char* Name;
  Bytes Data;
};

class DamagedFiles : public GridFiles,
                     public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFiles, AreRefusedWithoutTouchingTheBank) {
  WriteFileBytes(Grd, GetParam().Data);
  const std::string Message = "Grid file " + Grd + " is damaged";

  // Bank 5 holds one vertical line at X 100, so a failed LoadBankFile can be shown to leave it
  // unchanged.
  StoreLines(5, {Vertical(100, 0, 200)});
  try {
    Grid.LoadBankFile(Grd, 5);
    ADD_FAILURE() << "a damaged bank file was read";
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()), Message);
  }
  EXPECT_EQ(Grid.Bank(5).LineCount, 1);
  EXPECT_EQ(Grid.Bank(5).Lines[0].X, 100);

  Grid.AddLine(Horizontal(50, 0, 300));
  try {
    Grid.LoadGridFile(Grd);
    ADD_FAILURE() << "a damaged grid file was read";
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()), Message);
  }
  // LoadGridFile clears the current lines before reading, so a damaged file leaves an empty grid
  // instead of the line added above.
  EXPECT_EQ(Grid.LineCount(), 0);  // cleared before the read
}

Bytes Concat(Bytes A, const Bytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(DamagedCase{"CountAboveCapacity", Block(1001, 1001, 2)},
                      DamagedCase{"NegativeCount", Block(-1, 0)},
                      DamagedCase{"EmptyFlagWithNegativeCount",
                                  {1, 0xFF, 0xFF, 0xFF, 0xFF}},
                      DamagedCase{"KindOutOfRange",
                                  [] {
                                    Bytes D = Block(2, 2);
                                    // The header is 5 bytes and the first record is 33, so offset
                                    // 38 is the second record's kind byte. 3 lies outside the
                                    // kinds 0..2 used in these tests.
                                    D[5 + 33] = 3;  // kind of the second record
                                    return D;
                                  }()},
                      DamagedCase{"EndsInsideRecords",
                                  [] {
                                    Bytes D = Block(2, 2);
                                    // Dropping the last byte cuts the final EndLine field short by
                                    // one byte.
                                    D.pop_back();
                                    return D;
                                  }()},
                      DamagedCase{"RecordsMissing", Block(3, 0)},
                      DamagedCase{"HeaderCutShort", {0, 1, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(GridFiles, FullTableOfLinesIsRead) {
  // A count equal to kMaxLines with that many records is accepted. Kind 2 reads as lkNone, and
  // each field keeps its 7.
  WriteFileBytes(Grd, Block(TGrid::kMaxLines, TGrid::kMaxLines, 2));
  Grid.LoadBankFile(Grd, 0);
  EXPECT_EQ(Grid.Bank(0).LineCount, TGrid::kMaxLines);
  EXPECT_EQ(Grid.Bank(0).Lines[999].Kind, lkNone);
  EXPECT_EQ(Grid.Bank(0).Lines[999].EndLine, 7);
}

TEST_F(GridFiles, AllBanksReadKeepsBanksBeforeADamagedBlock) {
  StoreLines(1, {Vertical(100, 0, 200)});
  // The first block loads into bank 0 before the second block, with count 1001 and no records,
  // throws. Bank 1 keeps its stored line.
  WriteFileBytes(Grd, Concat(Block(1, 1), Block(1001, 0)));
  EXPECT_THROW(Grid.LoadAllBanksFile(Grd), Exception);
  EXPECT_EQ(Grid.Bank(0).LineCount, 1);
  EXPECT_EQ(Grid.Bank(0).Lines[0].Start, 7);
  EXPECT_EQ(Grid.Bank(1).Lines[0].X, 100);
}

TEST_F(GridFiles, FilesThatCannotBeOpenedCreatedOrWrittenAreReported) {
  const std::string Missing = Dir.File("none/grid.grd");
  Grid.AddLine(Horizontal(50, 0, 300));
  try {
    Grid.LoadGridFile(Missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot open file " + Missing);
  }
  EXPECT_EQ(Grid.LineCount(), 0);

  try {
    Grid.SaveAllBanksFile(Missing);
    ADD_FAILURE() << "a file was written into a missing folder";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Cannot create file " + Missing + ": No such file or directory");
  }

  // A full disk: the grid must not silently go missing from the file.
  StoreLines(0, {Horizontal(50, 0, 300)});
  // On /dev/full every write fails with no space left, so both saves must report EWriteError.
  // Where that device is absent, these checks are skipped.
  if (FileExists("/dev/full")) {
    EXPECT_THROW(Grid.SaveGridFile("/dev/full"), EWriteError);
    EXPECT_THROW(Grid.SaveBankFile("/dev/full", 0), EWriteError);
  }
}

}  // namespace
}  // namespace kerfa::test
