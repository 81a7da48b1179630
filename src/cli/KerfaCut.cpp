// kerfa-cut: cuts a picture into slice files from the command line, with
// the program's own grid model and export, and no window.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/BandCut.h"
#include "cli/CutPlan.h"
#include "cli/GridMaker.h"
#include "cli/Manifest.h"
#include "cli/NameTemplate.h"
#include "cli/SvgModuleLoader.h"
#include "codecs/ImageHolder.h"
#include "codecs/JpegTransform.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/PixelBudget.h"
#include "workspace/Grid.h"
#include "workspace/SliceExport.h"

namespace kerfa {
namespace {

constexpr const char* kProgram = "kerfa-cut";
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kEndsEarly = 3;

constexpr const char* kHelp =
    R"(Usage: kerfa-cut [options] IMAGE TARGET
       kerfa-cut --list [options] IMAGE [TARGET]

Cuts IMAGE along the lines of a grid and writes every box as an image file
of its own, numbered after TARGET: pic.bmp gives pic0000.bmp, pic0001.bmp,
... The extension of TARGET chooses the format: .bmp, .gif, .jpg, .pcx, .png,
.tga, .webp, or .tif (which receives BMP data). Existing files are
overwritten; a folder that TARGET names and that does not exist is made.
IMAGE may be BMP, GIF, JPEG, PCX, PNG, TGA, TIFF, WebP, WMF or EMF, told by
its extension. Boxes reaching past the picture are cut at its edges; boxes
wholly outside it (a grid made on a larger picture) are not written, and a
note on the standard error counts them. When the standard error is a
terminal, a line there says how many files were written and where.

The grid (one of these; without any the whole picture is one box):
  --grid FILE         the grid of a Kerfa grid file (.grd), with the box
                      names saved in it
  --split COLSxROWS   COLS columns and ROWS rows of equal size; what does not
                      share evenly goes as the window rounds: column k starts
                      at round(k x width / COLS), halves to the even number
  --tile WxH          tiles of W x H pixels from the top-left corner; the last
                      column and row take what is left
  --lines LIST        full lines, drawn in this order: h ROW or v COLUMN,
                      as in --lines h100,h250,v80
  --auto-grid         find the cut lines: runs of rows or columns of one
                      colour across the whole picture, then across each tile
                      they make, are gutters with a line at each side
  --auto-tolerance T  with --auto-grid: a row is one colour when its red,
                      green and blue values each differ by at most T (default
                      0)
  --gutter N          with --split or --tile: N pixels between tiles
  --save-grid FILE    also save the grid as a Kerfa grid file (.grd), to open
                      in the window; lines are drawn rows first, top down,
                      then columns, left to right, so boxes are numbered in
                      reading order
Boxes that lie in a gutter are not written.

Names and records:
  --name TEMPLATE     name each file by TEMPLATE, in TARGET's folder and with
                      TARGET's extension: {stem} (TARGET's name without its
                      extension), {index} (the box number, 4 digits), {name}
                      (the box's name), {row} and {col} (the place of the
                      box's top and left among the written boxes', from 0),
                      {x}, {y}, {w}, {h}; a number takes a width, as
                      {row:2}; {{ and }} are braces
  --no-clobber        write nothing when any file to write exists already
  --force             cut even when the boxes to write add up to more than
                      four times the picture's pixels (they lie on one
                      another, as lines drawn on top of each other make);
                      without it such a cut writes nothing
  --manifest FILE     also write a JSON record of every file written: its
                      name, box number and name, left, top, width, height,
                      row and col, with the picture's name and size; names
                      are relative to FILE's folder
  --html FILE         also write an HTML page that shows the written files
                      put together in their places
Two boxes given one file name stop the cut before anything is written.
Each file is written whole or not at all: it is made under a temporary name
beside its own and renamed once complete. A cut that fails part way says
how many files were written and which one was not.

Options:
  --boxes LIST        write only these boxes, by number: --boxes 0,2,5
  --list              print one line per box (number, left, top, width,
                      height, name, and "gutter" for a gutter's box), as
                      the cut would write it, and write no box files; of a
                      JPEG, PNG, TIFF or WebP picture only the header is
                      read (but for --auto-grid)
  --jpeg-quality N    JPEG quality, 0 to 100 (default 50); also the quality
                      of lossy WebP files
  --webp-lossy        write lossy WebP files (lossless by default)
  --gif-interlaced    write interlaced GIF files
  --gif-transparent   mark palette entry 0 of GIF files transparent
  --gif-left N        GIF image left position (default 0)
  --gif-top N         GIF image top position (default 0)
  --lossless          cut a JPEG picture into JPEG files without decoding
                      it: a box whose left and top edges lie on the
                      picture's grid of coding units (8 or 16 pixels, as
                      its colour subsampling makes them) keeps the source's
                      own coded pixels; other boxes are coded again at
                      --jpeg-quality, and kerfa-cut says which
  --lossless=snap     as --lossless, but a box off the grid is widened to
                      it (its left and top edges moved out to the grid
                      line before them), and kerfa-cut says which
  --help              show this help and exit
  --version           show the version and exit

