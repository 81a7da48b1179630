// A seeded, replayable run of random input against the real window: pointer
// moves, clicks, double clicks and drags with and without modifiers on every
// control and beside them, keys (also into the name editor), window resizes
// and dropped files, each delivered through Qt's window-system event path
// (the one a platform plugin feeds). Dialogs are answered from the same seed
// into a temporary folder; the options and help dialogs are the real ones,
// clicked at random and closed by a timer while they are open.
//
//   kerfa_random_input [--seed S] [--events N] [--verbose] [--keep]
//
// The run fails (status 1) when the window stops answering for 10 s, or
// when its resident memory grows past twice what it was after the first
// 1,000 events; a sanitizers build stops at its first report. The same seed
// gives the same sequence of events (--verbose prints each one); the timers
// of the program run on the real clock, so its state can drift a little from
// one replay to the next.
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/KerfaWindow.h"
#include "codecs/ImageHolder.h"
#include "codecs/Targa.h"
#include "common/ByteStream.h"

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace kerfa {
namespace {

namespace fs = std::filesystem;

struct TRunOptions {
  uint32_t Seed = 1;
  int64_t Events = 2000;
  bool Verbose = false;
  bool Keep = false;
};

bool GVerbose = false;

void Say(const std::string& Text) {
  std::fprintf(stdout, "%s\n", Text.c_str());
  std::fflush(stdout);
}

void Trace(const std::string& Text) {
  if (GVerbose) Say(Text);
}

// Draws from one seeded stream; the arithmetic is our own, so that a seed
// means the same sequence with every standard library.
class TDice {
 public:
  explicit TDice(uint32_t Seed) : FEngine(Seed) {}
  // A number from Low to High, both included.
  int Range(int Low, int High) {
    return Low + int(FEngine() % uint32_t(High - Low + 1));
  }
  bool Chance(int Percent) { return Range(0, 99) < Percent; }
  template <class T>
  const T& Among(const std::vector<T>& Items) {
    return Items[size_t(Range(0, int(Items.size()) - 1))];
  }

 private:
  std::mt19937 FEngine;
};

// The time stamps of the presses and releases sent, in milliseconds: the
// user's own clock, so that two presses make a double click or not the same
// way in every replay.
int GClock = 10'000;

std::string PointText(QPoint P) {
  return "(" + std::to_string(P.x()) + "," + std::to_string(P.y()) + ")";
}

// ---------------------------------------------------------------------------
// The watchdog: the main thread beats while its event loop turns (a timer)
// and as the run goes from event to event; when no beat came for the hang
// time, the run is reported with the event it was in and ended.

std::atomic<int64_t> GLastBeat{0};
std::atomic<bool> GWatching{true};
std::mutex GDoingLock;
std::string GDoing = "starting";
pthread_t GMainThread;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Beat() { GLastBeat = NowMs(); }

void SetDoing(const std::string& Text) {
  std::lock_guard<std::mutex> Lock(GDoingLock);
  GDoing = Text;
}

void PrintMainStack(int) {
  const char Head[] = "stack of the window's thread:\n";
  (void)!write(2, Head, sizeof Head - 1);
  if (__sanitizer_print_stack_trace) {
    __sanitizer_print_stack_trace();
  } else {
    void* Frames[64];
    backtrace_symbols_fd(Frames, backtrace(Frames, 64), 2);
  }
  _exit(1);
}

void StartWatchdog(int HangSeconds) {
  GMainThread = pthread_self();
  // The first backtrace() loads its unwinder; not inside a signal handler.
  void* Frames[4];
  backtrace(Frames, 4);
  std::signal(SIGUSR1, PrintMainStack);
  Beat();
  std::thread([HangSeconds] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (!GWatching) return;
      if (NowMs() - GLastBeat < HangSeconds * 1000) continue;
      {
        std::lock_guard<std::mutex> Lock(GDoingLock);
        std::fprintf(stderr,
                     "FAIL: hang: the window has not answered for %d s, "
                     "during %s\n",
                     HangSeconds, GDoing.c_str());
      }
      pthread_kill(GMainThread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::seconds(5));
      _exit(1);
    }
  }).detach();
}

// The resident memory, once the allocator has given back to the system what
// is free: what the program holds, not the highest it ever reached (a
// picture shown at 500 % for a moment would count for the rest of the run).
int64_t ResidentBytes() {
  if (__sanitizer_purge_allocator)
    __sanitizer_purge_allocator();
  else
    malloc_trim(0);
  long Size = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Size, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return int64_t(Resident) * sysconf(_SC_PAGESIZE);
}

std::string Megabytes(int64_t Bytes) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f MB", double(Bytes) / 1e6);
  return Text;
}

// ---------------------------------------------------------------------------
// The temporary folder the run works in, with the pictures it opens.

struct TWorkFolder {
  fs::path Root;
  fs::path Pictures() const { return Root / "pictures"; }
  fs::path Cuts() const { return Root / "cuts"; }
  fs::path Grids() const { return Root / "grids"; }
  fs::path Drop() const { return Root / "drop"; }
  fs::path Temp() const { return Root / "tmp"; }
  fs::path Config() const { return Root / "config"; }
  std::vector<std::string> PictureFiles;
  std::vector<std::string> BrokenFiles;

