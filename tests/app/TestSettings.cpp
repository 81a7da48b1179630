/*
 * Tests the settings store and how the main window loads and saves through it: StrToIntDef's
 * number rules, TRegIniFile's reading, refusing and rewriting of hand-written files, and TForm1's
 * round trip of bounds, options, panels and skin across FormCreate and FormDestroy. Each test gets
 * a fresh XdgHome, so the settings file is absent unless the test writes it first. The fixture's
 * TTestServices collects reported errors in Host.Errors. TRegIniFile holds written values in
 * memory until UpdateFile, so a failed save can be retried. The window writes its values back at
 * FormDestroy.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "XdgHome.h"
#include "app/KerfaNew.h"
#include "app/RegIniFile.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "platform/TestServices.h"

namespace kerfa {
namespace {

using test::ReadText;
using test::WriteText;

// Runs Action and returns the message of any ERegistryException it throws; other exception types
// propagate. Returning "(no error)" rather than an empty string makes a missing error show up
// readably in the EXPECT_EQ output.
std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ERegistryException& E) {
    return E.what();
  }
  return "(no error)";
}

// Hex digits give a 32-bit pattern, so "0xFFFFFFFF" reads as -1, while "0x100000000" needs 33 bits
// and falls back. A decimal must fit int32_t: "-2147483648" is INT32_MIN, but "2147483648" is one
// past INT32_MAX and gives the default 50.
TEST(SettingsNumbers, DecimalAndHexadecimalTextElseTheDefault) {
  const struct {
    const char* Text;
    int32_t Expected;
  } Cases[] = {
      {"75", 75},
      {"-3", -3},
      {"+8", 8},
      {"0x20", 32},
      {"0X1f", 31},
      {"0xFFFFFFFF", -1},
      {"-0x10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      // Not numbers: the default.
      {"junk", 50},
      {"", 50},
      {"12abc", 50},
      {"0x", 50},
      {"0x1G", 50},
      {"1.5", 50},
      {"2147483648", 50},
      {"0x100000000", 50},
      {"$20", 50},
      {"- 3", 50},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StrToIntDef(C.Text, 50), C.Expected) << '"' << C.Text << '"';
}

// The hand-written text mixes a CRLF line end, a lowercase section name, an upper-case key with
// spaces around it, and a value that itself holds '='.
TEST(SettingsStore, ReadsTextAsWrittenByHandAndKeepsWhatItDoesNotKnow) {
  test::XdgHome Home;
  const std::string File = Home.SettingsFile();
  WriteText(File,
            "; kept\n"
            "[mainform]\r\n"
            "  TOP = 0x20 \n"
            "Caption=a=b\n"
            "\n"
            "[Other]\n"
            "# a comment\n"
            "Key=Value\n");
  TRegIniFile Reg(File);
  // "  TOP = 0x20 " is found under "Top" in "mainform": section and key names match regardless of
  // case, the spaces are trimmed, and the value follows the hex rule (0x20 = 32).
  EXPECT_EQ(Reg.ReadInteger("MainForm", "Top", 0), 32);
  // Only the first '=' separates key from value, so the value is "a=b".
  EXPECT_EQ(Reg.ReadString("MainForm", "Caption", ""), "a=b");
  EXPECT_EQ(Reg.ReadString("Options", "Caption", "none"), "none");
  EXPECT_TRUE(Reg.ReadBool("Other", "Missing", true));

  Reg.WriteInteger("MainForm", "Top", 5);
  Reg.WriteBool("Options", "GIFInterlaced", true);
  Reg.UpdateFile();
  // The rewrite keeps comments, blank lines, unknown sections and the section name as it was on
  // disk. It replaces the TOP line in place with the key as written now, drops the CR, and appends
  // the new section after a blank line.
  EXPECT_EQ(ReadText(File),
            "; kept\n"
            "[mainform]\n"
            "Top=5\n"
            "Caption=a=b\n"
            "\n"
            "[Other]\n"
            "# a comment\n"
            "Key=Value\n"
            "\n"
            "[Options]\n"
            "GIFInterlaced=1\n");
  // A second reader on the same file proves that the saved text parses back to the written values.
  TRegIniFile Again(File);
  EXPECT_EQ(Again.ReadInteger("MainForm", "Top", 0), 5);
  EXPECT_TRUE(Again.ReadBool("Options", "GIFInterlaced", false));
}

// Each refused value would read back differently: leading or trailing spaces are trimmed on read,
// a newline splits the line, and a key starting with '[' would read as a section header.
TEST(SettingsStore, RefusesTextThatWouldNotReadBackTheSame) {
  test::XdgHome Home;
  TRegIniFile Reg(Home.SettingsFile());
  for (const std::string Value : {" .gif", ".gif ", "a\nb"})
    EXPECT_EQ(ErrorOf([&] { Reg.WriteString("Options", "DropExt", Value); }),
              "Failed to set data for 'DropExt'");
  EXPECT_EQ(ErrorOf([&] { Reg.WriteString("Options", "[X", "Y]"); }),
            "Failed to set data for '[X'");
  // Refused writes leave nothing to save, so no file is created.
  EXPECT_FALSE(std::filesystem::exists(Home.SettingsFile()));
}

TEST(SettingsStore, AWriteFailingHalfWayLeavesTheOldFileIntact) {
  test::XdgHome Home;
  const std::string File = Home.SettingsFile();
  TRegIniFile Reg(File);
  Reg.WriteString("Options", "DropExt", ".gif");
  Reg.UpdateFile();
  const std::string Before = ReadText(File);

  // The next write runs out of room after a few bytes, as on a full disk.
  const std::string Error = ErrorOf([&] {
    // The limit lasts only for this lambda; once Full goes out of scope the later UpdateFile can
    // write again.
    const test::FileSizeLimit Full(Before.size() + 8);
    Reg.WriteString("MainForm", "Top", std::string(40, '7'));
    Reg.WriteString("MainForm", "Left", "8");
    Reg.UpdateFile();
  });

  // The first value changed is named.
  EXPECT_EQ(Error, "Failed to set data for 'Top'");
  // The failed save must not touch the file already on disk: it still holds exactly the earlier
  // text.
  EXPECT_EQ(ReadText(File), Before);
  // No temporary file is left beside it.
  std::vector<std::string> Files;
  for (const auto& E :
       std::filesystem::directory_iterator(Home.Config() + "/Nolvik"))
    Files.push_back(E.path().string());
  // Only the settings file itself is in its folder, so the save's temporary file was removed after
  // the failure.
  EXPECT_EQ(Files, std::vector<std::string>{File});
  // The values are still held: the next write that can, writes them.
  Reg.UpdateFile();
  // Left was written after Top, in the same failed batch, and reaches the file only through this
  // retry.
  EXPECT_EQ(TRegIniFile(File).ReadString("MainForm", "Left", ""), "8");
}

TEST(SettingsStore, AFolderThatCannotBeMadeIsReported) {
  test::XdgHome Home;
  // With a plain file at the config home, the folder for the settings file cannot be made, and the
  // constructor throws with the full settings path.
  WriteText(Home.Config(), "a file where the folder should be");
  EXPECT_EQ(ErrorOf([&] { TRegIniFile Reg(SettingsFileName()); }),
            "Failed to create key " + Home.SettingsFile());
}

struct MainWindowSettings : ::testing::Test {
  // The info panels write their texts through Qt's fonts.
  static void SetUpTestSuite() { test::UseGuiApplication(); }

  test::XdgHome Home;
  TTestServices Host{true};

  struct Options {
    uint8_t Filter;
    int32_t Quality, TransX, TransY;
    bool Interlaced, Transparent;
  };
  // GetOptions fills its arguments as out-parameters; the struct gathers them so each test can
  // compare one field at a time.
  static Options OptionsOf(TForm1& Form) {
    Options O{};
    Form.KerfaBox1()->GetOptions(O.Filter, O.Quality, O.Interlaced,
                                 O.Transparent, O.TransX, O.TransY);
    return O;
  }
};

TEST_F(MainWindowSettings, FirstRunTakesTheDefaults) {
  TForm1 Form;
  Form.FormCreate({"kerfa"});
  EXPECT_EQ(Form.Left(), 20);
  EXPECT_EQ(Form.Top(), 20);
  EXPECT_EQ(Form.Width(), 694);  // 640 widened to the minimum
  EXPECT_EQ(Form.Height(), 480);
  EXPECT_EQ(Form.WindowState(), TWindowState::wsNormal);
  const Options O = OptionsOf(Form);
  EXPECT_EQ(O.Filter, 0);
  EXPECT_EQ(O.Quality, 50);
  EXPECT_FALSE(O.Interlaced);
  EXPECT_FALSE(O.Transparent);
  EXPECT_EQ(O.TransX, 0);
  EXPECT_EQ(O.TransY, 0);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".bmp");
  EXPECT_FALSE(Form.RegisterToPopup());
  // RegisterToPopup is off by default, so no desktop entry is written under the data home.
  EXPECT_FALSE(std::filesystem::exists(Home.Data() + "/applications"));
  EXPECT_EQ(Form.KerfaLookUp1.Zoom(), 4);
  // Both panels rolled up; the zoom controls go with the second.
  EXPECT_TRUE(Form.KerfaInfoPanel1.IsPanelUp());
  EXPECT_TRUE(Form.KerfaInfoPanel2.IsPanelUp());
  EXPECT_FALSE(Form.KerfaZoomer1.Visible());
}

TEST_F(MainWindowSettings, EverythingComesBackAfterARestart) {
  {
    TForm1 Form;
    Form.FormCreate({"kerfa"});
    Form.SetBounds(31, 47, 800, 600);
    Form.KerfaBox1()->SetOptions(2, 77, true, true, -7, 12);
    Form.KerfaBox1()->DropExt = ".gif";
    Form.KerfaLookUp1.SetZoom(7);
    Form.KerfaInfoPanel1.SetIsPanelUp(false);
    // FormDestroy is what saves; the block then destroys the form so that the second FormCreate
    // below reads only what was stored.
    Form.FormDestroy();
  }
  const std::string Text = ReadText(Home.SettingsFile());
  // ZoomPanel=1 is expected although only the first panel was changed, because the zoom controls
  // follow the second panel, which stays up.
  for (const char* Line :
       {"WindowState=0\n", "Top=47\n", "Left=31\n", "Width=800\n",
        "Height=600\n", "FilterColor=2\n", "JPGQuality=77\n", "GIFTransX=-7\n",
        "GIFTransY=12\n", "GIFInterlaced=1\n", "GIFTransparent=1\n",
        "DropExt=.gif\n", "RegisterToPopup=0\n", "Zoom=7\n", "InfoPanel=0\n",
        "ZoomPanel=1\n"})
    EXPECT_NE(Text.find(Line), std::string::npos) << Line;

  TForm1 Form;
  Form.FormCreate({"kerfa"});
  EXPECT_EQ(Form.Left(), 31);
  EXPECT_EQ(Form.Top(), 47);
  EXPECT_EQ(Form.Width(), 800);
  EXPECT_EQ(Form.Height(), 600);
  const Options O = OptionsOf(Form);
  EXPECT_EQ(O.Filter, 2);
  EXPECT_EQ(O.Quality, 77);
  EXPECT_TRUE(O.Interlaced);
  EXPECT_TRUE(O.Transparent);
  EXPECT_EQ(O.TransX, -7);
  EXPECT_EQ(O.TransY, 12);
  EXPECT_EQ(Form.KerfaBox1()->DropExt, ".gif");
  EXPECT_EQ(Form.KerfaLookUp1.Zoom(), 7);
  EXPECT_FALSE(Form.KerfaInfoPanel1.IsPanelUp());
  EXPECT_TRUE(Form.KerfaInfoPanel2.IsPanelUp());
}

TEST_F(MainWindowSettings, MinimisedOrMaximisedAtExitKeepsTheNormalBounds) {
  const struct {
    TWindowState State;
    const char* Stored;
  } Cases[] = {{TWindowState::wsMinimized, "WindowState=1\n"},
               {TWindowState::wsMaximized, "WindowState=2\n"}};
  // The first form stores normal bounds of 100,90 700x500. The second sets other bounds before it
  // is minimised or maximised and exits in that state. The restore must bring back the state and
  // the first bounds.
  for (const auto& C : Cases) {
    {
      TForm1 Form;
      Form.FormCreate({"kerfa"});
      Form.SetBounds(100, 90, 700, 500);
      Form.SetWindowState(TWindowState::wsNormal);
      Form.FormDestroy();
    }
    {
      TForm1 Form;
      Form.FormCreate({"kerfa"});
      // The bounds the window has while minimised or maximised.
      Form.SetBounds(0, 0, 1280, 1000);
      Form.SetWindowState(C.State);
      Form.FormDestroy();
    }
    const std::string Text = ReadText(Home.SettingsFile());
    EXPECT_NE(Text.find(C.Stored), std::string::npos) << Text;
    TForm1 Form;
    Form.FormCreate({"kerfa"});
    EXPECT_EQ(Form.WindowState(), C.State);
    EXPECT_EQ(Form.Left(), 100);
    EXPECT_EQ(Form.Top(), 90);
    EXPECT_EQ(Form.Width(), 700);
    EXPECT_EQ(Form.Height(), 500);
  }
}

// WindowState=7 and FilterColor=7 check that an unknown state falls back to normal while the other
// values are kept as read, whatever the quality text gives.
TEST_F(MainWindowSettings, StoredTextIsReadByTheNumberRules) {
  const struct {
    const char* Quality;
    int32_t Expected;
  } Cases[] = {{"0x20", 32}, {"junk", 50}, {"", 50}, {"90", 90}};
  for (const auto& C : Cases) {
    WriteText(Home.SettingsFile(),
              std::string("[MainForm]\nWindowState=7\n[Options]\nJPGQuality=") +
                  C.Quality + "\nFilterColor=7\nDropExt=.xyz\n");
    TForm1 Form;
    Form.FormCreate({"kerfa"});
    EXPECT_EQ(OptionsOf(Form).Quality, C.Expected) << C.Quality;
    // An unknown state leaves the window normal; the rest is kept as read.
    EXPECT_EQ(Form.WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(OptionsOf(Form).Filter, 7);
    EXPECT_EQ(Form.KerfaBox1()->DropExt, ".xyz");
  }
}

// Nothing in the settings stops the start: what could be read is applied,
// each failure is reported, and the picture named on the command line is
// opened all the same.
TEST_F(MainWindowSettings, AFailureWhileLoadingStopsNothing) {
  const std::string Picture = Home.Dir().File("p.bmp");
  WriteFileBytes(Picture, EncodeBmp(Bitmap(3, 2)));
  const auto Stored = [](const std::string& MainForm,
                         const std::string& Options) {
    return "[MainForm]\nInfoPanel=0\n" + MainForm +
           "[Options]\nJPGQuality=66\n" + Options;
  };
  // Each case breaks one part of start-up. A folder in place of the settings file makes the whole
  // store fail, so every value is default (quality 50, panel up). A size too large falls back to
  // the default width with no error. A failed registration reports the desktop-entry path but
  // keeps the stored values.
  const struct {
    const char* Name;
    std::function<void()> Prepare;
    int32_t Quality;  // as loaded
    int32_t Width;
    bool InfoPanelUp;
    std::string Error;  // shown; empty for none
  } Cases[] = {
      {"unreadable store",
       [&] { std::filesystem::create_directories(Home.SettingsFile()); }, 50,
       694, true, "Failed to create key " + Home.SettingsFile()},
      {"size too large",
       [&] {
         WriteText(Home.SettingsFile(),
                   Stored("Width=100000\nHeight=90000\n", ""));
       },
       66, 694, false, ""},
      {"registration fails",
       [&] {
         WriteText(Home.SettingsFile(), Stored("", "RegisterToPopup=1\n"));
         // The data folder is a file: the desktop entry cannot be written.
         WriteText(Home.Data(), "");
       },
       66, 694, false,
       "Failed to create key " + Home.Data() + "/applications/kerfa.desktop"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both homes are cleared so that one case's broken folder or file does not carry into the
    // next.
    std::filesystem::remove_all(Home.Config());
    std::filesystem::remove_all(Home.Data());
    C.Prepare();
    // Errors are cleared per case, so the comparison below sees only what this start reported.
    Host.Errors.clear();
    TForm1 Form;
    Form.FormCreate({"/opt/kerfa/kerfa", Picture});
    EXPECT_EQ(Host.Errors, C.Error.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{C.Error});
    EXPECT_EQ(OptionsOf(Form).Quality, C.Quality);
    EXPECT_EQ(Form.Width(), C.Width);
    EXPECT_EQ(Form.KerfaInfoPanel1.IsPanelUp(), C.InfoPanelUp);
    // In every case the picture given as the second argument is still loaded: it is a 3x2 bitmap,
    // so a width of 3 proves it was decoded.
    EXPECT_EQ(Form.KerfaBox1()->SourceFileName(), Picture);
    EXPECT_EQ(Form.KerfaBox1()->SourceBitmap().Width(), 3);
  }
}

// Stored bounds come back on the screen (1920 x 1080 here), no larger than
// it; a size no window can take reads as the default. Either way every
// other value is applied, and at exit the user's values are written back,
// not the built-in ones.
TEST_F(MainWindowSettings, BoundsComeBackOnTheScreenAndCostNoOtherValue) {
  // On the 1920x1080 screen: Left=3000 with Width=800 moves to 1920-800=1120, and Top=2000 with
  // Height=600 moves to 1080-600=480. Width 5000 shrinks to 1920 at Left 0, and negative positions
  // move to 0. Width 70000 is a size no window can take, so the size reverts to 694x480.
  const struct {
    const char* Stored;
    int32_t Left, Top, Width, Height;
  } Cases[] = {
      {"Left=31\nTop=47\nWidth=800\nHeight=600\n", 31, 47, 800, 600},
      {"Left=10\nTop=10\nWidth=70000\nHeight=600\n", 10, 10, 694, 480},
      {"Left=10\nTop=10\nWidth=5000\nHeight=600\n", 0, 10, 1920, 600},
      {"Left=10\nTop=10\nWidth=800\nHeight=3000\n", 10, 0, 800, 1080},
      {"Left=3000\nTop=2000\nWidth=800\nHeight=600\n", 1120, 480, 800, 600},
      {"Left=-500\nTop=-20\nWidth=800\nHeight=600\n", 0, 0, 800, 600},
  };
  const std::string UserOptions =
      "[Options]\nJPGQuality=66\nFilterColor=1\nGIFInterlaced=1\n"
      "GIFTransX=-7\nDropExt=.gif\nZoom=7\n";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    WriteText(Home.SettingsFile(), std::string("[MainForm]\nInfoPanel=0\n") +
                                       C.Stored + UserOptions);
    {
      TForm1 Form;
      Form.FormCreate({"kerfa"});
      EXPECT_TRUE(Host.Errors.empty());
      EXPECT_EQ(Form.Left(), C.Left);
      EXPECT_EQ(Form.Top(), C.Top);
      EXPECT_EQ(Form.Width(), C.Width);
      EXPECT_EQ(Form.Height(), C.Height);
      const Options O = OptionsOf(Form);
      EXPECT_EQ(O.Quality, 66);
      EXPECT_EQ(O.Filter, 1);
      EXPECT_TRUE(O.Interlaced);
      EXPECT_EQ(O.TransX, -7);
      EXPECT_EQ(Form.KerfaBox1()->DropExt, ".gif");
      EXPECT_EQ(Form.KerfaLookUp1.Zoom(), 7);
      EXPECT_FALSE(Form.KerfaInfoPanel1.IsPanelUp());
      Form.FormDestroy();
    }
    // The file written at exit must still carry the user's options from UserOptions, whatever
    // happened to the bounds.
    const std::string Text = ReadText(Home.SettingsFile());
    for (const char* Line :
         {"JPGQuality=66\n", "FilterColor=1\n", "GIFInterlaced=1\n",
          "GIFTransX=-7\n", "DropExt=.gif\n", "Zoom=7\n", "InfoPanel=0\n"})
      EXPECT_NE(Text.find(Line), std::string::npos) << Line;
  }
}

// A size the window cannot take while it runs leaves the size it had.
TEST_F(MainWindowSettings, ASizeTheWindowCannotTakeLeavesTheOldOne) {
  TForm1 Form;
  Form.FormCreate({"kerfa"});
  Form.SetBounds(31, 47, 800, 600);
  // Guard reports the failure through Host rather than letting it escape, and the window keeps
  // 800x600; the framebuffer keeps the width that goes with it.
  Form.Guard([&] { Form.SetBounds(31, 47, 60000, 60000); });
  EXPECT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Form.Width(), 800);
  EXPECT_EQ(Form.Height(), 600);
  EXPECT_EQ(Form.Framebuffer().Width(), 800 - TForm::kFrameWidth);
}

// Closing writes the file once, however many values change: a rename of a
// new file into place is one write.
TEST_F(MainWindowSettings, ClosingWritesTheFileOnce) {
  // A value of 4096 characters makes the file large, and the check at the end shows that the
  // unknown section survives the rewrite.
  WriteText(Home.SettingsFile(),
            "[Other]\nKey=" + std::string(4096, 'k') + "\n");
  TForm1 Form;
  Form.FormCreate({"kerfa"});
  Form.KerfaBox1()->SetOptions(2, 77, true, true, -7, 12);
  // The watch starts after FormCreate, so only renames made while closing are counted. IN_NONBLOCK
  // makes read return -1 once the queue is drained, which ends the loop.
  const int Watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(Watch, 0);
  ASSERT_GE(inotify_add_watch(Watch, (Home.Config() + "/Nolvik").c_str(),
                              IN_MOVED_TO),
            0);
  Form.FormDestroy();
  int Renames = 0;
  // The buffer is aligned for inotify_event so that the cast below can read each event header in
  // place.
  alignas(inotify_event) char Buffer[8192];
  ssize_t N;
  while ((N = read(Watch, Buffer, sizeof Buffer)) > 0)
    for (char* At = Buffer; At < Buffer + N;) {
      const auto* E = reinterpret_cast<const inotify_event*>(At);
      if ((E->mask & IN_MOVED_TO) && std::string(E->name) == "Kerfa.ini")
        ++Renames;
      // Each record is a fixed header followed by E->len bytes of name, so the next event starts
      // that far on.
      At += sizeof(inotify_event) + E->len;
    }
  close(Watch);
  EXPECT_EQ(Renames, 1);
  const std::string Text = ReadText(Home.SettingsFile());
  EXPECT_NE(Text.find("JPGQuality=77\n"), std::string::npos);
  EXPECT_NE(Text.find("Key=" + std::string(4096, 'k')), std::string::npos);
}

// A write killed half way leaves its temporary file; the next start removes
// it, but not one that a running writer holds, nor files of other names.
TEST_F(MainWindowSettings, StaleTemporaryFilesAreRemovedAtStart) {
  const std::string Folder = Home.Config() + "/Nolvik/";
  WriteText(Home.SettingsFile(), "[Options]\nJPGQuality=66\n");
  for (const char* Name : {"Kerfa.ini.Ab12Cd", "Kerfa.ini.Zz99Yy",
                           "Kerfa.ini.bak", "Other.Ab12Cd"})
    WriteText(Folder + Name, "x");
  // An exclusive flock on one temporary file stands for a writer that is still running, and
  // start-up must leave that file alone. The lock is held until FormCreate returns.
  const int Held = open((Folder + "Kerfa.ini.Zz99Yy").c_str(), O_RDONLY);
  ASSERT_EQ(flock(Held, LOCK_EX), 0);
  TForm1 Form;
  Form.FormCreate({"kerfa"});
  close(Held);
  EXPECT_EQ(OptionsOf(Form).Quality, 66);
  std::vector<std::string> Left;
  for (const auto& E : std::filesystem::directory_iterator(Folder))
    Left.push_back(E.path().filename().string());
  std::sort(Left.begin(), Left.end());
  // Only the unlocked Kerfa.ini.Ab12Cd is expected to be gone; the .bak file and the file with
  // another base name stay.
  EXPECT_EQ(Left, (std::vector<std::string>{"Kerfa.ini", "Kerfa.ini.Zz99Yy",
                                            "Kerfa.ini.bak", "Other.Ab12Cd"}));
}

// [Appearance] Skin chooses the window's variant: light, dark, or auto,
// which follows the desktop; anything else reads as auto. The choice is
// kept, and a change applies at once.
TEST_F(MainWindowSettings, SkinChoosesTheVariantAndIsKept) {
  // Each case gives the stored Skin (nullptr for no key at all), what the desktop reports, whether
  // the window should come up dark, and what is written back at exit. "Dark" differs from "dark"
  // only in case and still reads as auto.
  const struct {
    const char* Stored;
    bool DesktopDark;
    bool Dark;
    const char* Written;
  } Cases[] = {
      {"light", true, false, "light"}, {"dark", false, true, "dark"},
      {"auto", true, true, "auto"},    {"auto", false, false, "auto"},
      {"Dark", true, true, "auto"},    {nullptr, false, false, "auto"},
  };
  // The banner's light skin pixel is taken before any case runs, while the default look is in
  // force, as the reference the dark cases must differ from.
  const TColor LightBanner = LoadSkin("Image1.Picture").Pixel(2, 2);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored ? C.Stored : "(none)");
    WriteText(Home.SettingsFile(),
              C.Stored ? "[Appearance]\nSkin=" + std::string(C.Stored) + "\n"
                       : std::string("[Options]\nJPGQuality=66\n"));
    {
      TForm1 Form;
      // DesktopIsDark is replaced before FormCreate, so the auto cases follow the case's value
      // rather than the real desktop.
      Form.DesktopIsDark = [&C] { return C.DesktopDark; };
      Form.FormCreate({"kerfa"});
      Form.ProcessPaint();
      // A window colour other than RGB(192,192,192) is taken as the sign of the dark variant.
      EXPECT_EQ(Form.Color() != RGB(192, 192, 192), C.Dark);
      // The banner's face at (114, 2).
      const TColor Face = Form.Framebuffer().Pixel(114, 2);
      EXPECT_EQ(Face != LightBanner, C.Dark);
      EXPECT_EQ((Face & 0xFF) < 85, C.Dark);
      Form.FormDestroy();
    }
    // A fresh reader checks the saved value, so an unknown or missing Skin is written back as
    // "auto".
    EXPECT_EQ(TRegIniFile(Home.SettingsFile()).ReadString("Appearance", "Skin", ""),
              C.Written);
  }
  // From the options dialog: at once, and back.
  TForm1 Form;
  Form.FormCreate({"kerfa"});
  Form.SetSkin(TSkinChoice::scDark);
  Form.ProcessPaint();
  EXPECT_LT(Form.Framebuffer().Pixel(114, 2) & 0xFF, 85u);
  Form.SetSkin(TSkinChoice::scLight);
  Form.ProcessPaint();
  EXPECT_EQ(Form.Framebuffer().Pixel(114, 2), LightBanner);
  // The look set by LoadSkin's callers is shared by every later LoadSkin, so it is reset to the
  // default for the tests that follow.
  SetSkinLook({});
}

}  // namespace
}  // namespace kerfa