Exit status: 0 when every box was written, 1 on an error, 2 on a usage error,
3 when every box was written but the picture's file ends early (a warning
names the rows the data did not reach; they hold what the reader put in
their place).
)";

enum class TGridSource { gsNone, gsFile, gsSplit, gsTile, gsLines, gsAuto };

// How --lossless treats a box that does not start on the JPEG's block grid.
enum class TLossless { llOff, llExact, llSnap };

struct TCutOptions {
  std::string Image;
  std::string Target;
  TGridSource Source = TGridSource::gsNone;
  std::string SourceOption;  // the option that gave the grid
  std::string Grid;
  int32_t Across = 0;  // --split columns, --tile width
  int32_t Down = 0;    // --split rows, --tile height
  std::vector<TLineSpec> Lines;
  int32_t Gutter = 0;
  bool HaveGutter = false;
  int32_t Tolerance = 0;
  bool HaveTolerance = false;
  std::string SaveGrid;
  std::string NameTemplate;
  bool HaveNameTemplate = false;
  bool NoClobber = false;
  bool Force = false;
  std::string Manifest;
  std::string Html;
  std::vector<int32_t> Boxes;
  bool HaveBoxes = false;
  bool List = false;
  int32_t JpegQuality = 50;
  bool WebPLossy = false;
  bool GifInterlaced = false;
  bool GifTransparent = false;
  int32_t GifLeft = 0;
  int32_t GifTop = 0;
  TLossless Lossless = TLossless::llOff;
};

// Thrown for a mistake on the command line; the status is kUsage.
struct TUsageError {
  std::string Message;
};

// Thrown for any other failure; the status is kFailure.
struct TCutError {
  std::string Message;
};

bool ParseInt(std::string_view Text, int32_t& Value) {
  const char* End = Text.data() + Text.size();
  const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
  return Ec == std::errc() && Ptr == End && !Text.empty();
}

int32_t IntArgument(const std::string& Option, const std::string& Text,
                    int32_t Low, int32_t High) {
  int32_t Value = 0;
  if (!ParseInt(Text, Value) || Value < Low || Value > High)
    throw TUsageError{Option + " wants a whole number from " +
                      std::to_string(Low) + " to " + std::to_string(High) +
                      ", not '" + Text + "'"};
  return Value;
}

// The items of a list separated by commas.
std::vector<std::string> Items(const std::string& Text) {
  std::vector<std::string> Result;
  size_t From = 0;
  while (true) {
    const size_t Comma = Text.find(',', From);
    Result.push_back(Text.substr(From, Comma - From));
    if (Comma == std::string::npos) return Result;
    From = Comma + 1;
  }
}

std::vector<int32_t> BoxList(const std::string& Text) {
  std::vector<int32_t> Boxes;
  for (const std::string& Item : Items(Text)) {
    int32_t Index = 0;
    if (!ParseInt(Item, Index) || Index < 0)
      throw TUsageError{"--boxes wants box numbers separated by commas, not '" +
                        Text + "'"};
    Boxes.push_back(Index);
  }
  return Boxes;
}

// "COLSxROWS" or "WxH": two whole numbers from 1 up.
void SizeArgument(const std::string& Option, const std::string& Text,
                  int32_t& Across, int32_t& Down) {
  const size_t X = Text.find('x');
  if (X == std::string::npos ||
      !ParseInt(std::string_view(Text).substr(0, X), Across) ||
      !ParseInt(std::string_view(Text).substr(X + 1), Down) || Across < 1 ||
      Down < 1)
    throw TUsageError{Option +
                      " wants two whole numbers from 1 up, as 4x3, not '" +
                      Text + "'"};
}

std::vector<TLineSpec> LineList(const std::string& Text) {
  std::vector<TLineSpec> Lines;
  for (const std::string& Item : Items(Text)) {
    TLineSpec L;
    if (Item.size() < 2 || (Item[0] != 'h' && Item[0] != 'v') ||
        !ParseInt(std::string_view(Item).substr(1), L.At))
      throw TUsageError{
          "--lines wants h ROW or v COLUMN separated by commas, not '" + Text +
          "'"};
    L.Kind = Item[0] == 'h' ? lkHorizontal : lkVertical;
    Lines.push_back(L);
  }
  return Lines;
}

// One option: its name, whether a value follows it, and what it sets.
struct TOptionRow {
  const char* Name;
  bool TakesValue;
  void (*Apply)(TCutOptions& O, const std::string& Name,
                const std::string& Value);
};