  void Create() {
    char Template[] = "/tmp/kerfa-random-XXXXXX";
    const char* Dir = mkdtemp(Template);
    if (!Dir) throw std::runtime_error("cannot create a temporary folder");
    Root = Dir;
    for (const fs::path& P :
         {Pictures(), Cuts(), Grids(), Drop(), Temp(), Config()})
      fs::create_directories(P);
  }

  // Pictures of several formats and shapes: one larger than the workspace
  // (scroll bars), long thin ones, a two-colour one, a tiny one; a few
  // broken files.
  void MakePictures() {
    struct TPicture {
      const char* Name;
      int32_t Width, Height;
      bool TwoColours;
    };
    const TPicture Made[] = {
        {"photo.bmp", 640, 480, false}, {"small.png", 48, 36, false},
        {"wide.gif", 900, 60, false},   {"tall.jpg", 80, 700, false},
        {"mid.tga", 200, 150, false},   {"mid.pcx", 150, 200, false},
        {"bilevel.bmp", 120, 90, true}, {"tiny.webp", 3, 2, false}};
    for (const TPicture& P : Made) {
      TImageHolder Holder;
      Bitmap& B = Holder.GetBitmap();
      B = Bitmap(P.Width, P.Height);
      for (int32_t Y = 0; Y < P.Height; ++Y)
        for (int32_t X = 0; X < P.Width; ++X)
          B.SetPixel(X, Y,
                     P.TwoColours
                         ? ((X / 8 + Y / 8) % 2 ? clWhite : clBlack)
                         : RGB(X * 3 % 256, Y * 5 % 256, (X ^ Y) % 256));
      const std::string File = (Pictures() / P.Name).string();
      if (fs::path(File).extension() == ".tga")
        WriteFileBytes(File, EncodeTga(B));
      else
        Holder.SaveImageFile(File);
      PictureFiles.push_back(File);
    }
    const std::vector<uint8_t> Png = ReadFileBytes(PictureFiles[1]);
    const std::string Cut = (Pictures() / "cut-short.png").string();
    WriteFileBytes(Cut, std::span(Png.data(), Png.size() / 3));
    const std::string Noise = (Grids() / "noise.grd").string();
    std::vector<uint8_t> Bytes(300);
    for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = uint8_t(I * 37 + 11);
    WriteFileBytes(Noise, Bytes);
    BrokenFiles = {Cut, Noise, (Pictures() / "gone.bmp").string()};
  }

  // Every file under the folder, by name.
  std::vector<std::string> Files(const fs::path& Folder) const {
    std::vector<std::string> Result;
    std::error_code Error;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder, Error))
      if (Entry.is_regular_file()) Result.push_back(Entry.path().string());
    std::sort(Result.begin(), Result.end());
    return Result;
  }
};

// ---------------------------------------------------------------------------
// The services of the program, but for what would wait for a person or
// reach outside the temporary folder: message boxes are counted, file
// dialogs, popup menus and the drag loop are answered from the seed.

class TRandomServices : public TQtServices {
 public:
  TRandomServices(TWorkFolder& Work, uint32_t Seed)
      : FWork(Work), FDice(Seed) {}

  std::map<std::string, int> Messages;
  int MessageCount = 0;
  int OpenDialogs = 0, SaveDialogs = 0, Confirmed = 0;
  int Menus = 0, Drags = 0, Drops = 0;

  void ShowMessage(const std::string& Text) override { Shown("message", Text); }
  void ShowException(const std::string& Message) override {
    Shown("error", Message);
  }

  TFileDialogAnswer OpenDialog(const TFileDialogRequest& Request) override {
    CancelModes();
    ++OpenDialogs;
    const bool Grid = IsGridRequest(Request);
    TFileDialogAnswer Answer;
    if (!FDice.Chance(85)) return Answered("open", Answer);
    const int Kind = FDice.Range(0, 99);
    std::vector<std::string> Written =
        FWork.Files(Grid ? FWork.Grids() : FWork.Cuts());
    if (Kind < 10)
      Answer.FileName = FDice.Among(FWork.BrokenFiles);
    else if (Kind < 35 && !Written.empty())
      Answer.FileName = FDice.Among(Written);
    else if (Grid && Kind < 80 && !Written.empty())
      Answer.FileName = FDice.Among(Written);
    else
      Answer.FileName = FDice.Among(FWork.PictureFiles);
    return Answered("open", Confirm(Answer));
  }

  TFileDialogAnswer SaveDialog(const TFileDialogRequest& Request) override {
    CancelModes();
    ++SaveDialogs;
    TFileDialogAnswer Answer;
    if (!FDice.Chance(85)) return Answered("save", Answer);
    // Few names, so that files are overwritten rather than pile up.
    if (IsGridRequest(Request)) {
      static const std::vector<std::string> Ends{".grd", "", ".GRD", ".txt"};
      Answer.FileName =
          (FWork.Grids() /
           ("grid" + std::to_string(FDice.Range(0, 4)) + FDice.Among(Ends)))
              .string();
      Answer.FilterIndex = FDice.Range(1, 2);
    } else {
      static const std::vector<std::string> Ends{
          ".bmp",  ".gif", ".jpg",  ".pcx", ".tga", ".png",
          ".webp", ".tif", ".jpeg", ".txt", ""};
      Answer.FileName =
          (FWork.Cuts() /
           ("cut" + std::to_string(FDice.Range(0, 5)) + FDice.Among(Ends)))
              .string();
      Answer.FilterIndex = FDice.Range(1, 9);
    }
    return Answered("save", Confirm(Answer));
  }

