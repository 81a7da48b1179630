#pragma once
// The grid maker: a whole grid at once, from columns and rows, from a cell
// size (both with a margin before the first tile and gutters between
// tiles), or from the gutters found in the picture (rows and columns of one
// colour or fully transparent). The workspace shows the lines it would make
// while the values change; OK makes them the grid in one step that one
// undo takes back, Cancel leaves the grid as it was. The values stay for
// the next time. The makers are kerfa-cut's, so both give the same boxes.
#include <QDialog>
#include <memory>
#include <string>

#include "KerfaNew.h"
#include "common/Bitmap.h"
#include "workspace/GridMaker.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kerfa {

class TfrmGridMaker : public QDialog, public IModalForm {
 public:
  explicit TfrmGridMaker(TForm1& Form1, QWidget* Parent = nullptr);

  // Shows the preview of the values, then the dialog; the preview ends
  // with it.
  void ShowModal() override;

  // The settings the controls give.
  TGridRecipe Recipe() const;
  // Makes the grid of the controls' values for the workspace's picture
  // into the preview, or says why it cannot be made.
  void ValuesChange();
  void BitBtn1Click();

  QGroupBox* GroupBox1;
  QRadioButton* rbSplit;
  QSpinBox* seColumns;
  QLabel* Label1;
  QSpinBox* seRows;
  QRadioButton* rbTile;
  QSpinBox* seCellWidth;
  QLabel* Label2;
  QSpinBox* seCellHeight;
  QRadioButton* rbAuto;
  QLabel* Label3;
  QSpinBox* seTolerance;
  QLabel* Label4;
  QSpinBox* seDepth;
  QGroupBox* GroupBox2;
  QLabel* Label5;
  QLabel* Label6;
  QSpinBox* seOffsetX;
  QLabel* Label7;
  QSpinBox* seOffsetY;
  QLabel* Label8;
  QLabel* Label9;
  QSpinBox* seGutterX;
  QLabel* Label10;
  QSpinBox* seGutterY;
  // What the values make: "24 boxes", or why they make nothing.
  QLabel* lbResult;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 private:
  TForm1& FForm1;
  // The grid the values make, for OK; null when they make none.
  std::unique_ptr<TGrid> FMade;
  // While the dialog is shown: the picture gutters are searched in, the
  // workspace's at 24 bits (a bilevel one expanded into FPicture24).
  const Bitmap* FPicture = nullptr;
  Bitmap FPicture24;
};

}  // namespace kerfa