// The grid comes from one option only.
void SetSource(TCutOptions& O, TGridSource Source, const std::string& Name) {
  if (O.Source != TGridSource::gsNone)
    throw TUsageError{"give one grid only: " + Name + " comes after " +
                      O.SourceOption};
  O.Source = Source;
  O.SourceOption = Name;
}

using TValue = const std::string&;

const TOptionRow kOptionRows[] = {
    {"--grid", true,
     [](TCutOptions& O, TValue N, TValue V) {
       SetSource(O, TGridSource::gsFile, N);
       O.Grid = V;
     }},
    {"--split", true,
     [](TCutOptions& O, TValue N, TValue V) {
       SetSource(O, TGridSource::gsSplit, N);
       SizeArgument(N, V, O.Across, O.Down);
     }},
    {"--tile", true,
     [](TCutOptions& O, TValue N, TValue V) {
       SetSource(O, TGridSource::gsTile, N);
       SizeArgument(N, V, O.Across, O.Down);
     }},
    {"--lines", true,
     [](TCutOptions& O, TValue N, TValue V) {
       SetSource(O, TGridSource::gsLines, N);
       O.Lines = LineList(V);
     }},
    {"--auto-grid", false,
     [](TCutOptions& O, TValue N, TValue) {
       SetSource(O, TGridSource::gsAuto, N);
     }},
    {"--auto-tolerance", true,
     [](TCutOptions& O, TValue N, TValue V) {
       O.Tolerance = IntArgument(N, V, 0, 255);
       O.HaveTolerance = true;
     }},
    {"--gutter", true,
     [](TCutOptions& O, TValue N, TValue V) {
       O.Gutter = IntArgument(N, V, 0, 65535);
       O.HaveGutter = true;
     }},
    {"--save-grid", true,
     [](TCutOptions& O, TValue, TValue V) { O.SaveGrid = V; }},
    {"--name", true,
     [](TCutOptions& O, TValue, TValue V) {
       O.NameTemplate = V;
       O.HaveNameTemplate = true;
     }},
    {"--no-clobber", false,
     [](TCutOptions& O, TValue, TValue) { O.NoClobber = true; }},
    {"--force", false, [](TCutOptions& O, TValue, TValue) { O.Force = true; }},
    {"--manifest", true,
     [](TCutOptions& O, TValue, TValue V) { O.Manifest = V; }},
    {"--html", true, [](TCutOptions& O, TValue, TValue V) { O.Html = V; }},
    {"--boxes", true,
     [](TCutOptions& O, TValue, TValue V) {
       O.Boxes = BoxList(V);
       O.HaveBoxes = true;
     }},
    {"--list", false, [](TCutOptions& O, TValue, TValue) { O.List = true; }},
    {"--jpeg-quality", true,
     [](TCutOptions& O, TValue N, TValue V) {
       O.JpegQuality = IntArgument(N, V, 0, 100);
     }},
    {"--webp-lossy", false,
     [](TCutOptions& O, TValue, TValue) { O.WebPLossy = true; }},
    {"--gif-interlaced", false,
     [](TCutOptions& O, TValue, TValue) { O.GifInterlaced = true; }},
    {"--gif-transparent", false,
     [](TCutOptions& O, TValue, TValue) { O.GifTransparent = true; }},
    {"--gif-left", true,
     [](TCutOptions& O, TValue N, TValue V) {
       O.GifLeft = IntArgument(N, V, 0, 65535);
     }},
    {"--gif-top", true,
     [](TCutOptions& O, TValue N, TValue V) {
       O.GifTop = IntArgument(N, V, 0, 65535);
     }},
    {"--lossless", false,
     [](TCutOptions& O, TValue, TValue) { O.Lossless = TLossless::llExact; }},
    {"--lossless=snap", false,
     [](TCutOptions& O, TValue, TValue) { O.Lossless = TLossless::llSnap; }},
};

