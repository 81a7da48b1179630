// The ten grid banks and the grid files (.grd). A grid file is a run of
// grid blocks with no header of its own: one block for the current grid or
// one bank, ten blocks for all the banks. A block is the empty flag (1
// byte), the line count (int32) and, for a stored grid, 33 bytes a line.
// Every integer is little-endian.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

constexpr size_t kHeaderSize = 5;
constexpr size_t kRecordSize = 33;
constexpr size_t kMaxBlockSize =
    kHeaderSize + kRecordSize * TKerfaBox::kMaxLines;

struct FileCloser {
  void operator()(std::FILE* F) const { std::fclose(F); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ValidBank(int32_t N) { return N >= 0 && N < TKerfaBox::kBankCount; }

int64_t BlockSize(const TGridBank& Bank) {
  return int64_t(kHeaderSize) + int64_t(kRecordSize) * Bank.LineCount;
}

std::string DamagedMessage(const std::string& FileName) {
  return FormatMessage("Grid file %s is damaged", FileName);
}

[[noreturn]] void Damaged(const std::string& FileName) {
  throw Exception(DamagedMessage(FileName));
}

void WriteLine(ByteWriter& Out, const TGridLine& L) {
  Out.U8(uint8_t(L.Kind));
  for (int32_t V : {L.Start, L.End, L.DrawnStart, L.DrawnEnd, L.X, L.Y,
                    L.StartLine, L.EndLine})
    Out.U32LE(uint32_t(V));
}

int32_t ReadInt(ByteReader& In) { return int32_t(In.U32LE()); }

// Up to Count bytes of the file from Position on; fewer where the file ends
// first, none when it ends before Position.
std::vector<uint8_t> ReadAt(const std::string& FileName, int64_t Position,
                            size_t Count) {
  FilePtr F(std::fopen(FileName.c_str(), "rb"));
  if (!F) throw EFOpenError(FileName);
  std::vector<uint8_t> Data(Count);
  size_t Got = 0;
  if (fseeko(F.get(), off_t(Position), SEEK_SET) == 0)
    Got = std::fread(Data.data(), 1, Count, F.get());
  // A folder opens but cannot be read.
  if (std::ferror(F.get())) throw EFOpenError(FileName);
  Data.resize(Got);
  return Data;
}

}  // namespace

void TKerfaBox::StoreBank(int32_t N) {
  if (!ValidBank(N)) return;
  TGridBank& Bank = (*FBanks)[N];
  std::copy_n(FLines->begin(), FLineCount, Bank.Lines.begin());
  Bank.Empty = false;
  Bank.LineCount = FLineCount;
}

void TKerfaBox::RecallBank(int32_t N) {
  if (!ValidBank(N) || (*FBanks)[N].Empty) return;
  ClearGrid();
  InstallLines((*FBanks)[N]);
}

void TKerfaBox::ClearBanks() {
  for (TGridBank& Bank : *FBanks) {
    Bank.Empty = true;
    Bank.LineCount = 0;
  }
}

void TKerfaBox::InstallLines(const TGridBank& Bank) {
  std::copy_n(Bank.Lines.begin(), Bank.LineCount, FLines->begin());
  FLineCount = Bank.LineCount;
  // Ends that rested on the edges of another image come to this one's.
  SnapLines();
  // A rebuild leaves every box unselected and with its generated name.
  if (FLockGrid) BuildBoxes();
  Invalidate();
}

void TKerfaBox::SaveGridFile(const std::string& FileName) {
  auto Scratch = std::make_unique<TGridBank>();
  std::copy_n(FLines->begin(), FLineCount, Scratch->Lines.begin());
  Scratch->Empty = false;
  Scratch->LineCount = FLineCount;
  WriteGridBlock(*Scratch, FileName, 0);
}

void TKerfaBox::LoadGridFile(const std::string& FileName) {
  // The grid is cleared first, so it stays empty when the file fails.
  ClearGrid();
  auto Scratch = std::make_unique<TGridBank>();
  ReadGridBlock(*Scratch, FileName, 0);
  // NOTE: the empty flag is not looked at; an empty bank's block has a line
  // count of 0 and so gives an empty grid.
  InstallLines(*Scratch);
}

void TKerfaBox::SaveBankFile(const std::string& FileName, int32_t N) {
  if (!ValidBank(N)) return;
  WriteGridBlock((*FBanks)[N], FileName, 0);
}

void TKerfaBox::LoadBankFile(const std::string& FileName, int32_t N) {
  if (!ValidBank(N)) return;
  ReadGridBlock((*FBanks)[N], FileName, 0);
}

void TKerfaBox::SaveAllBanksFile(const std::string& FileName) {
  int64_t Position = 0;
  for (const TGridBank& Bank : *FBanks) {
    WriteGridBlock(Bank, FileName, Position);
    Position += BlockSize(Bank);
  }
}

void TKerfaBox::LoadAllBanksFile(const std::string& FileName) {
  // Banks read before a failure keep what they read.
  int64_t Position = 0;
  for (TGridBank& Bank : *FBanks) {
    ReadGridBlock(Bank, FileName, Position);
    Position += BlockSize(Bank);
  }
}

void TKerfaBox::WriteGridBlock(const TGridBank& Bank,
                               const std::string& FileName, int64_t Position) {
  ByteWriter Out;
  Out.U8(Bank.Empty ? 1 : 0);
  Out.U32LE(uint32_t(Bank.LineCount));
  if (!Bank.Empty)
    for (int32_t I = 0; I < Bank.LineCount; ++I) WriteLine(Out, Bank.Lines[I]);

  // The first block makes the file anew; later ones go into the file the
  // earlier blocks made.
  FilePtr F;
  if (Position == 0) {
    F.reset(std::fopen(FileName.c_str(), "wb"));
    if (!F) throw EFCreateError(FileName);
  } else {
    F.reset(std::fopen(FileName.c_str(), "r+b"));
    if (!F || fseeko(F.get(), off_t(Position), SEEK_SET) != 0)
      throw EFOpenError(FileName);
  }
  // NOTE: a write that falls short (a full disk) is reported rather than
  // leaving the user with a grid file that silently lacks lines.
  const auto& Bytes = Out.Data();
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), F.get()) != Bytes.size())
    throw EWriteError();
  if (std::fclose(F.release()) != 0) throw EWriteError();
}

void TKerfaBox::ReadGridBlock(TGridBank& Bank, const std::string& FileName,
                              int64_t Position) {
  const std::vector<uint8_t> Data = ReadAt(FileName, Position, kMaxBlockSize);
  // A header wholly past the end of the file reads as a stored grid of no
  // lines: this is how a one-block file fills the later banks of a
  // ten-block read.
  if (Data.empty()) {
    Bank.Empty = false;
    Bank.LineCount = 0;
    return;
  }
  // NOTE: a block that the file cuts short, a count the table cannot hold
  // or an unknown line kind refuses the whole block, before the bank is
  // touched.
  ByteReader In(Data, DamagedMessage(FileName));
  if (In.Remaining() < kHeaderSize) Damaged(FileName);
  const bool Empty = In.U8() == 1;
  const int32_t LineCount = ReadInt(In);
  if (LineCount < 0 || LineCount > kMaxLines) Damaged(FileName);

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
}

}  // namespace kerfa
