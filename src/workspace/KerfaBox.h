#pragma once
// The slicing workspace: one loaded image shown at a zoom through a
// scrollable viewport, the grid of cut lines over it and the slice boxes
// the lines make. The class spreads over several files by concern:
// KerfaBoxGrid.cpp (lines, crossings, boxes), KerfaBoxView.cpp (image,
// zoom, viewport, sizing), KerfaBoxPaint.cpp (drawing).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Services.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

class TImageHolder;

enum class TLineKind : uint8_t { lkHorizontal = 0, lkVertical = 1, lkNone = 2 };
using enum TLineKind;

struct TGridLine {
  TLineKind Kind = lkNone;
  int32_t Start = 0;
  int32_t End = 0;
  int32_t DrawnStart = 0;
  int32_t DrawnEnd = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t StartLine = -1;
  int32_t EndLine = -1;
};

enum class TCrossingKind : uint8_t {
  ckVerticalEnds = 0,
  ckHorizontalEnds = 1,
  ckThrough = 2
};
using enum TCrossingKind;

struct TGridCell {
  int32_t X = 0;
  int32_t Y = 0;
  bool Terminal = false;
  TCrossingKind Kind = ckThrough;
};

struct TSliceBox {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool Selected = false;
  std::string Name;  // at most 80 characters
  bool UserNamed = false;
};

enum class TLineEnd { leStart, leEnd };

struct TGridBank {
  std::array<TGridLine, 1000> Lines;
  bool Empty = true;
  int32_t LineCount = 0;
};

using TResizeEvent =
    std::function<void(TKerfaBox* Sender, int32_t Width, int32_t Height)>;
using TMouseMoveEvent =
    std::function<void(TKerfaBox* Sender, int32_t X, int32_t Y)>;

// Copies the Width x Height rectangle of Source at (SourceX, SourceY) to
// Target at (TargetX, TargetY) with byte Channel (0 blue, 1 green, 2 red) of
// every pixel set to 250.
void TintRect(int32_t SourceX, int32_t SourceY, int32_t Width, int32_t Height,
              int32_t Channel, TCanvas& Target, const Bitmap& Source,
              int32_t TargetX, int32_t TargetY);

class TKerfaBox : public TGraphicControl {
 public:
  static constexpr int32_t kMaxLines = 1000;
  static constexpr int32_t kMaxCells = 20000;
  static constexpr int32_t kMaxBoxes = 10000;
  static constexpr int32_t kNameCapacity = 80;

  explicit TKerfaBox(TForm* Owner);
  ~TKerfaBox() override;

  // ---- Grid model
  void ComputeCells();
  void BuildBoxes();
  void SnapLines();
  bool IsEndAnchored(int32_t X, int32_t Y, TLineKind Kind) const;
  void ExtendLineEnd(int32_t Index, TLineEnd Which);
  void ClearGrid();
  void ClearSelection();
  void RenameBox(int32_t Index, const std::string& Text);
  int32_t BoxAt(int32_t X, int32_t Y) const;
  bool LockGrid() const { return FLockGrid; }
  void SetLockGrid(bool Value);

  int32_t LineCount() const { return FLineCount; }
  int32_t CellCount() const { return FCellCount; }
  int32_t BoxCount() const { return FBoxCount; }
  const TGridLine& Line(int32_t Index) const { return (*FLines)[Index]; }
  const TGridCell& Cell(int32_t Index) const { return (*FCells)[Index]; }
  const TSliceBox& Box(int32_t Index) const { return (*FBoxes)[Index]; }
  TSliceBox& Box(int32_t Index) { return (*FBoxes)[Index]; }
  // Appends a line; false (and nothing changes) when the table is full.
  bool AddLine(const TGridLine& Line);

  // ---- Image, zoom, viewport
  int32_t ToScreen(int32_t V) const;
  int32_t ToImage(int32_t V) const;
  void LoadImage(const std::string& FileName);
  void AssignImage(Bitmap& Source);
  const Bitmap& SourceBitmap() const { return FSourceBitmap; }
  const Bitmap& ViewBitmap() const { return FViewBitmap; }
  bool IsEmpty() const { return FEmpty; }