// The options, or nothing when --help or --version has been answered.
bool ParseArguments(int Argc, char** Argv, TCutOptions& O) {
  std::vector<std::string> Positional;
  bool OptionsEnd = false;
  for (int I = 1; I < Argc; ++I) {
    const std::string Arg = Argv[I];
    if (OptionsEnd || Arg.empty() || Arg[0] != '-' || Arg == "-") {
      Positional.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnd = true;
      continue;
    }
    if (Arg == "--help") {
      std::fputs(kHelp, stdout);
      return false;
    }
    if (Arg == "--version") {
      std::printf("%s %s\n", kProgram, KERFA_VERSION);
      return false;
    }
    const TOptionRow* Row = nullptr;
    for (const TOptionRow& R : kOptionRows)
      if (Arg == R.Name) Row = &R;
    if (!Row) throw TUsageError{"unknown option " + Arg};
    std::string Value;
    if (Row->TakesValue) {
      if (I + 1 >= Argc) throw TUsageError{Arg + " wants a value"};
      Value = Argv[++I];
    }
    Row->Apply(O, Arg, Value);
  }
  if (O.HaveGutter && O.Source != TGridSource::gsSplit &&
      O.Source != TGridSource::gsTile)
    throw TUsageError{"--gutter goes with --split or --tile"};
  if (O.HaveTolerance && O.Source != TGridSource::gsAuto)
    throw TUsageError{"--auto-tolerance goes with --auto-grid"};
  if (O.Lossless != TLossless::llOff && !O.List && Positional.size() == 2 &&
      DropTypeOf(Positional[1]) != dtJpg)
    throw TUsageError{"--lossless writes JPEG files: TARGET must end in .jpg"};
  if (O.HaveNameTemplate) try {
      TNameTemplate Check(O.NameTemplate);
    } catch (const ENameTemplate& E) {
      throw TUsageError{std::string("--name: ") + E.what()};
    }
  const size_t Wanted = O.List ? 1 : 2;
  if (Positional.size() < Wanted || Positional.size() > 2)
    throw TUsageError{O.List ? "--list expects IMAGE and at most TARGET"
                             : "expected IMAGE and TARGET"};
  O.Image = Positional[0];
  if (Positional.size() == 2) O.Target = Positional[1];
  return true;
}

// Runs Step, turning the program's exceptions into a message that says what
// was being done. Doing names the file a file error is about, so that error
// adds only the system's reason.
template <typename F>
void Attempt(const std::string& Doing, F Step) {
  try {
    Step();
  } catch (const EFileError& E) {
    throw TCutError{Doing + ": " + E.Reason()};
  } catch (const std::exception& E) {
    throw TCutError{Doing + ": " + E.what()};
  }
}

// The grid the options ask for, locked, its gutters in Gutters.
void MakeGrid(const TCutOptions& O, const Bitmap& Picture, TGrid& Grid,
              TGutters& Gutters) {
  try {
    switch (O.Source) {
      case TGridSource::gsNone:
        break;
      case TGridSource::gsFile:
        if (!FileExists(O.Grid))
          throw TCutError{"cannot read grid " + O.Grid +
                          ": file does not exist"};
        Attempt("cannot read grid " + O.Grid,
                [&] { Grid.LoadGridFile(O.Grid); });
        break;
      case TGridSource::gsSplit:
        MakeSplitGrid(Grid, O.Across, O.Down, O.Gutter, Gutters);
        break;
      case TGridSource::gsTile:
        MakeTileGrid(Grid, O.Across, O.Down, O.Gutter, Gutters);
        break;
      case TGridSource::gsLines:
        MakeLineGrid(Grid, O.Lines);
        break;
      case TGridSource::gsAuto:
        MakeAutoGrid(Grid, Picture, O.Tolerance, Gutters);
        break;
    }
  } catch (const EGridMaker& E) {
    throw TCutError{"cannot cut " + O.Image + ": " + E.what()};
  }
  Grid.SetLockGrid(true);
}

// The picture in bands, or nothing when the cut takes the whole picture: a
// grid found in the picture or a list. KERFA_CUT_BANDS=off always takes
// the whole picture.
std::unique_ptr<TBandSource> OpenBands(const TCutOptions& O,
                                       TImageHolder& Holder) {
  const char* Setting = std::getenv("KERFA_CUT_BANDS");
  if ((Setting && std::string(Setting) == "off") || O.List ||
      O.Source == TGridSource::gsAuto)
    return nullptr;
  return OpenBandSource(O.Image, Holder);
}