  int32_t PopupMenu(const std::vector<TMenuEntry>& Items, TPoint) override {
    CancelModes();
    ++Menus;
    std::vector<int32_t> Choosable;
    for (size_t I = 0; I < Items.size(); ++I)
      if (Items[I].Visible && Items[I].Enabled && Items[I].Caption != "-")
        Choosable.push_back(int32_t(I));
    const int32_t Chosen =
        Choosable.empty() || FDice.Chance(25) ? -1 : FDice.Among(Choosable);
    Trace("  popup menu -> " +
          (Chosen < 0 ? std::string("none") : Items[size_t(Chosen)].Caption));
    return Chosen;
  }

  // A few turns of the drag loop with random keys and targets, then a drop
  // (the file manager moves the files into the drop folder) or not.
  HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                     uint32_t OkEffects, uint32_t* Effect) override {
    CancelModes();
    ++Drags;
    *Effect = DROPEFFECT_NONE;
    std::vector<std::string> Files;
    const HRESULT Got = DraggedFiles(*DataObject, Files);
    if (!Succeeded(Got)) return Got;
    static const std::vector<uint32_t> Targets{
        DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE,
        DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_LINK};
    const int Turns = FDice.Range(1, 6);
    for (int Turn = 0; Turn < Turns; ++Turn) {
      const uint32_t Target = FDice.Among(Targets) & OkEffects;
      DropSource->GiveFeedback(Target);
      const bool Last = Turn == Turns - 1;
      uint32_t Keys = FDice.Chance(70) ? MK_CONTROL : 0;
      if (!Last || FDice.Chance(20)) Keys |= MK_LBUTTON;
      if (FDice.Chance(5)) Keys |= MK_RBUTTON;
      const bool Escape = FDice.Chance(6);
      const HRESULT Answer = DropSource->QueryContinueDrag(Escape, Keys);
      if (Answer == S_OK) continue;
      if (Answer != DRAGDROP_S_DROP || Target == DROPEFFECT_NONE) break;
      for (const std::string& File : Files) {
        std::error_code Error;
        fs::rename(File, FWork.Drop() / fs::path(File).filename(), Error);
      }
      ++Drops;
      *Effect = Target;
      Trace("  drag loop -> dropped " + std::to_string(Files.size()) +
            " file(s)");
      return DRAGDROP_S_DROP;
    }
    Trace("  drag loop -> cancelled");
    return DRAGDROP_S_CANCEL;
  }

 private:
  static bool IsGridRequest(const TFileDialogRequest& Request) {
    return Request.Filter.find("*.grd") != std::string::npos;
  }

  // As a confirmed file dialog does, its folder becomes the current one.
  TFileDialogAnswer Confirm(TFileDialogAnswer Answer) {
    Answer.Confirmed = true;
    ++Confirmed;
    QDir::setCurrent(
        QString::fromStdString(fs::path(Answer.FileName).parent_path()));
    return Answer;
  }

  TFileDialogAnswer Answered(const char* Kind, TFileDialogAnswer Answer) {
    Trace(std::string("  ") + Kind + " dialog -> " +
          (Answer.Confirmed
               ? fs::relative(Answer.FileName, FWork.Root).string() +
                     " [filter " + std::to_string(Answer.FilterIndex) + "]"
               : std::string("cancelled")));
    return Answer;
  }

  void Shown(const char* Kind, const std::string& Text) {
    CancelModes();
    ++MessageCount;
    ++Messages[Text.substr(0, 120)];
    Trace(std::string("  ") + Kind + ": " + Text);
  }

  TWorkFolder& FWork;
  TDice FDice;
};

// ---------------------------------------------------------------------------
// The modal dialogs (options, help) run their own event loop inside the
// click that opened them. While one is open, a timer clicks its controls,
// drags its slider and types into it, one action a tick, and closes it after
// a number of actions drawn when it opened.

