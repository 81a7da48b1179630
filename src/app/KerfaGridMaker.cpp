/*
 * A dialog that turns its controls' values into a grid recipe and runs the grid maker on the
 * workspace's picture at every change. It previews the resulting lines and shows a count of boxes.
 * ShowModal sets the picture before the first ValuesChange and clears it once the dialog closes,
 * so changes outside that span only update which controls are enabled. The grid made last is kept
 * in FMade and reaches the workspace only when OK is pressed.
 */
#include "KerfaGridMaker.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>

#include "app/DialogFace.h"

namespace kerfa {

namespace {

// A control placed as Place does, named for tests and accessibility.
template <typename T>
T* Place(T* Control, const char* Name, int Left, int Top, int Width = -1,
         int Height = -1) {
  // The name is set before placing. The call goes to the placing template in kerfa, not back into
  // this overload.
  Control->setObjectName(QString::fromUtf8(Name));
  return kerfa::Place(Control, Left, Top, Width, Height);
}

QLabel* Label(const char* Name, const char* Caption, QWidget* Parent, int Left,
              int Top) {
  // A label has no width or height given, so it is sized to its caption.
  return Place(new QLabel(QString::fromUtf8(Caption), Parent), Name, Left, Top);
}

QSpinBox* SpinEdit(const char* Name, QWidget* Parent, int Left, int Top,
                   int Minimum, int Maximum, int Value) {
  // Every spin box is 50 by 22. Minimum and Maximum bound what the user can enter.
  auto* Edit = Place(new QSpinBox(Parent), Name, Left, Top, 50, 22);
  Edit->setRange(Minimum, Maximum);
  Edit->setValue(Value);
  return Edit;
}

QRadioButton* Radio(const char* Name, const char* Caption, QWidget* Parent,
                    int Top) {
  // Every radio button sits at the group's left edge of 8 with one size, so only Top differs.
  return Place(new QRadioButton(QString::fromUtf8(Caption), Parent), Name, 8,
               Top, 100, 17);
}

// The maker's reason with a capital, as a sentence of its own.
QString Sentence(const std::string& Reason) {
  QString Text = QString::fromStdString(Reason);
  // Only the first character is raised: "no gutters found" becomes "No gutters found.", and an
  // empty reason becomes just ".".
  if (!Text.isEmpty()) Text[0] = Text[0].toUpper();
  return Text + QStringLiteral(".");
}

// The largest count of tiles across or down: more would need more lines
// than a grid holds.
constexpr int kMaxTiles = TGrid::kMaxLines;

}  // namespace

TfrmGridMaker::TfrmGridMaker(TForm1& Form1, QWidget* Parent)
    : QDialog(Parent, kDialogFlags), FForm1(Form1) {
  SetDialogFace(*this, "frmGridMaker", "Kerfa grid maker", 270, 265);

  GroupBox1 = Place(new QGroupBox(QStringLiteral("Grid"), this), "GroupBox1", 0,
                    0, 269, 121);
  rbSplit = Radio("rbSplit", "&Columns x rows", GroupBox1, 18);
  seColumns = SpinEdit("seColumns", GroupBox1, 112, 16, 1, kMaxTiles, 2);
  Label1 = Label("Label1", "x", GroupBox1, 166, 20);
  seRows = SpinEdit("seRows", GroupBox1, 178, 16, 1, kMaxTiles, 2);
  rbTile = Radio("rbTile", "C&ell size", GroupBox1, 44);
  seCellWidth = SpinEdit("seCellWidth", GroupBox1, 112, 42, 1, kMaxSpacing, 32);
  Label2 = Label("Label2", "x", GroupBox1, 166, 46);
  seCellHeight =
      SpinEdit("seCellHeight", GroupBox1, 178, 42, 1, kMaxSpacing, 32);
  rbAuto = Radio("rbAuto", "&Found gutters", GroupBox1, 70);
  Label3 = Label("Label3", "Tolerance:", GroupBox1, 24, 94);
  seTolerance =
      SpinEdit("seTolerance", GroupBox1, 112, 90, 0, kMaxTolerance, 0);
  Label4 = Label("Label4", "Depth:", GroupBox1, 166, 94);
  seDepth = SpinEdit("seDepth", GroupBox1, 200, 90, 1, kMaxDepth, 1);
  // Checked before the signals below are connected, so it triggers no ValuesChange. The enabled
  // states are first set when ShowModal calls it.
  rbSplit->setChecked(true);

  GroupBox2 = Place(new QGroupBox(QStringLiteral("Spacing"), this), "GroupBox2",
                    0, 124, 269, 75);
  Label5 = Label("Label5", "Offset:", GroupBox2, 8, 22);
  Label6 = Label("Label6", "X:", GroupBox2, 96, 22);
  seOffsetX = SpinEdit("seOffsetX", GroupBox2, 111, 18, 0, kMaxSpacing, 0);
  Label7 = Label("Label7", "Y:", GroupBox2, 181, 22);
  seOffsetY = SpinEdit("seOffsetY", GroupBox2, 196, 18, 0, kMaxSpacing, 0);
  Label8 = Label("Label8", "Gutter:", GroupBox2, 8, 48);
  Label9 = Label("Label9", "X:", GroupBox2, 96, 48);
  seGutterX = SpinEdit("seGutterX", GroupBox2, 111, 44, 0, kMaxSpacing, 0);
  Label10 = Label("Label10", "Y:", GroupBox2, 181, 48);
  seGutterY = SpinEdit("seGutterY", GroupBox2, 196, 44, 0, kMaxSpacing, 0);

  lbResult = Place(new QLabel(this), "lbResult", 4, 202, 262, 30);
  lbResult->setWordWrap(true);
  lbResult->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  BitBtn1 = Place(new QPushButton(QStringLiteral("OK"), this), "BitBtn1", 52,
                  238, 75, 24);
  BitBtn1->setDefault(true);
  BitBtn2 = Place(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn2",
                  144, 238, 75, 24);

  // toggled fires both for the button turning off and for the one turning on. Reacting only to On
  // makes one switch remake the grid once.
  for (QRadioButton* Button : {rbSplit, rbTile, rbAuto})
    connect(Button, &QRadioButton::toggled, this, [this](bool On) {
      if (On) ValuesChange();
    });
  // Each step of any spin box remakes the whole grid and its preview.
  for (QSpinBox* Edit :
       {seColumns, seRows, seCellWidth, seCellHeight, seTolerance, seDepth,
        seOffsetX, seOffsetY, seGutterX, seGutterY})
    connect(Edit, &QSpinBox::valueChanged, this, [this] { ValuesChange(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // BitBtn1Click must run before accept, because ShowModal drops FMade as soon as exec returns.
    BitBtn1Click();
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TGridRecipe TfrmGridMaker::Recipe() const {
  TGridRecipe R;
  // When neither rbTile nor rbAuto is checked, the method is split.
  R.Method = rbTile->isChecked()   ? TGridMethod::gmTile
             : rbAuto->isChecked() ? TGridMethod::gmAuto
                                   : TGridMethod::gmSplit;
  const bool Tile = R.Method == TGridMethod::gmTile;
  // Across and Down are the columns and rows, except in tile mode, where they are the cell width
  // and height. Auto mode takes the columns and rows values too.
  R.Across = Tile ? seCellWidth->value() : seColumns->value();
  R.Down = Tile ? seCellHeight->value() : seRows->value();
  R.Spacing = {seOffsetX->value(), seOffsetY->value(), seGutterX->value(),
               seGutterY->value()};
  R.Tolerance = seTolerance->value();
  R.Depth = seDepth->value();
  return R;
}

void TfrmGridMaker::ShowModal() {
  TKerfaBox& Box = *FForm1.KerfaBox1();
  const Bitmap& Source = Box.SourceBitmap();
  // A 24-bit source is used in place, so it must stay unchanged while the dialog runs. Any other
  // format is copied and converted.
  if (Source.Format() == PixelFormat::pf24bit) {
    FPicture = &Source;
  } else {
    FPicture24 = Source;
    FPicture24.SetPixelFormat(PixelFormat::pf24bit);
    FPicture = &FPicture24;
  }
  ValuesChange();
  // Beside the main window, so that the preview shows whole.
  if (QWidget* Main = parentWidget()) {
    const QRect Frame = Main->window()->frameGeometry();
    // Clamping keeps the whole dialog on the screen. With available room 0..1919 wide, a main
    // frame ending at x 1800 and a dialog width of 270, x becomes max(0, min(1801, 1650)) = 1650.
    QPoint At(Frame.right() + 1, Frame.top());
    if (const QScreen* Screen = Main->screen()) {
      const QRect Room = Screen->availableGeometry();
      At.setX(
          std::max(Room.left(), std::min(At.x(), Room.right() + 1 - width())));
      At.setY(
          std::max(Room.top(), std::min(At.y(), Room.bottom() + 1 - height())));
    }
    move(At);
  }
  exec();
  // Whether the dialog closed by OK or Cancel, the preview ends and the made grid and the picture
  // are dropped. The control values stay for the next time.
  Box.EndPreview();
  FMade.reset();
  FPicture = nullptr;
  FPicture24 = Bitmap();
}

void TfrmGridMaker::ValuesChange() {
  const TGridRecipe R = Recipe();
  // Only the inputs of the chosen method stay enabled, and the spacing group is disabled for found
  // gutters.
  for (QSpinBox* Edit : {seColumns, seRows})
    Edit->setEnabled(R.Method == TGridMethod::gmSplit);
  for (QSpinBox* Edit : {seCellWidth, seCellHeight})
    Edit->setEnabled(R.Method == TGridMethod::gmTile);
  for (QSpinBox* Edit : {seTolerance, seDepth})
    Edit->setEnabled(R.Method == TGridMethod::gmAuto);
  GroupBox2->setEnabled(R.Method != TGridMethod::gmAuto);
  // Values typed before the dialog is shown wait for it.
  if (!FPicture) return;

  TKerfaBox& Box = *FForm1.KerfaBox1();
  auto Made = std::make_unique<TGrid>();
  // The new grid gets the picture's size before MakeGrid fills it.
  Made->SetImageSize(FPicture->Width(), FPicture->Height());
  TGutters Gutters;
  try {
    MakeGrid(*Made, R, *FPicture, Gutters);
  } catch (const EGridMaker& E) {
    FMade.reset();
    // A failed recipe leaves nothing for OK, shows the reason, and empties the preview.
    lbResult->setText(Sentence(E.what()));
    BitBtn1->setEnabled(false);
    Box.ShowPreview({});
    return;
  }
  // The preview lines are copied as MakeGrid left them, before BuildBoxes. The copy takes
  // LineCount lines lying next to each other from Line(0).
  std::vector<TGridLine> Lines(&Made->Line(0),
                               &Made->Line(0) + Made->LineCount());
  Made->BuildBoxes();
  int32_t InGutters = 0;
  // Holds gives a bool per box, added as 0 or 1, so InGutters counts the boxes lying in found
  // gutters.
  for (int32_t I = 0; I < Made->BoxCount(); ++I)
    InGutters += Gutters.Holds(Made->Box(I));
  const int32_t Boxes = Made->BoxCount();
  // For 24 boxes with 4 in gutters this reads "24 boxes: 20 tiles and 4 in gutters."; with none in
  // gutters it reads "24 boxes.", and zero boxes gives "0 boxes.".
  lbResult->setText(
      Boxes == 1       ? QStringLiteral("1 box.")
      : InGutters == 0 ? QStringLiteral("%1 boxes.").arg(Boxes)
                       : QStringLiteral("%1 boxes: %2 tiles and %3 in gutters.")
                             .arg(Boxes)
                             .arg(Boxes - InGutters)
                             .arg(InGutters));
  FMade = std::move(Made);
  BitBtn1->setEnabled(true);
  Box.ShowPreview(std::move(Lines));
}

void TfrmGridMaker::BitBtn1Click() {
  // Does nothing when the last values failed to make a grid.
  if (FMade) FForm1.KerfaBox1()->ReplaceGrid(*FMade);
}

}  // namespace kerfa
