// The ten grid banks and the grid files (.grd). A grid file is a run of
// grid blocks with no header of its own: one block for the current grid or
// one bank, ten blocks for all the banks, each block right after the one
// before.
#include <algorithm>
#include <array>
#include <vector>

#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/MyProc.h"
#include "workspace/Grid.h"

namespace kerfa {

namespace {

constexpr size_t kHeaderSize = 5;
constexpr size_t kRecordSize = 33;
constexpr size_t kMaxBlockSize =
    kHeaderSize + kRecordSize * TGridBank::kCapacity;

constexpr std::array<uint8_t, 8> kMarksSignature{'K', 'R', 'F', 'N',
                                                 'A', 'M', 'E', 'S'};
constexpr uint8_t kMarkSelected = 1;
constexpr uint8_t kMarkNamed = 2;
// A name of 80 characters of up to 4 bytes each.
constexpr size_t kMaxNameBytes = 4 * TGrid::kNameCapacity;
constexpr size_t kMaxMarksSize =
    kMarksSignature.size() + 4 +
    size_t(TGrid::kMaxBoxes) * (4 + 1 + 2 + kMaxNameBytes);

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

// Reads the block at Position into Bank and gives the position of the next
// block. A names block ends the grid blocks: from there on (position -1)
// every block reads as a block past the end of the file.
int64_t ReadGridBlock(TGridBank& Bank, const std::string& FileName,
                      int64_t Position) {
  std::vector<uint8_t> Data;
  if (Position >= 0) Data = ReadFileRange(FileName, Position, kMaxBlockSize);
  if (IsBoxMarks(Data)) {
    Data.clear();
    Position = -1;
  }
  const int64_t Size = DecodeGridBlock(Data, Bank, FileName);
  return Position < 0 ? -1 : Position + Size;
}

std::vector<TBoxMark> ReadBoxMarks(const std::string& FileName,
                                   int64_t Position) {
  // Most grid files end with their block: the whole names block is read
  // only after its signature.
  if (Position < 0 ||
      !IsBoxMarks(ReadFileRange(FileName, Position, kMarksSignature.size())))
    return {};
  return DecodeBoxMarks(ReadFileRange(FileName, Position, kMaxMarksSize),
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

std::vector<uint8_t> EncodeBoxMarks(const std::vector<TBoxMark>& Marks) {
  ByteWriter Out;
  Out.Bytes(kMarksSignature);
  Out.U32LE(uint32_t(Marks.size()));
  for (const TBoxMark& M : Marks) {
    Out.U32LE(uint32_t(M.Index));
    Out.U8((M.Selected ? kMarkSelected : 0) | (M.UserNamed ? kMarkNamed : 0));
    if (!M.UserNamed) continue;
    const std::string Name = LeftChars(M.Name, TGrid::kNameCapacity);
    Out.U16LE(uint16_t(Name.size()));
    Out.Bytes({reinterpret_cast<const uint8_t*>(Name.data()), Name.size()});
  }
  return Out.Data();
}

bool IsBoxMarks(std::span<const uint8_t> Data) {
  return Data.size() >= kMarksSignature.size() &&
         std::equal(kMarksSignature.begin(), kMarksSignature.end(),
                    Data.begin());
}

std::vector<TBoxMark> DecodeBoxMarks(std::span<const uint8_t> Data,
                                     const std::string& FileName) {
  if (!IsBoxMarks(Data)) Damaged(FileName);
  ByteReader In(Data.subspan(kMarksSignature.size()));
  if (In.Remaining() < 4) Damaged(FileName);
  const uint32_t Count = In.U32LE();
  if (Count > uint32_t(TGrid::kMaxBoxes)) Damaged(FileName);
  std::vector<TBoxMark> Marks(Count);
  for (TBoxMark& M : Marks) {
    if (In.Remaining() < 5) Damaged(FileName);
    M.Index = ReadInt(In);
    const uint8_t Flags = In.U8();
    if (M.Index < 0 || M.Index >= TGrid::kMaxBoxes ||
        (Flags & ~(kMarkSelected | kMarkNamed)) != 0)
      Damaged(FileName);
    M.Selected = Flags & kMarkSelected;
    M.UserNamed = Flags & kMarkNamed;
    if (!M.UserNamed) continue;
    if (In.Remaining() < 2) Damaged(FileName);
    const size_t Length = In.U16LE();
    if (Length > kMaxNameBytes || In.Remaining() < Length) Damaged(FileName);
    const std::span<const uint8_t> Name = In.Take(Length);
    M.Name =
        LeftChars(std::string(Name.begin(), Name.end()), TGrid::kNameCapacity);
  }
  return Marks;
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
  TEdit Edit(*this);
  ClearGrid();
  // A bank keeps lines only.
  FPendingMarks.clear();
  std::copy_n(Bank.Lines.begin(), Bank.LineCount, FLines->begin());
  FLineCount = Bank.LineCount;
  // Ends that rested on the edges of another image come to this one's.
  SnapLines();
  // A file or bank may repeat a line over and over; one of each is kept.
  MergeIdenticalLines();
  // A rebuild leaves every box unselected and with its generated name.
  if (FLockGrid) BuildBoxes();
}

void TGrid::SaveGridFile(const std::string& FileName, TMarksSaved What) const {
  auto Scratch = std::make_unique<TGridBank>();
  std::copy_n(FLines->begin(), FLineCount, Scratch->Lines.begin());
  Scratch->Empty = false;
  Scratch->LineCount = FLineCount;
  std::vector<uint8_t> Bytes = EncodeGridBlock(*Scratch);
  std::vector<TBoxMark> Kept = Marks();
  if (What == TMarksSaved::msNamesOnly) {
    std::erase_if(Kept, [](const TBoxMark& M) { return !M.UserNamed; });
    for (TBoxMark& M : Kept) M.Selected = false;
  }
  // NOTE: a grid whose boxes carry no name and no selection is written as
  // the grid block alone, byte for byte as ever.
  if (!Kept.empty()) {
    const std::vector<uint8_t> Block = EncodeBoxMarks(Kept);
    Bytes.insert(Bytes.end(), Block.begin(), Block.end());
  }
  WriteFileBytes(FileName, Bytes);
}

void TGrid::LoadGridFile(const std::string& FileName) {
  // The grid is cleared first, so it stays empty when the file fails.
  TEdit Edit(*this);
  ClearGrid();
  auto Scratch = std::make_unique<TGridBank>();
  const int64_t Next = ReadGridBlock(*Scratch, FileName, 0);
  std::vector<TBoxMark> FileMarks = ReadBoxMarks(FileName, Next);
  // NOTE: the empty flag is not looked at; an empty bank's block has a line
  // count of 0 and so gives an empty grid.
  ReplaceLines(*Scratch);
  GiveMarks(std::move(FileMarks));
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
    Position = ReadGridBlock(Bank, FileName, Position);
}

}  // namespace kerfa
