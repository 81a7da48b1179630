/*
 * Builds the help text line by line and shows it in a frameless, read-only memo far taller than
 * the window. A timer moves the memo up one pixel per tick, so the text scrolls. The constructor
 * fills and places the memo, starts the timer, and centres the window last, once its fixed size is
 * set.
 */
#include "KerfaHelp.h"

#include <QPlainTextEdit>

#include "platform/qt/QtTextRenderer.h"

namespace kerfa {

namespace {

// The dashed rule between the titles, 45 characters long.
const std::string kRule(45, '-');

}  // namespace

std::vector<std::string> TfrmHelp::HelpLines() {
  const std::string Button(10, ' ');
  const std::string Gesture(8, ' ');
  // Four empty lines come first, then the titles, each between rules.
  std::vector<std::string> Lines{
      "",    "",           "",    "",         kRule, "Kerfa, the image slicer",
      kRule, "Kerfa help", kRule, "Buttons -"};
  for (const char* Text :
       {"Cut (LM) - cut no selectet box", "Cut (RM) - cut selectet box",
        "Clear grid - clear all grids",
        "Clear selected - clear all selected box", "Option - view options",
        "Help - view this help"})
    Lines.push_back(Button + Text);
  // Three texts for each of the ten banks, grouped by text, give thirty lines. For example, the
  // button indent followed by "0 (LM) - save current grid to bank 0".
  for (const char* Text :
       {" (LM) - save current grid to bank ", " (LMS) - view grid from bank ",
        " (RMS) - clear grid from bank "})
    for (char Bank = '0'; Bank <= '9'; ++Bank)
      Lines.push_back(Button + Bank + Text + Bank);
  Lines.push_back(Button + "Clear - clear all grid from bank");
  Lines.push_back(Button + "Lock - lock all grid for select");
  Lines.push_back("Mouse - no lock");
  for (const char* Text :
       {"mouse left  - horizontal line", "mouse right - vertical line",
        "mouse middle - move picture in kerfa", "ctrl + mouse - part line",
        "alt + mouse - delete line",
        "shift + mouse left - move picture in kerfa"})
    Lines.push_back(Gesture + Text);
  Lines.push_back("Mouse - lock");
  for (const char* Text :
       {"mouse left - select box", "mouse right - popup menu",
        "mouse middle - move picture in kerfa",
        "ctrl + mouse left - drag and drop",
        "shift + mouse left - move picture in kerfa"})
    Lines.push_back(Gesture + Text);
  return Lines;
}

TfrmHelp::TfrmHelp(QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Help"));
  setFont(QtFont(TFont{"MS Sans Serif", -11}));
  setFixedSize(381, 293);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(QtFont(TFont{"Courier New", -11}));
  QPalette Colors = Memo1->palette();
  // The memo's background takes the dialog's button colour, so the text area blends with the
  // window.
  Colors.setColor(QPalette::Base, palette().color(QPalette::Button));
  Memo1->setPalette(Colors);
  QStringList Lines;
  for (const std::string& Line : HelpLines())
    Lines << QString::fromStdString(Line);
  Memo1->setPlainText(Lines.join(QLatin1Char('\n')));
  // The memo starts at kMemoStart, one pixel above the window's top, and is 1146 pixels tall in a
  // 293-pixel window.
  Memo1->setGeometry(0, kMemoStart, 381, kMemoHeight);

  Timer1.SetInterval(50);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer1.SetEnabled(true);
  // Called after setFixedSize, so width and height are already final.
  FormCreate();
}

void TfrmHelp::FormCreate() {
  // The outer size of the window, as for every form.
  const TPoint Screen = Services().ScreenSize();
  const int32_t OuterWidth = width() + TForm::kFrameWidth;
  const int32_t OuterHeight = height() + TForm::kFrameHeight;
  // Each of the two values is halved on its own, with integer division.
  move(Screen.X / 2 - OuterWidth / 2, Screen.Y / 2 - OuterHeight / 2);
}

void TfrmHelp::Timer1Timer() {
  int32_t Top = Memo1->y() - 1;
  // The wrap test is an exact match, so the top must only ever move by this one-pixel step. From
  // -1 the memo reaches -949 after 948 ticks, and the next tick puts it at 300. A full round from
  // 300 then takes 1250 ticks, which is 62.5 seconds at 50 ms.
  if (Top == kMemoWrap) Top = kMemoReturn;
  Memo1->move(0, Top);
}

}  // namespace kerfa