// Threads for a cut in bands: KERFA_CUT_THREADS (1 or 2), else two where
// the machine has two cores and the rows cost a decoder's work. Reading a
// BMP's rows is a copy: on a thread of its own it gained nothing measurable
// and took a second band of memory.
int BandThreads(const TBandSource& Source) {
  const char* Setting = std::getenv("KERFA_CUT_THREADS");
  if (Setting && std::string(Setting) == "1") return 1;
  if (Setting && std::string(Setting) == "2") return 2;
  return Source.Decodes && std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

// The picture as the cut reads it: its size from the header alone (a list
// that does not look at the pixels), its rows in bands, or the whole.
struct TCutSource {
  TImageHolder Holder;
  std::optional<TImageHeader> Header;
  std::unique_ptr<TBandSource> Bands;
  Bitmap Picture;
  Bitmap Alpha;  // the picture's alpha plane; empty for an opaque one
  int32_t Width = 0;
  int32_t Height = 0;
};

// Reads the pixels into S: in bands where the cut allows, else whole.
void ReadPixels(const TCutOptions& O, TCutSource& S) {
  S.Bands = OpenBands(O, S.Holder);
  if (S.Bands) {
    S.Width = S.Bands->Width;
    S.Height = S.Bands->Height;
    return;
  }
  Attempt("cannot read " + O.Image, [&] {
    TLoadedPicture Loaded = LoadPicture(O.Image, &S.Holder);
    S.Picture = std::move(Loaded.Picture);
    S.Alpha = std::move(Loaded.Alpha);
  });
  // A bilevel picture stays at 1 bit, which the writers take; the search
  // for gutters reads 24-bit pixels.
  if (O.Source == TGridSource::gsAuto)
    S.Picture.SetPixelFormat(PixelFormat::pf24bit);
  if (S.Picture.Empty())
    throw TCutError{"cannot cut " + O.Image + ": it holds no picture"};
  S.Width = S.Picture.Width();
  S.Height = S.Picture.Height();
}

// The picture's size, from its header alone where nothing needs its pixels
// yet (a list, a cut that copies coded blocks), else with its pixels.
void ReadSource(const TCutOptions& O, TCutSource& S) {
  if (!FileExists(O.Image))
    throw TCutError{"cannot read " + O.Image + ": file does not exist"};
  // Where the header does not tell, decoding does, and reports a file it
  // cannot read in its own words.
  if ((O.List || O.Lossless != TLossless::llOff) &&
      O.Source != TGridSource::gsAuto)
    try {
      S.Header = ReadImageHeader(O.Image);
    } catch (const std::exception&) {
    }
  if (S.Header) {
    // The pixel budget holds for a list as for a cut.
    Attempt("cannot read " + O.Image, [&] {
      ThroughDispatch(
          ImageFormatOf(O.Image), TCodecDirection::cdLoad, O.Image,
          [&] { CheckPixelBudget(S.Header->Width, S.Header->Height); });
    });
    S.Width = S.Header->Width;
    S.Height = S.Header->Height;
    return;
  }
  ReadPixels(O, S);
}

// Selected boxes are the ones --boxes names; without it the gutters' boxes
// are selected and the others written, as the cut button writes the
// unselected boxes.
void SelectBoxes(const TCutOptions& O, const TGutters& Gutters, TGrid& Grid) {
  for (int32_t Index : O.Boxes) {
    if (Index >= Grid.BoxCount())
      throw TCutError{"there is no box " + std::to_string(Index) +
                      ": the grid makes " + std::to_string(Grid.BoxCount()) +
                      " boxes, numbered from 0"};
    Grid.Box(Index).Selected = true;
  }
  if (!O.HaveBoxes)
    for (int32_t I = 0; I < Grid.BoxCount(); ++I)
      Grid.Box(I).Selected = Gutters.Holds(Grid.Box(I));
}

// Each box as a cut writes it, cut at the picture's edges; a box with no
// pixel in the picture is left out, with the note a cut gives on it.
void ListBoxes(const TCutOptions& O, const TCutSource& S,
               const TGutters& Gutters, TGrid& Grid) {
  if (!O.SaveGrid.empty())
    Attempt("cannot save grid " + O.SaveGrid,
            [&] { Grid.SaveGridFile(O.SaveGrid, TMarksSaved::msNamesOnly); });
  int64_t Outside = 0;
  for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
    const TSliceBox& B = Grid.Box(I);
    const TRect R = ClampBox(B, S.Width, S.Height);
    if (R.Empty()) {
      ++Outside;
      continue;
    }
    std::printf("%d %d %d %d %d %s%s\n", I, R.Left, R.Top, R.Width(),
                R.Height(), B.Name.c_str(), Gutters.Holds(B) ? " gutter" : "");
  }
  if (Outside)
    std::fprintf(stderr, "%s: %s\n", kProgram, OutsideReport(Outside).c_str());
}

// A box with no pixel in the picture (a grid made on a larger one) is not
// written; gives how many there were.
int64_t LeaveOutside(const TCutOptions& O, const TCutSource& S, TGrid& Grid) {
  int64_t Outside = 0;
  for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
    TSliceBox& B = Grid.Box(I);
    if (B.Selected != O.HaveBoxes) continue;
    const TRect R = ClampBox(B, S.Width, S.Height);
    if (R.Width() > 0 && R.Height() > 0) continue;
    B.Selected = !O.HaveBoxes;
    ++Outside;
  }
  return Outside;
}

