#pragma once
// The options dialog: the tint of selected boxes, the file manager offer,
// the GIF and JPEG options of cut boxes and the file type of boxes dragged
// out. Its controls are filled once, when it is created; OK hands them to
// the workspace and the main window, Cancel applies nothing and leaves the
// controls as the user set them. It also chooses the main window's skin.
#include <QDialog>
#include <cstdint>
#include <array>
#include <string>

#include "KerfaNew.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kerfa {

class TfrmOptions : public QDialog, public IModalForm {
 public:
  explicit TfrmOptions(TForm1& Form1, QWidget* Parent = nullptr);

  void ShowModal() override { exec(); }

  void FormCreate();
  void rbBlueClick();
  void rbGreenClick();
  void rbRedClick();
  void cbTransparentClick();
  void tbQualityChange();
  void rbBMPClick(QRadioButton* Sender);
  void BitBtn1Click();

  QGroupBox* GroupBox3;
  QLabel* Label4;
  QRadioButton* rbBlue;
  QRadioButton* rbGreen;
  QRadioButton* rbRed;
  QCheckBox* cbRegister;
  QGroupBox* GroupBox1;
  QCheckBox* cbInterlaced;
  QCheckBox* cbTransparent;
  QLabel* Label1;
  QSpinBox* seX;
  QLabel* Label2;
  QSpinBox* seY;
  QGroupBox* GroupBox2;
  QLabel* Label3;
  QSlider* tbQuality;
  QLabel* Label5;
  QGroupBox* GroupBox4;
  QLabel* Label6;
  QRadioButton* rbBMP;
  QRadioButton* rbGIF;
  QRadioButton* rbJPG;
  QRadioButton* rbPCX;
  QRadioButton* rbTIF;
  QRadioButton* rbTGA;
  QRadioButton* rbPNG;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  // The skin of the main window: light, dark, or as the desktop (auto), in
  // that order. The dialog's layout is fixed, so the choice sits in the
  // free corner left of OK.
  QComboBox* cbSkin;

  // The colour (0 blue, 1 green, 2 red) and drop type last chosen.
  uint8_t PendingFilterColor = 0;
  std::string PendingDropExt = DropExtension(dtBmp);

 private:
  std::array<QRadioButton*, 7> DropTypeButtons() const {
    return {rbBMP, rbGIF, rbJPG, rbPCX, rbTIF, rbTGA, rbPNG};
  }
  // A colour button was checked: the other two are unchecked.
  void ChooseColour(uint8_t Colour);

  TForm1& FForm1;
};

}  // namespace kerfa
