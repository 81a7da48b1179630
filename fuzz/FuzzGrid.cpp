// Reads arbitrary bytes as an all-banks grid file. Every block read must
// write back to the same block; every bank is then put onto a small picture
// in a workspace, as recalling a bank does, locked, with its boxes selected,
// and painted at the largest zoom, scrolled to the far corner and pointed
// at. A names block after a block must write back to the same block too; its
// names go to the boxes, and the steps so far are undone and redone.
#include <memory>
#include <vector>

#include "common/Exceptions.h"
#include "platform/Form.h"
#include "platform/HeadlessServices.h"
#include "workspace/KerfaBox.h"

using namespace kerfa;

namespace {

bool SameBlock(const TGridBank& A, const TGridBank& B) {
  if (A.Empty != B.Empty || A.LineCount != B.LineCount) return false;
  if (A.Empty) return true;
  for (int32_t I = 0; I < A.LineCount; ++I) {
    const TGridLine& L = A.Lines[I];
    const TGridLine& M = B.Lines[I];
    if (L.Kind != M.Kind || L.Start != M.Start || L.End != M.End ||
        L.DrawnStart != M.DrawnStart || L.DrawnEnd != M.DrawnEnd ||
        L.X != M.X || L.Y != M.Y || L.StartLine != M.StartLine ||
        L.EndLine != M.EndLine)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The workspace runs without a display.
  [[maybe_unused]] static const THost Previous = InstallHost(HeadlessHost());
  TForm Form;
  Form.SetClientSize(160, 120);
  TKerfaBox Box(&Form);
  Box.SetMaxWidth(150);
  Box.SetMaxHeight(110);
  Bitmap Picture(40, 30);
  Box.AssignImage(Picture);

  auto Bank = std::make_unique<TGridBank>();
  auto Again = std::make_unique<TGridBank>();
  std::span<const uint8_t> Rest(Data, Size);
  for (int32_t N = 0; N < TGrid::kBankCount; ++N) {
    int64_t Next = 0;
    try {
      Next = DecodeGridBlock(Rest, *Bank, "fuzz.grd");
    } catch (const Exception&) {
      return 0;
    }
    if (DecodeGridBlock(EncodeGridBlock(*Bank), *Again, "again.grd") != Next ||
        !SameBlock(*Bank, *Again))
      __builtin_trap();

    Box.SetZoom(100);
    Box.SetLockGrid(false);
    Box.Grid().ReplaceLines(*Bank);
    Form.ProcessPaint();
    Box.SetLockGrid(true);
    for (int32_t I = 0; I < Box.BoxCount(); ++I) Box.Box(I).Selected = true;
    Box.SetZoom(800);
    Box.SetStartLeft(1 << 30);
    Box.SetStartTop(1 << 30);
    Form.ProcessPaint();
    Form.MouseMove(20, 20, 0);
    Box.SetLockGrid(false);
    Form.MouseMove(30, 30, 0);

    if (Next >= int64_t(Rest.size())) break;
    Rest = Rest.subspan(size_t(Next));
    if (!IsBoxMarks(Rest)) continue;
    std::vector<TBoxMark> Marks;
    try {
      Marks = DecodeBoxMarks(Rest, "fuzz.grd");
    } catch (const Exception&) {
      return 0;
    }
    if (DecodeBoxMarks(EncodeBoxMarks(Marks), "again.grd") != Marks)
      __builtin_trap();
    Box.Grid().GiveMarks(Marks);
    Form.ProcessPaint();
    while (Box.Undo()) Form.ProcessPaint();
    while (Box.Redo()) Form.ProcessPaint();
    break;
  }
  return 0;
}