class TDialogDriver {
 public:
  explicit TDialogDriver(uint32_t Seed) : FDice(Seed) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    FTimer.start(10);
  }
  int Actions = 0;
  int Sessions = 0;
  // A dialog opened by the next event is a new one, even if it is the same
  // object as the last.
  void Forget() { FCurrent = nullptr; }

 private:
  void Tick() {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || !Modal->isVisible() || !Modal->windowHandle() ||
        !Modal->windowHandle()->isExposed()) {
      FCurrent = nullptr;
      return;
    }
    if (Modal != FCurrent) {
      FCurrent = Modal;
      FDone = 0;
      FLimit = FDice.Range(1, 16);
      ++Sessions;
      Trace("  dialog " + Modal->objectName().toStdString() + " open");
    }
    ++Actions;
    Beat();
    SetDoing("dialog " + Modal->objectName().toStdString() + " action " +
             std::to_string(FDone));
    QWindow* Window = Modal->windowHandle();
    if (++FDone > FLimit + 40) {
      // The random actions did not close it: the guard of the run.
      Trace("  dialog closed by the driver");
      if (auto* Dialog = qobject_cast<QDialog*>(Modal))
        Dialog->reject();
      else
        Modal->close();
      return;
    }
    if (FDone > FLimit) {
      static const std::vector<int> Keys{Qt::Key_Escape, Qt::Key_Return,
                                         Qt::Key_Enter};
      const int Key = FDice.Among(Keys);
      Trace("  dialog key " + QKeySequence(Key).toString().toStdString());
      qt_handleKeyEvent(Window, QEvent::KeyPress, Key, Qt::NoModifier);
      qt_handleKeyEvent(Window, QEvent::KeyRelease, Key, Qt::NoModifier);
      return;
    }
    // The controls by the part of each that shows in the dialog (the help
    // text reaches far below it).
    std::vector<std::pair<QWidget*, QRect>> Children;
    for (QWidget* Child : Modal->findChildren<QWidget*>()) {
      const QRect Shown = QRect(Child->mapTo(Modal, QPoint()), Child->size())
                              .intersected(Modal->rect());
      if (Child->isVisible() && !Shown.isEmpty())
        Children.emplace_back(Child, Shown);
    }
    if (Children.empty() || FDice.Chance(25)) {
      static const std::vector<int> Keys{
          Qt::Key_Tab,   Qt::Key_Space, Qt::Key_Left,   Qt::Key_Right,
          Qt::Key_Up,    Qt::Key_Down,  Qt::Key_PageUp, Qt::Key_End,
          Qt::Key_Minus, Qt::Key_5,     Qt::Key_9,      Qt::Key_Backspace};
      const int Key = FDice.Among(Keys);
      const QString Text = Key == Qt::Key_Minus   ? "-"
                           : Key == Qt::Key_5     ? "5"
                           : Key == Qt::Key_9     ? "9"
                           : Key == Qt::Key_Space ? " "
                                                  : QString();
      Trace("  dialog key " + QKeySequence(Key).toString().toStdString());
      qt_handleKeyEvent(Window, QEvent::KeyPress, Key, Qt::NoModifier, Text);
      qt_handleKeyEvent(Window, QEvent::KeyRelease, Key, Qt::NoModifier, Text);
      return;
    }
    const auto& [Child, Shown] = FDice.Among(Children);
    auto PointIn = [this](const QRect& R) {
      return QPoint(FDice.Range(R.left(), R.right()),
                    FDice.Range(R.top(), R.bottom()));
    };
    const QPoint At = PointIn(Shown);
    const QPoint To = FDice.Chance(30) ? PointIn(Shown) : At;
    Trace(std::string("  dialog click ") + Child->metaObject()->className() +
          " " + Child->objectName().toStdString() + " " + PointText(At) +
          (To != At ? " -> " + PointText(To) : ""));
    const QPointF From = Window->mapToGlobal(QPointF(At));
    qt_handleMouseEvent(Window, At, From, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier,
                        GClock += 1000);
    if (To != At)
      qt_handleMouseEvent(Window, To, Window->mapToGlobal(QPointF(To)),
                          Qt::LeftButton, Qt::NoButton, QEvent::MouseMove,
                          Qt::NoModifier, GClock += 20);
    // The click may have closed the dialog; its window then is gone.
    if (QApplication::activeModalWidget() == Modal)
      qt_handleMouseEvent(Window, To, Window->mapToGlobal(QPointF(To)),
                          Qt::NoButton, Qt::LeftButton,
                          QEvent::MouseButtonRelease, Qt::NoModifier,
                          GClock += 20);
  }

  TDice FDice;
  QTimer FTimer;
  QWidget* FCurrent = nullptr;
  int FDone = 0;
  int FLimit = 0;
};

// ---------------------------------------------------------------------------
// The user: one pointer, three mouse buttons, the modifier keys and the
// keyboard, driven through the window-system event path of the main window.
// Moves inside the window go through the platform's own pointer (the
// offscreen platform's cursor sends them), so that the program's cursor
// position is the pointer's; while a button is held, moves outside the
// window still reach it, as the window system's implicit grab delivers them.

class TUser {
 public:
  TUser(TKerfaWindow& Kerfa, TWorkFolder& Work, uint32_t Seed)
      : FKerfa(Kerfa), FWork(Work), FDice(Seed) {}

  // The number of the event under way, from 1.
  int64_t Number = 0;

  // One random event.
  void Act() {
    const int Kind = FDice.Range(0, 99);
    if (Kind < 28)
      Move();
    else if (Kind < 48)
      Click();
    else if (Kind < 66)
      Drag();
    else if (Kind < 71)
      DoubleClick();
    else if (Kind < 72)
      Hold();
    else if (Kind < 88)
      Key();
    else if (Kind < 92)
      Pause();
    else if (Kind < 94)
      Resize();
    else if (Kind < 95)
      DropFile();
    else
      Jiggle();
  }