// Every name settled and checked before the first file is written.
std::vector<TPlannedFile> Plan(const TCutOptions& O, const TGrid& Grid,
                               int64_t Outside) {
  std::vector<TPlannedFile> Files;
  try {
    const TNameTemplate Template(O.NameTemplate);
    Files = PlanCut(Grid, O.HaveBoxes, O.Target,
                    O.HaveNameTemplate ? &Template : nullptr);
  } catch (const ECutPlan& E) {
    throw TCutError{std::string("cannot cut ") + O.Image + ": " + E.what()};
  }
  if (Files.empty())
    throw TCutError{"nothing to write: every box of " + O.Image +
                    (Outside ? " lies in a gutter or outside the picture"
                             : " lies in a gutter")};
  return Files;
}

void CheckNoClobber(const TCutOptions& O,
                    const std::vector<TPlannedFile>& Files) {
  if (!O.NoClobber) return;
  std::vector<std::string> Outputs;
  for (const TPlannedFile& P : Files) Outputs.push_back(P.FileName);
  for (const std::string* F : {&O.SaveGrid, &O.Manifest, &O.Html})
    if (!F->empty()) Outputs.push_back(*F);
  std::string Existing;
  for (const std::string& F : Outputs)
    if (std::filesystem::exists(F))
      Existing += (Existing.empty() ? "" : ", ") + F;
  if (!Existing.empty())
    throw TCutError{"--no-clobber: the cut would overwrite " + Existing +
                    "; nothing was written"};
}

// The boxes of the files, cut at the picture's edges; a cut that would
// write far more than the picture is refused without --force.
std::vector<TRect> CheckedBoxes(const TCutOptions& O, const TCutSource& S,
                                const TGrid& Grid,
                                const std::vector<TPlannedFile>& Files) {
  std::vector<TRect> Boxes;
  int64_t Pixels = 0;
  for (const TPlannedFile& P : Files) {
    Boxes.push_back(ClampBox(Grid.Box(P.Index), S.Width, S.Height));
    Pixels += int64_t(Boxes.back().Width()) * Boxes.back().Height();
  }
  const std::string Overlap =
      OverlapReport(Pixels, int64_t(Files.size()), S.Width, S.Height);
  if (!Overlap.empty() && !O.Force)
    throw TCutError{"cannot cut " + O.Image + ": " + Overlap +
                    "; nothing was written (--force cuts them all the same)"};
  return Boxes;
}

// The folders the files go to, made as mkdir -p makes them.
void MakeFolders(const std::vector<TPlannedFile>& Files) {
  std::set<std::filesystem::path> Made;
  for (const TPlannedFile& P : Files) {
    const std::filesystem::path Folder =
        std::filesystem::path(P.FileName).parent_path();
    if (Folder.empty() || !Made.insert(Folder).second) continue;
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    if (Error)
      throw TCutError{"cannot create the folder " + Folder.string() + ": " +
                      Error.message()};
  }
}

// Writes the files in the plan's order; a failure tells how far it got,
// counting Before files written earlier by the cut of Total.
void WriteSlices(const TCutOptions& O, TCutSource& S, const TGrid& Grid,
                 const std::vector<TPlannedFile>& Files,
                 const std::vector<TRect>& Boxes, size_t Before = 0,
                 size_t Total = 0) {
  const TExportOptions Options{O.JpegQuality, O.GifInterlaced, O.GifTransparent,
                               O.GifLeft,     O.GifTop,        O.WebPLossy};
  const TSliceWriter Writer{S.Picture, &S.Holder, DropTypeOf(O.Target), Options,
                            &S.Alpha};
  size_t Written = 0;
  auto Save = [&](const TPlannedFile& P, const Bitmap& Slice,
                  const Bitmap* Alpha) {
    Attempt("cannot write " + P.FileName,
            [&] { SaveSlice(Writer, Slice, Alpha, P.FileName); });
    ++Written;
  };
  try {
    if (S.Bands) {
      const TRowReader Read = [&](uint8_t* const* Rows, int32_t Count) {
        Attempt("cannot read " + O.Image, [&] {
          ThroughDispatch(ImageFormatOf(O.Image), TCodecDirection::cdLoad,
                          O.Image, [&] { S.Bands->Read(Rows, Count); });
        });
      };
      CutInBands(
          S.Width, Read, Boxes,
          [&](size_t I, const Bitmap& Slice) {
            Save(Files[I], Slice, nullptr);
          },
          BandThreads(*S.Bands));
    } else {
      Bitmap Slice, Alpha;  // one buffer each for every box
      for (const TPlannedFile& P : Files)
        Save(P, BoxPixels(S.Picture, Grid.Box(P.Index), Slice),
             BoxAlpha(Writer, Grid.Box(P.Index), Alpha));
    }
  } catch (const TCutError& E) {
    if (Total == 0) Total = Files.size();
    if (Total == 1) throw;
    throw TCutError{E.Message + "; " +
                    CutStopReport(int64_t(Before + Written), int64_t(Total),
                                  Files[Written].FileName)};
  }
}

