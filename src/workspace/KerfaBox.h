#pragma once
// The slicing workspace: one loaded image shown at a zoom through a
// scrollable viewport, the grid of cut lines over it and the slice boxes
// the lines make. The grid itself is the model of Grid.h; the workspace
// shows it and edits it with the mouse. The class spreads over several
// files by concern: KerfaBoxGrid.cpp (the grid, banks and grid files as the
// window sees them), KerfaBoxView.cpp (image, zoom, viewport, sizing),
// KerfaBoxPaint.cpp (drawing), KerfaBoxMouse.cpp and KerfaBoxSelect.cpp
// (mouse), KerfaBoxExport.cpp (cutting).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Services.h"
#include "workspace/Grid.h"
#include "workspace/SliceExport.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

class TImageHolder;

using TResizeEvent =
    std::function<void(TKerfaBox* Sender, int32_t Width, int32_t Height)>;
using TMouseMoveEvent =
    std::function<void(TKerfaBox* Sender, int32_t X, int32_t Y)>;
// A double click on line Line at client point (X, Y).
using TLineClickEvent =
    std::function<void(TKerfaBox* Sender, int32_t Line, int32_t X, int32_t Y)>;

// Copies the Width x Height rectangle of Source at (SourceX, SourceY) to
// Target at (TargetX, TargetY) with byte Channel (0 blue, 1 green, 2 red) of
// every pixel set to 250; any other Channel counts as 0.
void TintRect(int32_t SourceX, int32_t SourceY, int32_t Width, int32_t Height,
              int32_t Channel, TCanvas& Target, const Bitmap& Source,
              int32_t TargetX, int32_t TargetY);

class TKerfaBox : public TGraphicControl, private IGridView {
 public:
  static constexpr int32_t kMaxLines = TGrid::kMaxLines;

  explicit TKerfaBox(TForm* Owner);
  ~TKerfaBox() override;

  // ---- Grid model (KerfaBoxGrid.cpp): the model's operations, repainting
  // where the grid's look changes.
  TGrid& Grid() { return FGrid; }
  const TGrid& Grid() const { return FGrid; }
  void ComputeCells() { FGrid.ComputeCells(); }
  void BuildBoxes() { FGrid.BuildBoxes(); }
  void SnapLines() { FGrid.SnapLines(); }
  bool IsEndAnchored(int32_t X, int32_t Y, TLineKind Kind) const {
    return FGrid.IsEndAnchored(X, Y, Kind);
  }
  void ExtendLineEnd(int32_t Index, TLineEnd Which) {
    FGrid.ExtendLineEnd(Index, Which);
  }
  void ClearGrid();
  void ClearSelection();
  void RenameBox(int32_t Index, const std::string& Text) {
    FGrid.RenameBox(Index, Text);
  }
  int32_t BoxAt(int32_t X, int32_t Y) const { return FGrid.BoxAt(X, Y); }
  bool LockGrid() const { return FGrid.LockGrid(); }
  void SetLockGrid(bool Value);

  int32_t LineCount() const { return FGrid.LineCount(); }
  int32_t CellCount() const { return FGrid.CellCount(); }
  int32_t BoxCount() const { return FGrid.BoxCount(); }
  const TGridLine& Line(int32_t Index) const { return FGrid.Line(Index); }
  const TGridCell& Cell(int32_t Index) const { return FGrid.Cell(Index); }
  const TSliceBox& Box(int32_t Index) const { return FGrid.Box(Index); }
  TSliceBox& Box(int32_t Index) { return FGrid.Box(Index); }
  // Appends a line; false (and nothing changes) when the table is full.
  bool AddLine(const TGridLine& Line) { return FGrid.AddLine(Line); }

  // ---- Image, zoom, viewport
  int32_t ToScreen(int32_t V) const;
  int32_t ToImage(int32_t V) const;
  void LoadImage(const std::string& FileName);
  // Installs a copy of Source (converted to 24 bits first).
  void AssignImage(Bitmap& Source);
  // The picture at its own size: 24 bits, or 1 bit for a bilevel one.
  const Bitmap& SourceBitmap() const { return FSourceBitmap; }
  // Its alpha plane (codecs/AlphaCompose.h), empty for an opaque picture:
  // the view and the magnifier show such a picture over a checkerboard.
  const Bitmap& SourceAlpha() const { return FSourceAlpha; }
  // The view, the picture at the zoom, is never held whole: only what is
  // shown is made from the picture, when it is drawn. Part is a rectangle
  // of the view; its pixels off the view are white.
  Bitmap ViewPart(const TRect& Part) const;
  bool IsEmpty() const { return FEmpty; }