  // Lets go of every button and modifier, as the run ends.
  void LetGo() {
    for (Qt::MouseButton B :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (FButtons & B) Release(B);
    SetModifiers(Qt::NoModifier);
  }

 private:
  QWindow* Window() { return FKerfa.Window().windowHandle(); }
  QWidget& Widget() { return FKerfa.Window(); }

  // A point of the window (client coordinates): in a control most of the
  // time (the workspace more often than the others), anywhere in the window
  // or outside it otherwise.
  QPoint Somewhere(std::string& Where, bool MayLeave = false) {
    const int Kind = FDice.Range(0, 99);
    if (Kind < 65) {
      std::vector<const TGraphicControl*> Controls;
      for (const TGraphicControl* C : FKerfa.Form1().Controls())
        if (C->Visible() && C->Width() > 0 && C->Height() > 0)
          Controls.push_back(C);
      // The workspace, and the lock button that changes what it does, more
      // often than the others.
      const TGraphicControl* Box = FKerfa.Form1().KerfaBox1();
      const int Which = FDice.Range(0, 99);
      const TGraphicControl* C =
          Which < 35 && Box->Visible() && Box->Width() > 0 ? Box
          : Which < 38 ? &FKerfa.Form1().dbLock
                       : FDice.Among(Controls);
      Where = C->Name;
      if (FKerfa.Edit1().isVisible() && FDice.Chance(20)) {
        const QRect R = FKerfa.Edit1().geometry();
        Where = "Edit1";
        return Inside({R.left() + FDice.Range(0, std::max(0, R.width() - 1)),
                       R.top() + FDice.Range(0, std::max(0, R.height() - 1))});
      }
      return Inside({C->Left() + FDice.Range(0, C->Width() - 1),
                     C->Top() + FDice.Range(0, C->Height() - 1)});
    }
    const int W = Widget().width(), H = Widget().height();
    if (Kind < 92 || !MayLeave) {
      Where = "window";
      return {FDice.Range(0, W - 1), FDice.Range(0, H - 1)};
    }
    Where = "outside";
    return {FDice.Range(-150, W + 150), FDice.Range(-150, H + 150)};
  }

  // A control may reach past the window's edge; the pointer cannot.
  QPoint Inside(QPoint P) {
    return {std::clamp(P.x(), 0, Widget().width() - 1),
            std::clamp(P.y(), 0, Widget().height() - 1)};
  }

  Qt::KeyboardModifiers RandomModifiers() {
    const int Kind = FDice.Range(0, 99);
    if (Kind < 50) return Qt::NoModifier;
    if (Kind < 66) return Qt::ControlModifier;
    if (Kind < 80) return Qt::ShiftModifier;
    if (Kind < 92) return Qt::AltModifier;
    if (Kind < 96) return Qt::ControlModifier | Qt::ShiftModifier;
    return Qt::ControlModifier | Qt::AltModifier;
  }

  Qt::MouseButton RandomButton() {
    const int Kind = FDice.Range(0, 99);
    return Kind < 60   ? Qt::LeftButton
           : Kind < 90 ? Qt::RightButton
                       : Qt::MiddleButton;
  }

  static std::string Name(Qt::MouseButton B) {
    return B == Qt::LeftButton    ? "left"
           : B == Qt::RightButton ? "right"
                                  : "middle";
  }
  static std::string Name(Qt::KeyboardModifiers M) {
    std::string Text;
    if (M & Qt::ControlModifier) Text += "+ctrl";
    if (M & Qt::ShiftModifier) Text += "+shift";
    if (M & Qt::AltModifier) Text += "+alt";
    return Text;
  }

  // --- what the user's hand does -------------------------------------------

  void MoveTo(QPoint P) {
    FPointer = P;
    const QPoint Global = Widget().mapToGlobal(P);
    QCursor::setPos(Global);
    if (FButtons != Qt::NoButton && !Widget().rect().contains(P))
      qt_handleMouseEvent(Window(), P, Global, FButtons, Qt::NoButton,
                          QEvent::MouseMove, FModifiers, Tick(8));
    QCoreApplication::processEvents();
  }

  // Moves in a few steps, as a hand does.
  void Glide(QPoint To, int Steps) {
    const QPoint From = FPointer;
    for (int I = 1; I <= Steps; ++I) MoveTo(From + (To - From) * I / Steps);
  }

  void Press(Qt::MouseButton B) {
    FButtons |= B;
    qt_handleMouseEvent(Window(), FPointer, Widget().mapToGlobal(FPointer),
                        FButtons, B, QEvent::MouseButtonPress, FModifiers,
                        Tick(FDice.Range(60, 700)));
    QCoreApplication::processEvents();
  }

  void Release(Qt::MouseButton B) {
    FButtons &= ~B;
    qt_handleMouseEvent(Window(), FPointer, Widget().mapToGlobal(FPointer),
                        FButtons, B, QEvent::MouseButtonRelease, FModifiers,
                        Tick(FDice.Range(30, 200)));
    QCoreApplication::processEvents();
  }

  void SetModifiers(Qt::KeyboardModifiers To) {
    static const std::pair<Qt::KeyboardModifier, int> Keys[] = {
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::AltModifier, Qt::Key_Alt}};
    for (const auto& [Flag, Code] : Keys) {
      if ((FModifiers & Flag) == (To & Flag)) continue;
      const bool Down = To & Flag;
      FModifiers.setFlag(Flag, Down);
      qt_handleKeyEvent(KeyWindow(),
                        Down ? QEvent::KeyPress : QEvent::KeyRelease, Code,
                        FModifiers);
    }
    QCoreApplication::processEvents();
  }

  QWindow* KeyWindow() {
    QWindow* Focus = QGuiApplication::focusWindow();
    return Focus ? Focus : Window();
  }

  void Wait(int Ms) {
    QTest::qWait(Ms);
    Beat();
  }

  int Tick(int Ms) { return GClock += Ms; }

  // --- the events: each says what it is about to do, then does it ----------

  void Announce(const std::string& What) {
    SetDoing("event #" + std::to_string(Number) + ": " + What);
    Trace("#" + std::to_string(Number) + " " + What);
  }

  void Move() {
    std::string Where;
    const QPoint To = Somewhere(Where);
    const int Steps = FDice.Range(1, 4);
    Announce("move to " + Where + " " + PointText(To));
    Glide(To, Steps);
  }

  void Jiggle() {
    const QPoint To = FPointer + QPoint(FDice.Range(-6, 6), FDice.Range(-6, 6));
    Announce("move by a little to " + PointText(To));
    MoveTo(To);
  }

