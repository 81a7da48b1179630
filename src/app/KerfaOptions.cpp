/*
 * Builds the options dialog, fills it from the workspace and the main window, and writes the
 * user's choices back only when OK is pressed. The constructor lays out the controls at fixed
 * positions, connects their handlers and then calls FormCreate, which reads the current filter
 * colour, GIF and JPEG options, drop type, popup registration and skin. The radio handlers keep
 * one button checked per group and store the choice in the pending fields. BitBtn1Click hands
 * those fields and the other controls' values to the workspace and the main window. Cancel only
 * rejects the dialog, so the workspace and the main window keep their settings.
 */
#include "KerfaOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <limits>

#include "app/DialogFace.h"
#include "codecs/ImageFormat.h"

namespace kerfa {

namespace {

// A radio button that a click only ever checks; the dialog's handlers
// uncheck the others of its group, so that a group can also have none
// checked.
class TRadioButton : public QRadioButton {
 public:
  TRadioButton(const char* Name, const std::string& Caption, QWidget* Parent)
      : TRadioButton(Name, Caption.c_str(), Parent) {}
  TRadioButton(const char* Name, const char* Caption, QWidget* Parent)
      : QRadioButton(QString::fromUtf8(Caption), Parent) {
    setObjectName(QString::fromUtf8(Name));
    // With auto-exclusion off, Qt no longer unchecks a button's neighbours, so ChooseColour and
    // rbBMPClick do that; this lets FormCreate leave a whole group unchecked.
    setAutoExclusive(false);
  }