  const std::string& SourceFileName() const { return FSourceFileName; }
  void SetSourceFileName(const std::string& Name);
  int32_t Zoom() const { return FZoom; }
  void SetZoom(int32_t Value);
  double ZoomFactor() const { return FZoomFactor; }
  int32_t StartLeft() const { return FStartLeft; }
  void SetStartLeft(int32_t Value);
  int32_t StartTop() const { return FStartTop; }
  void SetStartTop(int32_t Value);
  int32_t MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int32_t Value);
  int32_t MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int32_t Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);

  IKerfaBar* HorizontalBar() const { return FHorizontalBar; }
  void SetHorizontalBar(IKerfaBar* Bar);
  IKerfaBar* VerticalBar() const { return FVerticalBar; }
  void SetVerticalBar(IKerfaBar* Bar);
  IKerfaLookUp* KerfaLookUp() const { return FKerfaLookUp; }
  void SetKerfaLookUp(IKerfaLookUp* Value);
  IKerfaInfoPanel* KerfaInfoPanel() const { return FKerfaInfoPanel; }
  void SetKerfaInfoPanel(IKerfaInfoPanel* Value) { FKerfaInfoPanel = Value; }
  TImageHolder* ImageHolder = nullptr;
  std::string DropExt;

  TResizeEvent OnResize;
  TMouseMoveEvent OnMouseMove;
  TMouseMoveEvent OnMouseMoveInBitmap;

  // ---- Box export (KerfaBoxExport.cpp)
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value);
  // The target dialog opens in the folder last chosen in it, with the
  // format last chosen (".png"); empty at first: the current folder and
  // the first format. The settings keep both.
  std::string TargetFolder;
  std::string TargetFormat;
  uint8_t DropType() const { return FDropType; }
  std::string NumberedFileName(int32_t Index) const;
  void ChooseTargetFile();
  void CutUnselectedBoxes();
  void CutSelectedBoxes();
  // The popup's "cut this box": Index is the menu item's tag.
  void CutBox(int32_t Index);
  void SaveBox(int32_t Index, const std::string& Target);
  // Writes box Index into the temporary folder; gives back the file name.
  std::string WriteDragFile(int32_t Index);
  void SetOptions(uint8_t FilterColor, int32_t JpegQuality, bool Interlaced,
                  bool Transparent, int32_t TransX, int32_t TransY);
  void GetOptions(uint8_t& FilterColor, int32_t& JpegQuality, bool& Interlaced,
                  bool& Transparent, int32_t& TransX, int32_t& TransY) const;

  // ---- Grid banks and grid files (KerfaBoxGrid.cpp)
  static constexpr int32_t kBankCount = TGrid::kBankCount;
  void StoreBank(int32_t N) { FGrid.StoreBank(N); }
  void RecallBank(int32_t N);
  void ClearBanks() { FGrid.ClearBanks(); }
  void SaveGridFile(const std::string& FileName) const {
    FGrid.SaveGridFile(FileName);
  }
  void LoadGridFile(const std::string& FileName);
  void SaveBankFile(const std::string& FileName, int32_t N) const {
    FGrid.SaveBankFile(FileName, N);
  }
  void LoadBankFile(const std::string& FileName, int32_t N) {
    FGrid.LoadBankFile(FileName, N);
  }
  void SaveAllBanksFile(const std::string& FileName) const {
    FGrid.SaveAllBanksFile(FileName);
  }
  void LoadAllBanksFile(const std::string& FileName) {
    FGrid.LoadAllBanksFile(FileName);
  }
  const TGridBank& Bank(int32_t N) const { return FGrid.Bank(N); }

  // ---- The grid maker (KerfaBoxGrid.cpp)
  // Lines shows over the picture in place of the grid's lines, dashed, until
  // EndPreview; the grid itself stays as it is.
  void ShowPreview(std::vector<TGridLine> Lines);
  void EndPreview();
  bool Previewing() const { return FPreviewing; }
  const std::vector<TGridLine>& PreviewLines() const { return FPreviewLines; }
  // The lines of Made, a grid over a picture of this one's size, become the
  // grid's in one step: one undo brings the grid before it back.
  void ReplaceGrid(const TGrid& Made);

  // ---- Image open dialog (KerfaBoxSelect.cpp)
  void ChooseImageFile();
  // The folder the picture dialog opens in: the one a picture was last
  // chosen from (empty: the current folder).
  std::string PictureFolder;

  // ---- Mouse (KerfaBoxMouse.cpp, KerfaBoxSelect.cpp)
  void WndProc(const TMessage& Message) override;
  IKerfaEdit* Edit = nullptr;
  IKerfaDragSource* DragSource = nullptr;
  // Files prepared for the next drag out.
  const std::vector<std::string>& DragFiles() const { return FDragFiles; }
  bool DragPending() const { return FDragPending; }
  bool Panning() const { return FPanning; }
  bool Gesture() const { return FGesture; }
  bool OverLine() const { return FOverLine; }
  int32_t EditLine() const { return FEditLine; }
  // The popup menu's items, as last shown.
  const std::vector<TMenuEntry>& BoxMenu() const { return FBoxMenu; }
  int32_t BoxMenuTag() const { return FBoxMenuTag; }

  // ---- Undo, redo, keys and wheel (KerfaBoxKeys.cpp)
  // A gesture still open is ended first; the view is painted again. False
  // when there was nothing to undo (redo).
  bool Undo();
  bool Redo();
  // Moves a line by DX, DY picture pixels as a drag would (its row for a
  // horizontal line, its column for a vertical one): the line under the
  // pointer, else the line last drawn or dragged. Unlocked only; the info
  // panel shows where the line is.
  void NudgeLine(int32_t DX, int32_t DY);
  // The line NudgeLine would move, or -1.
  int32_t NudgeTarget() const;
  // Moves line Index to Position, as a drag would; one step.
  void MoveLineTo(int32_t Index, int32_t Position);
  // Scrolls by DX, DY picture pixels, within the picture.
  void ScrollBy(int32_t DX, int32_t DY);
  // Scrolls so that picture point P shows at client point (X, Y), as far
  // as the picture allows.
  void ScrollPointTo(TPoint P, int32_t X, int32_t Y);
  // The picture point at client point (X, Y).
  TPoint ImagePoint(int32_t X, int32_t Y) const;
  // Fired by a double click on a line of the unlocked grid.
  TLineClickEvent OnLineDblClick;

  // ---- Painting
  void Paint() override;
  void ComposeView();
  void DrawImage();
  void DrawLine(int32_t Index);
  void DrawAllLines();
  void DrawBoxPlain(int32_t Index);
  void DrawBoxTinted(int32_t Index);
  uint8_t FilterColor() const { return FFilterColor; }
  void SetFilterColor(uint8_t Value) { FFilterColor = Value; }

 private:
  // The viewport's two axes: x with the width, StartLeft and the horizontal
  // bar; y with the height, StartTop and the vertical bar.
  enum class TAxis { X, Y };
  static constexpr TAxis kAxes[] = {TAxis::X, TAxis::Y};
  int32_t ImageExtent(TAxis A) const;
  int32_t ViewExtent(TAxis A) const;
  int32_t ClientExtent(TAxis A) const;
  void SetClientExtent(TAxis A, int32_t Value);
  IKerfaBar* Bar(TAxis A) const;
  int32_t& Start(TAxis A) { return A == TAxis::X ? FStartLeft : FStartTop; }
  int32_t MaxExtent(TAxis A) const {
    return A == TAxis::X ? FMaxWidth : FMaxHeight;
  }
  // The bar range when the view is wider than the control, else 0.
  int32_t BarRangeByView(TAxis A) const;
  void SetStart(TAxis A, int32_t Value);
  void SetMaxExtent(TAxis A, int32_t Value);
  void AttachBar(TAxis A, IKerfaBar* Bar);

  // Re-applies the zoomed size within MaxWidth x MaxHeight.
  void ApplyAutoSize();
  // Bar ranges from the current size; positions set to 0 when Reset.
  void UpdateBarRanges(bool ResetPositions);
  // Into pixel (I, J) of the 24-bit Target, view pixel (Columns[I],
  // Rows[J]); pixels with an index off the view keep theirs.
  void PaintView(Bitmap& Target, const std::vector<int32_t>& Columns,
                 const std::vector<int32_t>& Rows) const;
  // The W x H rectangle of the view at (SX, SY) onto the canvas at (X, Y),
  // as a copy from the whole view would put it: canvas pixels off the view
  // keep theirs.
  void DrawViewPart(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SX,
                    int32_t SY);
  // Onto the canvas at (X + I, Y + J), view pixel (Columns[I], Rows[J]),
  // for the indices that lie on the view; both lists ascend.
  void DrawView(int32_t X, int32_t Y, std::vector<int32_t> Columns,
                std::vector<int32_t> Rows);
  // AssignImage's work on a picture that becomes the workspace's own, with
  // its alpha plane (empty for an opaque one).
  void InstallImage(Bitmap&& Picture, Bitmap&& Alpha = Bitmap());
  void FireResize();
  // Screen position of image coordinate V on axis A, from the control's
  // edge; 64 bits, as lines from a grid file may lie anywhere.
  int64_t ClientPosition(TAxis A, int32_t V) const;
  // Draws line L with the pen already set to invert.
  void DrawLineSegments(TCanvas& C, const TGridLine& L) const;
  void DrawBox(int32_t Index, bool Tinted);
  void DrawPreview();
  void LineChanging(int32_t Index) override { DrawLine(Index); }
  void LineChanged(int32_t Index) override { DrawLine(Index); }
  TSliceWriter SliceWriter() const;

  // Mouse handling.
  // The model's edit that a gesture makes one step of: opened by the press,
  // closed when the gesture ends.
  void OpenEdit();
  void CloseEdit();
  void LineDoubleClick(int32_t X, int32_t Y);
  void LeftPress(int32_t X, int32_t Y, uint32_t Keys);
  void RightPress(int32_t X, int32_t Y, uint32_t Keys);
  // A new line of Kind at the client point, full or partial, dragged from
  // now on.
  void AppendLine(TLineKind Kind, int32_t X, int32_t Y, bool Partial);
  void MouseMoved(int32_t X, int32_t Y, uint32_t Keys);
  // A button released: the gesture ends, a line it left on an identical
  // one merged with it.
  void EndGesture();
  void DeleteLine();
  void HoverTest(TPoint P);
  void StartPan(int32_t X, int32_t Y);
  void LockedLeftPress(int32_t X, int32_t Y, bool Ctrl);
  void LockedRightPress(int32_t X, int32_t Y, bool Ctrl);
  void LockedMove(int32_t X, int32_t Y, bool Ctrl);
  void PanMove(int32_t X, int32_t Y);
  void PanStep(int32_t PX, int32_t PY);
  void PanEnd(bool Middle);
  void MouseLeft();
  void MouseEntered();
  void PanTimerTick();
  void BoxMenuClick(int32_t Item);

  TGrid FGrid;
  int32_t FEditLine = 0;
  bool FPreviewing = false;
  std::vector<TGridLine> FPreviewLines;

  Bitmap FSourceBitmap;
  Bitmap FSourceAlpha;
  double FZoomFactor = 1.0;
  int32_t FZoom = 100;
  bool FEmpty = true;
  std::string FSourceFileName;
  int32_t FStartLeft = 0;
  int32_t FStartTop = 0;
  int32_t FMaxWidth = 50;
  int32_t FMaxHeight = 50;
  bool FAutoSize = true;
  bool FStretch = false;

  IKerfaBar* FHorizontalBar = nullptr;
  IKerfaBar* FVerticalBar = nullptr;
  IKerfaLookUp* FKerfaLookUp = nullptr;
  IKerfaInfoPanel* FKerfaInfoPanel = nullptr;

  uint8_t FFilterColor = 2;
  TExportOptions FExportOptions;
  uint8_t FDropType = dtNone;
  std::string FFileName;

  // Mouse state.
  bool FGesture = false;
  bool FOverLine = false;
  bool FLeftDuringGesture = false;
  bool FAppendedLine = false;
  bool FEditOpen = false;
  // The line last drawn or dragged, for the arrow keys; -1 for none.
  int32_t FLastLine = -1;
  bool FPointerInside = false;
  int32_t FLastMouseX = 0;
  int32_t FLastMouseY = 0;
  bool FPanning = false;
  int32_t FPanAnchorX = 0;
  int32_t FPanAnchorY = 0;
  int32_t FPanOriginX = 0;
  int32_t FPanOriginY = 0;
  bool FPanByTimer = false;
  TTimer FPanTimer;
  bool FDragPending = false;
  int32_t FDragOriginX = 0;
  int32_t FDragOriginY = 0;
  int32_t FPaintBox = 0;
  bool FPaintState = false;
  std::vector<std::string> FDragFiles;
  std::vector<TMenuEntry> FBoxMenu;
  int32_t FBoxMenuTag = -1;
};

}  // namespace kerfa