  void Click() {
    std::string Where;
    const QPoint At = Somewhere(Where);
    const Qt::MouseButton B = RandomButton();
    const Qt::KeyboardModifiers M = RandomModifiers();
    const bool LetGoKeys = FDice.Chance(80);
    Announce("click " + Name(B) + Name(M) + " " + Where + " " + PointText(At));
    MoveTo(At);
    SetModifiers(M);
    Press(B);
    if (FButtons & B) Release(B);
    if (LetGoKeys) SetModifiers(Qt::NoModifier);
  }

  void DoubleClick() {
    std::string Where;
    const QPoint At = Somewhere(Where);
    const Qt::MouseButton B = RandomButton();
    const Qt::KeyboardModifiers M =
        FDice.Chance(70) ? Qt::NoModifier : RandomModifiers();
    Announce("double click " + Name(B) + Name(M) + " " + Where + " " +
             PointText(At));
    MoveTo(At);
    SetModifiers(M);
    for (int Twice = 0; Twice < 2; ++Twice) {
      FButtons |= B;
      qt_handleMouseEvent(Window(), At, Widget().mapToGlobal(At), FButtons, B,
                          QEvent::MouseButtonPress, M, Tick(40));
      FButtons &= ~B;
      qt_handleMouseEvent(Window(), At, Widget().mapToGlobal(At), FButtons, B,
                          QEvent::MouseButtonRelease, M, Tick(40));
      QCoreApplication::processEvents();
    }
    SetModifiers(Qt::NoModifier);
  }

  // Presses, moves toward the end point in steps (now and then pausing,
  // pressing or letting go of Ctrl, pressing Escape or clicking another
  // button on the way), and lets go.
  void Drag() {
    std::string From, To;
    const QPoint A = Somewhere(From);
    const QPoint B = Somewhere(To, true);
    const Qt::MouseButton Button = RandomButton();
    const Qt::KeyboardModifiers M = RandomModifiers();
    const int Steps = FDice.Range(2, 12);
    Announce("drag " + Name(Button) + Name(M) + " " + From + " " +
             PointText(A) + " -> " + To + " " + PointText(B) + " in " +
             std::to_string(Steps) + " steps");
    MoveTo(A);
    SetModifiers(M);
    Press(Button);
    for (int I = 1; I <= Steps; ++I) {
      MoveTo(A + (B - A) * I / Steps);
      const int Now = FDice.Range(0, 99);
      if (Now < 15) {
        Wait(FDice.Range(1, 12));
      } else if (Now < 31) {
        const Qt::KeyboardModifiers Other = FModifiers ^ Qt::ControlModifier;
        Trace(std::string("  ctrl ") +
              (Other & Qt::ControlModifier ? "down" : "up"));
        SetModifiers(Other);
      } else if (Now < 33) {
        Trace("  escape");
        Key(Qt::Key_Escape, QString());
      } else if (Now < 35) {
        const Qt::MouseButton Second = RandomButton();
        if (!(FButtons & Second)) {
          Trace("  " + Name(Second) + " click");
          Press(Second);
          Release(Second);
        }
      }
    }
    // Now and then the hand goes on, past where the drag was going.
    if (FDice.Chance(20)) {
      Wait(FDice.Range(2, 30));
      std::string Beyond;
      const QPoint Far = Somewhere(Beyond, true);
      Trace("  on to " + Beyond + " " + PointText(Far));
      MoveTo(Far);
    }
    if (FButtons & Button) Release(Button);
    if (FDice.Chance(85)) SetModifiers(Qt::NoModifier);
  }

  // Held long enough for the repeat timers of the bars and the slider.
  void Hold() {
    std::string Where;
    const QPoint At = Somewhere(Where);
    const Qt::MouseButton B =
        FDice.Chance(80) ? Qt::LeftButton : Qt::RightButton;
    const int Ms = FDice.Range(150, 450);
    Announce("hold " + Name(B) + " " + Where + " " + PointText(At) + " for " +
             std::to_string(Ms) + " ms");
    MoveTo(At);
    Press(B);
    Wait(Ms);
    if (FDice.Chance(30)) {
      std::string Away;
      const QPoint Far = Somewhere(Away, true);
      Trace("  on to " + Away + " " + PointText(Far));
      MoveTo(Far);
      Wait(FDice.Range(5, 50));
    }
    if (FButtons & B) Release(B);
  }

  void Key(int Code, const QString& Text) {
    qt_handleKeyEvent(KeyWindow(), QEvent::KeyPress, Code, FModifiers, Text);
    qt_handleKeyEvent(KeyWindow(), QEvent::KeyRelease, Code, FModifiers, Text);
    QCoreApplication::processEvents();
  }