// The box numbers of a note, the first ten of them.
std::string BoxNumbers(const std::vector<TPlannedFile>& Files,
                       const std::vector<size_t>& Which) {
  std::string Text;
  for (size_t K = 0; K < Which.size() && K < 10; ++K)
    Text += (K ? ", " : "") + std::to_string(Files[Which[K]].Index);
  if (Which.size() > 10) Text += ", ...";
  return Text;
}

std::string BoxCount(size_t Count) {
  return std::to_string(Count) + (Count == 1 ? " box" : " boxes");
}

// --lossless: the boxes on the JPEG's grid of coding units are copied out
// of its coded blocks; the others are widened to the grid (snap) or coded
// again from the pixels, and a note says which. True when the source's
// data ran out before its picture did.
bool WriteLosslessly(const TCutOptions& O, TCutSource& S, TGrid& Grid,
                     const std::vector<TPlannedFile>& Files,
                     std::vector<TRect> Boxes) {
  std::optional<TFileBytes> Source;
  Attempt("cannot read " + O.Image, [&] { Source.emplace(O.Image); });
  const std::optional<TJpegBlockGrid> Blocks =
      ReadJpegBlockGrid(Source->Bytes());
  if (!Blocks || Blocks->Width != S.Width || Blocks->Height != S.Height)
    throw TCutError{"cannot cut " + O.Image +
                    " losslessly: it is not a JPEG file; nothing was "
                    "written (leave out --lossless to cut it)"};
  const std::string Unit = std::to_string(Blocks->UnitWidth) + " x " +
                           std::to_string(Blocks->UnitHeight);
  std::vector<size_t> Copied, Coded;
  for (size_t I = 0; I < Boxes.size(); ++I) {
    if (OnBlockGrid(*Blocks, Boxes[I])) {
      Copied.push_back(I);
    } else if (O.Lossless == TLossless::llSnap) {
      Boxes[I] = SnapToBlockGrid(*Blocks, Boxes[I]);
      // The records written afterwards show the box as it was cut.
      TSliceBox& B = Grid.Box(Files[I].Index);
      B.Left = Boxes[I].Left;
      B.Top = Boxes[I].Top;
      Coded.push_back(I);
      Copied.push_back(I);
    } else {
      Coded.push_back(I);
    }
  }
  if (O.Lossless == TLossless::llSnap) std::sort(Copied.begin(), Copied.end());
  std::vector<TRect> CopiedBoxes;
  for (size_t I : Copied) CopiedBoxes.push_back(Boxes[I]);
  size_t Written = 0;
  bool EndsEarly = false;
  try {
    EndsEarly = CropJpegLosslessly(
        Source->Bytes(), CopiedBoxes,
        [&](size_t K, std::span<const uint8_t> File) {
          Attempt("cannot write " + Files[Copied[K]].FileName,
                  [&] { WriteFileBytes(Files[Copied[K]].FileName, File); });
          ++Written;
        });
  } catch (const TCutError& E) {
    if (Files.size() == 1) throw;
    throw TCutError{E.Message + "; " +
                    CutStopReport(int64_t(Written), int64_t(Files.size()),
                                  Files[Copied[Written]].FileName)};
  } catch (const ECodecFailure& E) {
    throw TCutError{"cannot cut " + O.Image + " losslessly: " +
                    CodecFailureMessage(TImageFormat::ifJpeg,
                                        TCodecDirection::cdLoad, E, O.Image)};
  }
  Source.reset();
  if (Coded.empty()) return EndsEarly;
  if (O.Lossless == TLossless::llSnap) {
    std::fprintf(stderr,
                 "%s: %s widened to start on the JPEG's %s grid: %s\n",
                 kProgram,
                 (BoxCount(Coded.size()) + (Coded.size() == 1 ? " was" : " were"))
                     .c_str(),
                 Unit.c_str(), BoxNumbers(Files, Coded).c_str());
    return EndsEarly;
  }
  std::fprintf(stderr,
               "%s: %s not start on the JPEG's %s grid and %s coded "
               "again: %s\n",
               kProgram,
               (BoxCount(Coded.size()) + (Coded.size() == 1 ? " does" : " do"))
                   .c_str(),
               Unit.c_str(), Coded.size() == 1 ? "was" : "were",
               BoxNumbers(Files, Coded).c_str());
  std::vector<TPlannedFile> CodedFiles;
  std::vector<TRect> CodedBoxes;
  for (size_t I : Coded) {
    CodedFiles.push_back(Files[I]);
    CodedBoxes.push_back(Boxes[I]);
  }
  ReadPixels(O, S);
  WriteSlices(O, S, Grid, CodedFiles, CodedBoxes, Written, Files.size());
  return EndsEarly;
}