 protected:
  // A click on a button that is already checked keeps it checked instead of toggling it off.
  void nextCheckState() override { setChecked(true); }
};

// Every group fills the dialog's width from its left edge; only the top and height differ.
QGroupBox* Group(const char* Caption, QWidget* Parent, int Top, int Height) {
  return Place(new QGroupBox(QString::fromUtf8(Caption), Parent), 0, Top, 269,
               Height);
}

QLabel* Label(const char* Caption, QWidget* Parent, int Left, int Top) {
  return Place(new QLabel(QString::fromUtf8(Caption), Parent), Left, Top);
}

// Both spin edits sit on the same row and stay disabled until cbTransparentClick enables them.
QSpinBox* SpinEdit(QWidget* Parent, int Left) {
  auto* Edit = Place(new QSpinBox(Parent), Left, 32, 50, 22);
  // Any integer may be typed.
  Edit->setRange(std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max());
  Edit->setValue(0);
  Edit->setEnabled(false);
  return Edit;
}

}  // namespace

TfrmOptions::TfrmOptions(TForm1& Form1, QWidget* Parent)
    : QDialog(Parent, kDialogFlags), FForm1(Form1) {
  SetDialogFace(*this, "frmOptions", "Kerfa options", 270, 321);
  move(474, 185);

  GroupBox3 = Group("General options", this, 0, 57);
  Label4 = Label("Filter color:", GroupBox3, 8, 16);
  rbBlue =
      Place(new TRadioButton("rbBlue", "&Blue", GroupBox3), 68, 15, 45, 17);
  rbGreen =
      Place(new TRadioButton("rbGreen", "&Green", GroupBox3), 116, 15, 53, 17);
  rbRed = Place(new TRadioButton("rbRed", "&Red", GroupBox3), 168, 15, 45, 17);
  // This runs before the handlers are connected, so it sets no pending colour; FormCreate replaces
  // the check anyway.
  rbRed->setChecked(true);
  cbRegister =
      Place(new QCheckBox(
                QStringLiteral("&Register kerfa formats to file popup menu"),
                GroupBox3),
            8, 35, 225, 17);

  GroupBox1 = Group("GIF options", this, 60, 61);
  cbInterlaced = Place(new QCheckBox(QStringLiteral("Interlaced "), GroupBox1),
                       8, 16, 73, 17);
  cbTransparent = Place(
      new QCheckBox(QStringLiteral("Transparent "), GroupBox1), 8, 36, 81, 17);
  Label1 = Label("X:", GroupBox1, 96, 38);
  seX = SpinEdit(GroupBox1, 111);
  Label2 = Label("Y:", GroupBox1, 181, 38);
  seY = SpinEdit(GroupBox1, 196);

  GroupBox2 = Group("JPEG options", this, 124, 41);
  Label3 = Label("Quality:", GroupBox2, 8, 16);
  tbQuality = Place(new QSlider(Qt::Horizontal, GroupBox2), 48, 16, 189, 17);
  tbQuality->setRange(0, 100);
  tbQuality->setPageStep(5);
  tbQuality->setTickInterval(5);
  tbQuality->setTickPosition(QSlider::TicksBelow);
  tbQuality->setValue(0);
  Label5 = Label("0%", GroupBox2, 240, 16);

  GroupBox4 = Group("Drag and drop options", this, 168, 125);
  Label6 = Label("Drop file type:", GroupBox4, 8, 20);
  rbBMP = Place(new TRadioButton("rbBMP", DropExtension(dtBmp), GroupBox4), 84, 20, 60, 17);
  rbGIF = Place(new TRadioButton("rbGIF", DropExtension(dtGif), GroupBox4), 84, 36, 60, 17);
  rbJPG = Place(new TRadioButton("rbJPG", DropExtension(dtJpg), GroupBox4), 84, 52, 60, 17);
  rbPCX = Place(new TRadioButton("rbPCX", DropExtension(dtPcx), GroupBox4), 84, 68, 60, 17);
  rbTIF = Place(new TRadioButton("rbTIF", DropExtension(dtTif), GroupBox4), 84, 84, 60, 17);
  rbTGA = Place(new TRadioButton("rbTGA", DropExtension(dtTga), GroupBox4), 84, 100, 60, 17);
  // Beyond the six classic types, in a second column that leaves them where
  // they are.
  rbPNG = Place(new TRadioButton("rbPNG", DropExtension(dtPng), GroupBox4), 150, 20, 60, 17);
  rbBMP->setChecked(true);

  BitBtn1 = Place(new QPushButton(QStringLiteral("OK"), this), 52, 296, 75, 24);
  BitBtn1->setDefault(true);
  BitBtn2 =
      Place(new QPushButton(QStringLiteral("Cancel"), this), 144, 296, 75, 24);
  cbSkin = Place(new QComboBox(this), 4, 297, 46, 22);
  cbSkin->setObjectName(QStringLiteral("cbSkin"));
  cbSkin->addItems({QStringLiteral("Light"), QStringLiteral("Dark"),
                    QStringLiteral("Auto")});
  cbSkin->setToolTip(QStringLiteral(
      "Skin of the main window: light, dark, or as the desktop (auto)"));
  cbSkin->setAccessibleName(QStringLiteral("Skin"));

  // Checking a button, also from the program, runs its handler.
  const auto OnCheck = [this](QRadioButton* Button, auto Handler) {
    // toggled fires on uncheck too; only a check runs the handler, so the unchecks that
    // ChooseColour makes do not run it again.
    connect(Button, &QRadioButton::toggled, this, [this, Handler](bool On) {
      if (On) (this->*Handler)();
    });
  };
  OnCheck(rbBlue, &TfrmOptions::rbBlueClick);
  OnCheck(rbGreen, &TfrmOptions::rbGreenClick);
  OnCheck(rbRed, &TfrmOptions::rbRedClick);
  for (QRadioButton* Button : DropTypeButtons())
    connect(Button, &QRadioButton::toggled, this, [this, Button](bool On) {
      if (On) rbBMPClick(Button);
    });
  connect(cbTransparent, &QCheckBox::toggled, this,
          [this] { cbTransparentClick(); });
  connect(tbQuality, &QSlider::valueChanged, this,
          [this] { tbQualityChange(); });
  // The values are written before accept(), so the main window sees them as soon as the dialog
  // closes.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate();
}

void TfrmOptions::FormCreate() {
  uint8_t Filter;
  int32_t Quality, TransX, TransY;
  bool Interlaced, Transparent;
  TKerfaBox& Box = *FForm1.KerfaBox1();
  Box.GetOptions(Filter, Quality, Interlaced, Transparent, TransX, TransY);
  rbBlue->setChecked(false);
  rbGreen->setChecked(false);
  rbRed->setChecked(false);
  // Any other colour checks none.
  if (Filter == 0) rbBlue->setChecked(true);
  if (Filter == 1) rbGreen->setChecked(true);
  if (Filter == 2) rbRed->setChecked(true);
  cbInterlaced->setChecked(Interlaced);
  cbTransparent->setChecked(Transparent);
  seX->setValue(TransX);
  seY->setValue(TransY);
  // valueChanged fires only when the value differs, so the explicit call below still sets the
  // label when both values are equal, for example a stored quality of 0.
  tbQuality->setValue(Quality);
  tbQualityChange();
  cbRegister->setChecked(FForm1.RegisterToPopup());
  cbSkin->setCurrentIndex(int(FForm1.Skin()));
  for (QRadioButton* Button : DropTypeButtons())
    if (Box.DropExt == Button->text().toStdString()) {
      Button->setChecked(true);
      rbBMPClick(Button);
      break;
    }
}

void TfrmOptions::rbBlueClick() { ChooseColour(0); }
void TfrmOptions::rbGreenClick() { ChooseColour(1); }
void TfrmOptions::rbRedClick() { ChooseColour(2); }

void TfrmOptions::ChooseColour(uint8_t Colour) {
  QRadioButton* const Buttons[] = {rbBlue, rbGreen, rbRed};
  // The array index is the filter byte itself (0 blue, 1 green, 2 red). A button that is being
  // unchecked changes nothing.
  if (!Buttons[Colour]->isChecked()) return;
  for (uint8_t Other = 0; Other < 3; ++Other)
    if (Other != Colour) Buttons[Other]->setChecked(false);
  // This is kept only in the dialog until BitBtn1Click passes it to the workspace.
  PendingFilterColor = Colour;
}

void TfrmOptions::cbTransparentClick() {
  seX->setEnabled(cbTransparent->isChecked());
  seY->setEnabled(cbTransparent->isChecked());
}

void TfrmOptions::tbQualityChange() {
  // A slider value of 75, for example, reads "75%". adjustSize resizes the label to fit the new
  // text.
  Label5->setText(QString::number(tbQuality->value()) + QStringLiteral("%"));
  Label5->adjustSize();
}

void TfrmOptions::rbBMPClick(QRadioButton* Sender) {
  for (QRadioButton* Button : DropTypeButtons())
    if (Button->objectName() != Sender->objectName()) Button->setChecked(false);
  PendingDropExt = Sender->text().toStdString();
}

void TfrmOptions::BitBtn1Click() {
  FForm1.KerfaBox1()->SetOptions(
      PendingFilterColor, tbQuality->value(), cbInterlaced->isChecked(),
      cbTransparent->isChecked(), seX->value(), seY->value());
  FForm1.KerfaBox1()->DropExt = PendingDropExt;
  FForm1.SetRegisterToPopup(cbRegister->isChecked());
  // SetSkin returns at once when the choice has not changed, so the skins are redrawn only on a
  // real change.
  FForm1.SetSkin(TSkinChoice(cbSkin->currentIndex()));
}

}  // namespace kerfa