  void Key() {
    // While the name editor is shown, mostly typing into it.
    if (FKerfa.Edit1().isVisible() && FDice.Chance(60)) {
      static const std::string Letters =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
      const char C = Letters[size_t(FDice.Range(0, int(Letters.size()) - 1))];
      const int Code = std::isalpha(static_cast<unsigned char>(C))
                           ? Qt::Key_A + (std::toupper(C) - 'A')
                       : std::isdigit(static_cast<unsigned char>(C))
                           ? Qt::Key_0 + (C - '0')
                       : C == '_' ? Qt::Key_Underscore
                                  : Qt::Key_Minus;
      Announce(std::string("type ") + C);
      Key(Code, QString(QChar(C)));
      return;
    }
    static const std::vector<std::pair<int, const char*>> Keys{
        {Qt::Key_Escape, ""},    {Qt::Key_Return, "\r"}, {Qt::Key_Tab, "\t"},
        {Qt::Key_Backspace, ""}, {Qt::Key_Delete, ""},   {Qt::Key_Left, ""},
        {Qt::Key_Right, ""},     {Qt::Key_Up, ""},       {Qt::Key_Down, ""},
        {Qt::Key_Home, ""},      {Qt::Key_End, ""},      {Qt::Key_Space, " "},
        {Qt::Key_A, "a"},        {Qt::Key_X, "x"},       {Qt::Key_1, "1"},
        {Qt::Key_F1, ""}};
    const auto& [Code, Text] = FDice.Among(Keys);
    Announce("key" + Name(FModifiers) + " " +
             QKeySequence(Code).toString().toStdString());
    Key(Code, QString::fromLatin1(Text));
  }

  void Pause() {
    const int Ms = FDice.Range(1, 40);
    Announce("pause " + std::to_string(Ms) + " ms");
    Wait(Ms);
  }

  // The window manager resizes the window (the form may refuse the size).
  void Resize() {
    const int W = FDice.Range(500, 1100), H = FDice.Range(350, 800);
    Announce("resize to " + std::to_string(W) + "x" + std::to_string(H));
    Widget().resize(W, H);
    QCoreApplication::processEvents();
  }

  // The file manager drops a file (or a folder, or a name that is gone).
  void DropFile() {
    std::vector<std::string> Choices = FWork.PictureFiles;
    Choices.insert(Choices.end(), FWork.BrokenFiles.begin(),
                   FWork.BrokenFiles.end());
    Choices.push_back(FWork.Pictures().string());
    const std::string File = FDice.Among(Choices);
    std::string Where;
    const QPoint At = Somewhere(Where);
    Announce("drop " + fs::relative(File, FWork.Root).string() + " on " +
             Where + " " + PointText(At));
    MoveTo(At);
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File))});
    QDragEnterEvent Enter(At, Qt::CopyAction | Qt::MoveAction, &Data,
                          Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Widget(), &Enter);
    if (Enter.isAccepted()) {
      QDropEvent Drop(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::NoButton,
                      Qt::NoModifier);
      QCoreApplication::sendEvent(&Widget(), &Drop);
    }
    QCoreApplication::processEvents();
  }

  TKerfaWindow& FKerfa;
  TWorkFolder& FWork;
  TDice FDice;
  QPoint FPointer;
  Qt::MouseButtons FButtons;
  Qt::KeyboardModifiers FModifiers;
};

// How far into the program the run got, sampled after every event.
struct TReach {
  int32_t Lines = 0;
  int32_t Boxes = 0;
  int64_t Locked = 0;
  int64_t Naming = 0;
  int32_t MinZoom = INT32_MAX;
  int32_t MaxZoom = 0;

  void Sample(TKerfaWindow& Kerfa) {
    const TKerfaBox& Box = *Kerfa.Form1().KerfaBox1();
    Lines = std::max(Lines, Box.LineCount());
    Boxes = std::max(Boxes, Box.BoxCount());
    Locked += Box.LockGrid();
    Naming += Kerfa.Edit1().isVisible();
    MinZoom = std::min(MinZoom, Box.Zoom());
    MaxZoom = std::max(MaxZoom, Box.Zoom());
  }
};

