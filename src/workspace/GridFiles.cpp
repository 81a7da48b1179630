// The ten grid banks and the grid files (.grd). A grid file is a run of
// grid blocks with no header of its own: one block for the current grid or
// one bank, ten blocks for all the banks, each block right after the one
// before.
#include <algorithm>
#include <vector>

#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "workspace/Grid.h"

namespace kerfa {

namespace {

constexpr size_t kHeaderSize = 5;
constexpr size_t kRecordSize = 33;
constexpr size_t kMaxBlockSize =
    kHeaderSize + kRecordSize * TGridBank::kCapacity;

bool ValidBank(int32_t N) { return N >= 0 && N < TGrid::kBankCount; }

int64_t BlockSize(const TGridBank& Bank) {
  return int64_t(kHeaderSize) + int64_t(kRecordSize) * Bank.LineCount;
}

std::string DamagedMessage(const std::string& FileName) {
  return FormatMessage("Grid file %s is damaged", FileName);
}

[[noreturn]] void Damaged(const std::string& FileName) {
  throw Exception(DamagedMessage(FileName));
}

int32_t ReadInt(ByteReader& In) { return int32_t(In.U32LE()); }

int64_t ReadGridBlock(TGridBank& Bank, const std::string& FileName,
                      int64_t Position) {
  return DecodeGridBlock(ReadFileRange(FileName, Position, kMaxBlockSize), Bank,
                         FileName);
}

}  // namespace

std::vector<uint8_t> EncodeGridBlock(const TGridBank& Bank) {
  ByteWriter Out;
  Out.U8(Bank.Empty ? 1 : 0);
  Out.U32LE(uint32_t(Bank.LineCount));
  if (Bank.Empty) return Out.Data();
  for (int32_t I = 0; I < Bank.LineCount; ++I) {
    const TGridLine& L = Bank.Lines[I];
    Out.U8(uint8_t(L.Kind));
    for (int32_t V : {L.Start, L.End, L.DrawnStart, L.DrawnEnd, L.X, L.Y,
                      L.StartLine, L.EndLine})
      Out.U32LE(uint32_t(V));
  }
  return Out.Data();
}

int64_t DecodeGridBlock(std::span<const uint8_t> Data, TGridBank& Bank,
                        const std::string& FileName) {
  // A header wholly past the end of the file reads as a stored grid of no
  // lines: this is how a one-block file fills the later banks of a
  // ten-block read.
  if (Data.empty()) {
    Bank.Empty = false;
    Bank.LineCount = 0;
    return BlockSize(Bank);
  }
  // NOTE: a block that the file cuts short, a count the table cannot hold
  // or an unknown line kind refuses the whole block, before the bank is
  // touched.
  ByteReader In(Data);
  if (In.Remaining() < kHeaderSize) Damaged(FileName);
  const bool Empty = In.U8() == 1;
  const int32_t LineCount = ReadInt(In);
  if (LineCount < 0 || LineCount > TGridBank::kCapacity) Damaged(FileName);

  std::vector<TGridLine> Lines;
  if (!Empty && LineCount > 0) {
    if (In.Remaining() < kRecordSize * size_t(LineCount)) Damaged(FileName);
    Lines.resize(size_t(LineCount));
    for (TGridLine& L : Lines) {
      const uint8_t Kind = In.U8();
      if (Kind > uint8_t(lkNone)) Damaged(FileName);
      L.Kind = TLineKind(Kind);
      L.Start = ReadInt(In);
      L.End = ReadInt(In);
      L.DrawnStart = ReadInt(In);
      L.DrawnEnd = ReadInt(In);
      L.X = ReadInt(In);
      L.Y = ReadInt(In);
      L.StartLine = ReadInt(In);
      L.EndLine = ReadInt(In);
    }
  }
  std::copy(Lines.begin(), Lines.end(), Bank.Lines.begin());
  Bank.Empty = Empty;
  Bank.LineCount = LineCount;
  return BlockSize(Bank);
}

void TGrid::StoreBank(int32_t N) {
  if (!ValidBank(N)) return;
  TGridBank& Bank = (*FBanks)[N];
  std::copy_n(FLines->begin(), FLineCount, Bank.Lines.begin());
  Bank.Empty = false;
  Bank.LineCount = FLineCount;
}

bool TGrid::RecallBank(int32_t N) {
  if (!ValidBank(N) || (*FBanks)[N].Empty) return false;
  ReplaceLines((*FBanks)[N]);
  return true;
}

void TGrid::ClearBanks() {
  for (TGridBank& Bank : *FBanks) {
    Bank.Empty = true;
    Bank.LineCount = 0;
  }
}

void TGrid::ReplaceLines(const TGridBank& Bank) {
  ClearGrid();
  std::copy_n(Bank.Lines.begin(), Bank.LineCount, FLines->begin());
  FLineCount = Bank.LineCount;
  // Ends that rested on the edges of another image come to this one's.
  SnapLines();
  // A file or bank may repeat a line over and over; one of each is kept.
  MergeIdenticalLines();
  // A rebuild leaves every box unselected and with its generated name.
  if (FLockGrid) BuildBoxes();
}

void TGrid::SaveGridFile(const std::string& FileName) const {
  auto Scratch = std::make_unique<TGridBank>();
  std::copy_n(FLines->begin(), FLineCount, Scratch->Lines.begin());
  Scratch->Empty = false;
  Scratch->LineCount = FLineCount;
  WriteFileBytes(FileName, EncodeGridBlock(*Scratch));
}

void TGrid::LoadGridFile(const std::string& FileName) {
  // The grid is cleared first, so it stays empty when the file fails.
  ClearGrid();
  auto Scratch = std::make_unique<TGridBank>();
  ReadGridBlock(*Scratch, FileName, 0);
  // NOTE: the empty flag is not looked at; an empty bank's block has a line
  // count of 0 and so gives an empty grid.
  ReplaceLines(*Scratch);
}

void TGrid::SaveBankFile(const std::string& FileName, int32_t N) const {
  if (!ValidBank(N)) return;
  WriteFileBytes(FileName, EncodeGridBlock((*FBanks)[N]));
}

void TGrid::LoadBankFile(const std::string& FileName, int32_t N) {
  if (!ValidBank(N)) return;
  ReadGridBlock((*FBanks)[N], FileName, 0);
}

void TGrid::SaveAllBanksFile(const std::string& FileName) const {
  // NOTE: the ten blocks are written as one file, whole or not at all, so
  // a failure never leaves the first banks of a file without the rest.
  std::vector<uint8_t> Bytes;
  for (const TGridBank& Bank : *FBanks) {
    const std::vector<uint8_t> Block = EncodeGridBlock(Bank);
    Bytes.insert(Bytes.end(), Block.begin(), Block.end());
  }
  WriteFileBytes(FileName, Bytes);
}

void TGrid::LoadAllBanksFile(const std::string& FileName) {
  // Banks read before a failure keep what they read.
  int64_t Position = 0;
  for (TGridBank& Bank : *FBanks)
    Position += ReadGridBlock(Bank, FileName, Position);
}

}  // namespace kerfa