  const std::string& SourceFileName() const { return FSourceFileName; }
  void SetSourceFileName(const std::string& Name);
  int32_t Zoom() const { return FZoom; }
  void SetZoom(int32_t Value);
  int32_t ZoomStep = 5;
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
  void GetOptions(uint8_t& FilterColor, int32_t& JpegQuality,
                  bool& Interlaced, bool& Transparent, int32_t& TransX,
                  int32_t& TransY) const;

  // ---- Grid banks and grid files (KerfaBoxBanks.cpp)
  static constexpr int32_t kBankCount = 10;
  void StoreBank(int32_t N);
  void RecallBank(int32_t N);
  void ClearBanks();
  void SaveGridFile(const std::string& FileName);
  void LoadGridFile(const std::string& FileName);
  void SaveBankFile(const std::string& FileName, int32_t N);
  void LoadBankFile(const std::string& FileName, int32_t N);
  void SaveAllBanksFile(const std::string& FileName);
  void LoadAllBanksFile(const std::string& FileName);
  const TGridBank& Bank(int32_t N) const { return (*FBanks)[N]; }

  // ---- Image open dialog (KerfaBoxSelect.cpp)
  void ChooseImageFile();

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
  // Re-applies the zoomed size within MaxWidth x MaxHeight.
  void ApplyAutoSize();
  // Bar ranges from the current size; positions set to 0 when Reset.
  void UpdateBarRanges(bool ResetPositions);
  void RescaleView();
  void FireResize();
  // Draws line Index with the pen already set to invert.
  void DrawLineSegments(TCanvas& C, const TGridLine& L) const;
  void DrawBox(int32_t Index, bool Tinted);
  // Replaces the lines by a bank's, then snaps them and rebuilds the boxes
  // of a locked grid.
  void InstallLines(const TGridBank& Bank);
  // Writes every box that qualifies; Selected picks which when locked.
  void CutBoxes(bool Selected);
  static void WriteGridBlock(const TGridBank& Bank, const std::string& FileName,
                             int64_t Position);
  static void ReadGridBlock(TGridBank& Bank, const std::string& FileName,
                            int64_t Position);

  // Mouse handling.
  TPoint ImagePoint(int32_t X, int32_t Y) const;
  void LeftPress(int32_t X, int32_t Y, uint32_t Keys);
  void RightPress(int32_t X, int32_t Y, uint32_t Keys);
  // A new line of Kind at the client point, full or partial, dragged from
  // now on.
  void AppendLine(TLineKind Kind, int32_t X, int32_t Y, bool Partial);
  void MouseMoved(int32_t X, int32_t Y, uint32_t Keys);
  void PartialSpan(TGridLine& Line, TPoint P) const;
  void DragLine(TPoint P, bool Ctrl);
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

  // Grid tables of fixed capacity.
  std::unique_ptr<std::array<TGridLine, kMaxLines>> FLines;
  std::unique_ptr<std::array<TGridCell, kMaxCells>> FCells;
  std::unique_ptr<std::array<TSliceBox, kMaxBoxes>> FBoxes;
  int32_t FLineCount = 0;
  int32_t FCellCount = 0;
  int32_t FBoxCount = 0;
  int32_t FEditLine = 0;
  bool FLockGrid = false;

  Bitmap FSourceBitmap;
  Bitmap FViewBitmap;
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

  // Export options.
  uint8_t FFilterColor = 2;
  int32_t FJpegQuality = 50;
  bool FGifInterlaced = false;
  bool FGifTransparent = false;
  int32_t FGifTransX = 0;
  int32_t FGifTransY = 0;
  uint8_t FDropType = 5;
  std::string FFileName;

  std::unique_ptr<std::array<TGridBank, kBankCount>> FBanks;

  // Mouse state.
  bool FGesture = false;
  bool FOverLine = false;
  bool FLeftDuringGesture = false;
  bool FAppendedLine = false;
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