TRunOptions ParseOptions(int argc, char** argv) {
  TRunOptions Options;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg == "--seed" && I + 1 < argc)
      Options.Seed = uint32_t(std::stoul(argv[++I]));
    else if (Arg == "--events" && I + 1 < argc)
      Options.Events = std::stoll(argv[++I]);
    else if (Arg == "--verbose")
      Options.Verbose = true;
    else if (Arg == "--keep")
      Options.Keep = true;
    else {
      std::fprintf(stderr,
                   "usage: %s [--seed S] [--events N] [--verbose] [--keep]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return Options;
}

int Run(int argc, char** argv) {
  const TRunOptions Options = ParseOptions(argc, argv);
  GVerbose = Options.Verbose;

  TWorkFolder Work;
  Work.Create();
  // Settings, file associations and the program's temporary files stay in
  // the work folder; the pointer is the driver's, on the offscreen platform.
  setenv("XDG_CONFIG_HOME", Work.Config().c_str(), 1);
  setenv("XDG_DATA_HOME", (Work.Root / "data").c_str(), 1);
  setenv("TMPDIR", Work.Temp().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::current_path(Work.Root);
  // Both info panels unfolded, so that every control is within reach.
  fs::create_directories(Work.Config() / "Nolvik");
  const std::string Settings = "[MainForm]\nInfoPanel=0\nZoomPanel=0\n";
  WriteFileBytes((Work.Config() / "Nolvik" / "Kerfa.ini").string(),
                 std::span(reinterpret_cast<const uint8_t*>(Settings.data()),
                           Settings.size()));

  // The offscreen platform says so every time a dialog is raised or a menu
  // takes the keyboard; nothing else it says is dropped.
  static QtMessageHandler Previous = nullptr;
  Previous = qInstallMessageHandler([](QtMsgType Type,
                                       const QMessageLogContext& Context,
                                       const QString& Text) {
    if (!Text.startsWith(QLatin1String("This plugin does not support")))
      Previous(Type, Context, Text);
  });
  QApplication App(argc, argv);
  SetUpApplication();
  Work.MakePictures();
  const std::vector<std::string> Inputs = Work.Files(Work.Root);

  Say("random input: seed " + std::to_string(Options.Seed) + ", " +
      std::to_string(Options.Events) + " events, in " + Work.Root.string());
  TRandomServices Services(Work, Options.Seed ^ 0x5EEDu);
  StartWatchdog(10);
  QTimer Heartbeat;
  QObject::connect(&Heartbeat, &QTimer::timeout, [] { Beat(); });
  Heartbeat.start(100);

  int64_t Rss1000 = 0, RssEnd = 0, RssPeak = 0;
  int64_t Done = 0;
  double Seconds = 0;
  bool Grew = false;
  TReach Reach;
  int DialogActions = 0, DialogSessions = 0;
  {
    TKerfaWindow Kerfa(Services,
                       {QCoreApplication::applicationFilePath().toStdString(),
                        Work.PictureFiles[0]});
    Kerfa.Window().show();
    Kerfa.Window().activateWindow();
    if (!QTest::qWaitForWindowExposed(&Kerfa.Window())) {
      Say("FAIL: the window was never shown");
      return 1;
    }
    TDialogDriver Dialogs(Options.Seed ^ 0xD1A1u);
    TUser User(Kerfa, Work, Options.Seed);
    const auto Start = std::chrono::steady_clock::now();
    for (Done = 0; Done < Options.Events; ++Done) {
      Beat();
      User.Number = Done + 1;
      User.Act();
      Dialogs.Forget();
      Reach.Sample(Kerfa);
      if (Done + 1 == 1000) Rss1000 = ResidentBytes();
      if (Rss1000 > 0 && (Done + 1) % 50 == 0) {
        const int64_t Now = ResidentBytes();
        RssPeak = std::max(RssPeak, Now);
        if ((Done + 1) % 1000 == 0) {
          const TKerfaBox& Box = *Kerfa.Form1().KerfaBox1();
          Say(std::to_string(Done + 1) + " events, " +
              std::to_string(int(std::chrono::duration<double>(
                                     std::chrono::steady_clock::now() - Start)
                                     .count())) +
              " s: " + Megabytes(Now) + " resident; picture " +
              std::to_string(Box.SourceBitmap().Width()) + "x" +
              std::to_string(Box.SourceBitmap().Height()) + " at " +
              std::to_string(Box.Zoom()) + " %, " +
              std::to_string(Box.LineCount()) + " lines");
        }
        if (Now > 2 * Rss1000) {
          Grew = true;
          ++Done;
          break;
        }
      }
    }
    User.LetGo();
    SetDoing("closing the window");
    Kerfa.Window().close();
    QCoreApplication::processEvents();
    Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start)
            .count();
    RssEnd = ResidentBytes();
    RssPeak = std::max(RssPeak, RssEnd);
    DialogActions = Dialogs.Actions;
    DialogSessions = Dialogs.Sessions;
  }
  GWatching = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  std::vector<std::string> Written;
  const std::vector<std::string> Now = Work.Files(Work.Root);
  std::set_difference(Now.begin(), Now.end(), Inputs.begin(), Inputs.end(),
                      std::back_inserter(Written));
  char Time[32];
  std::snprintf(Time, sizeof Time, "%.1f", Seconds);
  Say("events: " + std::to_string(Done) + " in " + Time + " s; " +
      std::to_string(DialogActions) + " actions in " +
      std::to_string(DialogSessions) + " options and help dialogs");
  Say("resident memory: " +
      (Rss1000 ? Megabytes(Rss1000) + " after 1000 events, " : std::string()) +
      Megabytes(RssEnd) + " at the end, " + Megabytes(RssPeak) + " at most");
  Say("reached: up to " + std::to_string(Reach.Lines) + " lines and " +
      std::to_string(Reach.Boxes) + " boxes; grid locked after " +
      std::to_string(Reach.Locked) + " events, name editor open after " +
      std::to_string(Reach.Naming) + "; zoom " + std::to_string(Reach.MinZoom) +
      " to " + std::to_string(Reach.MaxZoom) + " %");
  Say("file dialogs: " + std::to_string(Services.OpenDialogs) + " open, " +
      std::to_string(Services.SaveDialogs) + " save, " +
      std::to_string(Services.Confirmed) +
      " confirmed; popup menus: " + std::to_string(Services.Menus) +
      "; drags: " + std::to_string(Services.Drags) + ", " +
      std::to_string(Services.Drops) + " dropped");
  Say("messages shown: " + std::to_string(Services.MessageCount));
  for (const auto& [Text, Count] : Services.Messages)
    Say("  " + std::to_string(Count) + " x " + Text);
  std::map<std::string, int> ByFolder;
  for (const std::string& File : Written)
    ++ByFolder[fs::relative(File, Work.Root).begin()->string()];
  std::string Folders;
  for (const auto& [Folder, Count] : ByFolder)
    Folders += " " + Folder + " " + std::to_string(Count);
  Say("files written: " + std::to_string(Written.size()) +
      (Folders.empty() ? "" : " (" + Folders.substr(1) + ")"));
  if (Options.Keep)
    Say("kept " + Work.Root.string());
  else
    fs::remove_all(Work.Root);

  if (Grew) {
    Say("FAIL: resident memory grew past twice its size after 1000 events (" +
        Megabytes(Rss1000) + " -> " + Megabytes(RssPeak) + ")");
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kerfa

int main(int argc, char** argv) { return kerfa::Run(argc, argv); }