// Where the picture's data ran out, as far as the cut read it.
std::optional<int32_t> MissingFromRow(const TCutSource& S) {
  if (S.Bands) return S.Bands->Rows->MissingFromRow();
  return S.Holder.MissingFromRow();
}

// The cut's exit status: 0, or kEndsEarly when the picture's file ended
// before its picture did (after a warning).
int Cut(const TCutOptions& O) {
  // The format is checked before anything is read, so that a name the
  // writers cannot serve leaves no file behind.
  if (!O.List && DropTypeOf(O.Target) == dtNone)
    throw TCutError{"cannot write " + O.Target +
                    ": its extension names no format kerfa-cut writes (" +
                    WrittenExtensions() + ")"};
  TCutSource S;
  ReadSource(O, S);
  TGrid Grid;
  Grid.SetImageSize(S.Width, S.Height);
  TGutters Gutters;
  MakeGrid(O, S.Picture, Grid, Gutters);
  // The names of a grid file are the boxes' names here too; its selection
  // chooses nothing.
  Grid.ClearSelection();
  SelectBoxes(O, Gutters, Grid);
  if (O.List) {
    ListBoxes(O, S, Gutters, Grid);
    return 0;
  }

  const int64_t Outside = LeaveOutside(O, S, Grid);
  const std::vector<TPlannedFile> Files = Plan(O, Grid, Outside);
  CheckNoClobber(O, Files);
  const std::vector<TRect> Boxes = CheckedBoxes(O, S, Grid, Files);
  MakeFolders(Files);
  if (!O.SaveGrid.empty())
    Attempt("cannot save grid " + O.SaveGrid,
            [&] { Grid.SaveGridFile(O.SaveGrid, TMarksSaved::msNamesOnly); });
  std::optional<int32_t> Missing;
  if (O.Lossless != TLossless::llOff) {
    if (WriteLosslessly(O, S, Grid, Files, Boxes)) Missing = S.Height;
  } else {
    WriteSlices(O, S, Grid, Files, Boxes);
  }
  if (!Missing) Missing = MissingFromRow(S);
  const TSourcePicture Picture{O.Image, S.Width, S.Height};
  if (!O.Manifest.empty())
    Attempt("cannot write the manifest " + O.Manifest,
            [&] { WriteManifest(O.Manifest, Picture, Grid, Files); });
  if (!O.Html.empty())
    Attempt("cannot write the page " + O.Html,
            [&] { WriteHtmlPage(O.Html, Picture, Grid, Files); });
  // A person at a terminal is told where the files went; a script that
  // reads the errors gets none but real ones.
  if (isatty(fileno(stderr))) {
    std::vector<std::string> Names;
    for (const TPlannedFile& P : Files) Names.push_back(P.FileName);
    std::fprintf(stderr, "%s: %s\n", kProgram, WrittenReport(Names).c_str());
  }
  if (Outside)
    std::fprintf(stderr, "%s: %s\n", kProgram, OutsideReport(Outside).c_str());
  if (!Missing) return 0;
  std::fprintf(stderr, "%s: warning: %s\n", kProgram,
               EarlyEndText(O.Image, S.Height, *Missing).c_str());
  return kEndsEarly;
}

// Pictures, bands and a JPEG's blocks are large buffers touched page by
// page, and a cut makes and frees one per file: on 4 KiB pages the system's
// work of mapping them in took more time than the decoding. The C library
// takes its memory settings only at start, so kerfa-cut starts itself once
// more with huge pages and with freed memory kept for the next file, unless
// GLIBC_TUNABLES already says how (the user's settings stand). Should that
// fail, the cut goes on as it is.
void UseLargePages(char** Argv) {
  if (std::getenv("GLIBC_TUNABLES")) return;
  if (::setenv("GLIBC_TUNABLES",
               "glibc.malloc.hugetlb=1:glibc.malloc.trim_threshold=268435456:"
               "glibc.malloc.top_pad=67108864",
               0) != 0)
    return;
  ::execv("/proc/self/exe", Argv);
}

int Run(int Argc, char** Argv) {
  try {
    TCutOptions Options;
    if (!ParseArguments(Argc, Argv, Options)) return 0;
    const int Status = Cut(Options);
    if (std::fflush(stdout) != 0)
      throw TCutError{"cannot write the standard output"};
    return Status;
  } catch (const TUsageError& E) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                 kProgram, E.Message.c_str(), kProgram);
    return kUsage;
  } catch (const TCutError& E) {
    std::fprintf(stderr, "%s: %s\n", kProgram, E.Message.c_str());
    return kFailure;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s: %s\n", kProgram, E.what());
    return kFailure;
  }
}

}  // namespace
}  // namespace kerfa

int main(int Argc, char** Argv) {
  kerfa::UseLargePages(Argv);
  kerfa::InstallCutHost();
  return kerfa::Run(Argc, Argv);
}
