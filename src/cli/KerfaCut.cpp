// kerfa-cut: cuts a picture into slice files from the command line, with
// the program's own grid model and export, and no window.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/BandCut.h"
#include "cli/Content.h"
#include "cli/CutPlan.h"
#include "workspace/GridMaker.h"
#include "cli/Manifest.h"
#include "cli/NameTemplate.h"
#include "cli/SvgModuleLoader.h"
#include "codecs/ImageHolder.h"
#include "codecs/JpegTransform.h"
#include "common/AtomicFile.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/MyProc.h"
#include "common/OrderedWork.h"
#include "common/PixelBudget.h"
#include "common/ReadProgress.h"
#include "workspace/Grid.h"
#include "workspace/SliceExport.h"

namespace kerfa {
namespace {

constexpr const char* kProgram = "kerfa-cut";
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kEndsEarly = 3;

// Stands for each picture's name without folder and extension in the
// target and record names of a cut of several pictures.
constexpr std::string_view kStem = "{stem}";

constexpr const char* kHelp =
    R"(Usage: kerfa-cut [options] IMAGE TARGET
       kerfa-cut [options] IMAGE... TARGET-TEMPLATE
       kerfa-cut [options] -o DIR IMAGE...
       kerfa-cut --list [options] IMAGE [TARGET]

Cuts IMAGE along the lines of a grid and writes every box as an image file
of its own, numbered after TARGET: pic.bmp gives pic0000.bmp, pic0001.bmp,
... The extension of TARGET chooses the format: .bmp, .gif, .jpg, .pcx, .png,
.tga, .webp, or .tif (which receives BMP data). Existing files are
overwritten; a folder that TARGET names and that does not exist is made.
IMAGE may be BMP, GIF, JPEG, PCX, PNG, TGA, TIFF, WebP, WMF or EMF, told by
its content (its signature), or by its extension where the content does not
tell. Boxes reaching past the picture are cut at its edges; boxes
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
                      colour across the whole picture are gutters with a
                      line at each side; a tile of one colour is a gutter
  --auto-depth N      with --auto-grid: search again across each tile the
                      lines make, N levels in all (default 1: the whole
                      picture's rows and columns only)
  --auto-tolerance T  with --auto-grid: a row is one colour when its red,
                      green and blue values each differ by at most T (default
                      0)
  --sprites           a box for each region of pixels that are not empty
                      (see --background), pixels touching at an edge or a
                      corner being one region: its bounding rectangle, in
                      reading order
  --merge N           with --sprites: regions at most N pixels apart across
                      and down are one box
  --gutter N|GX,GY    with --split or --tile: pixels between tiles, the
                      same both ways or GX between columns and GY between
                      rows
  --offset N|X,Y      with --split or --tile: the margin before the first
                      column (X) and row (Y); --split leaves it at the far
                      side too
  --save-grid FILE    also save the grid as a Kerfa grid file (.grd), to open
                      in the window; lines are drawn rows first, top down,
                      then columns, left to right, so boxes are numbered in
                      reading order
Boxes that lie in a gutter are not written.

What the boxes hold:
  --trim              write each box cut to the part that is not empty; a
                      box with nothing in it is not written; the manifest
                      and the atlas record where the part lies in its box
  --skip-empty        do not write a box that holds only empty pixels
  --pad               with --tile: write the tiles cut short by the
                      picture's right and bottom edges at the full tile
                      size, transparent beyond the picture when it has
                      transparency, else filled with the background colour
  --background COLOR  the colour of empty pixels, as #RRGGBB (default: the
                      picture's top-left pixel); fully transparent pixels
                      are empty, and in a picture with transparency only
                      they are unless this is given
  --tolerance T       a pixel is empty when its red, green and blue values
                      each differ from the background's by at most T
                      (default 0)

Names and records:
  --name TEMPLATE     name each file by TEMPLATE, in TARGET's folder and with
                      TARGET's extension: {stem} (TARGET's name without its
                      extension), {index} (the box number, 4 digits), {n}
                      (a counter of the files written, from 0), {name}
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
  --atlas FORMAT FILE
                      also write a texture atlas of IMAGE for sprite
                      engines, FORMAT json-hash (frames keyed by name) or
                      json-array: a frame per file written, named by the
                      file's name relative to FILE's folder, with frame,
                      rotated, trimmed, spriteSourceSize and sourceSize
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
  -j N                cut N pictures at a time (default: one per core)
  --help              show this help and exit
  --version           show the version and exit

Many pictures: each IMAGE may be a folder, which gives the pictures in it
(by their extension). Every picture is cut with the same options, to
TARGET-TEMPLATE with {stem} replaced by the picture's name without its
extension (out/{stem}.png), or with -o DIR into DIR in its own format;
FILE of --manifest, --html, --atlas and --save-grid takes {stem} likewise.
A picture that cannot be cut is reported and the others are cut all the
same. On a terminal a progress line shows the pictures done, the files
written and the time taken; a single picture that takes more than half a
second to read shows the rows read so far.

Picture size: a picture cut in bands (a JPEG, a PNG without transparency or
interlacing, an uncompressed BMP) has no size limit; a picture read whole may
take up to half of the machine's memory. The environment variable
KERFA_MAX_PIXELS sets a limit in pixels instead, for both (0: none beyond
65535 pixels a side and 1 GiB).

Exit status: 0 when every box (of every picture) was written, 1 on an error
(in a cut of many pictures: when one or more of them could not be cut), 2 on
a usage error, 3 when every box was written but a picture's file ends early
(a warning names the rows the data did not reach; they hold what the reader
put in their place).
)";

enum class TGridSource {
  gsNone,
  gsFile,
  gsSplit,
  gsTile,
  gsLines,
  gsAuto,
  gsSprites
};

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
  TTileSpacing Spacing;  // --offset and --gutter
  bool HaveGutter = false;
  bool HaveOffset = false;
  int32_t Tolerance = 0;
  bool HaveTolerance = false;
  int32_t AutoDepth = 1;
  bool HaveAutoDepth = false;
  int32_t Merge = -1;  // --merge; below 0 merges nothing
  // What an empty pixel is, for --trim, --skip-empty, --sprites and
  // --pad's filling: the --background colour, else the picture's top-left
  // pixel, within ContentTolerance.
  std::optional<TColor> Background;
  int32_t ContentTolerance = 0;
  bool HaveContentTolerance = false;
  bool Trim = false;
  bool SkipEmpty = false;
  bool Pad = false;
  std::string Atlas;
  TAtlasFormat AtlasFormat = TAtlasFormat::afJsonHash;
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
  // Several pictures: the pictures or folders given, -o's folder, -j.
  std::vector<std::string> Images;
  std::string OutputFolder;
  // -j, 0 for one per core; in the cut of one picture of several, how many
  // are cut at once.
  int32_t Jobs = 0;
  bool Batch = false;
};

// Thrown for a mistake on the command line; the status is kUsage.
struct TUsageError {
  std::string Message;
};

// Thrown for any other failure; the status is kFailure.
struct TCutError {
  std::string Message;
};

// The lines kerfa-cut writes on stderr. On a terminal, a cut of several
// pictures keeps a progress line at the bottom, which every other line
// clears and draws again; elsewhere (a file, a pipe) there is none.
class TReporter {
 public:
  static TReporter& Get() {
    static TReporter Reporter;
    return Reporter;
  }

  // "kerfa-cut: " and Line.
  void Say(const std::string& Line) {
    const std::lock_guard<std::mutex> Hold(FLock);
    ClearProgress();
    std::fprintf(stderr, "%s: %s\n", kProgram, Line.c_str());
    DrawProgress();
  }

  void StartProgress(size_t Total) {
    const std::lock_guard<std::mutex> Hold(FLock);
    FTotal = Total;
    FStart = std::chrono::steady_clock::now();
    FShown = ::isatty(STDERR_FILENO) == 1;
    FLastDrawn = {};
    DrawProgress();
  }

  // Done of the pictures are cut, Files files written; drawn at most ten
  // times a second, and always the last time.
  void Progress(size_t Done, size_t Files) {
    const std::lock_guard<std::mutex> Hold(FLock);
    FDone = Done;
    FFiles = Files;
    const auto Now = std::chrono::steady_clock::now();
    if (Done < FTotal && Now - FLastDrawn < std::chrono::milliseconds(100))
      return;
    FLastDrawn = Now;
    ClearProgress();
    DrawProgress();
  }

  void EndProgress() {
    const std::lock_guard<std::mutex> Hold(FLock);
    if (FShown) std::fputc('\n', stderr);
    FShown = false;
  }

  // The reading of one picture: on a terminal, once it has taken half a
  // second, a line of the rows made so far, drawn as the batch line is and
  // cleared when the cut ends.
  void StartReading(const std::string& Name) {
    const std::lock_guard<std::mutex> Hold(FLock);
    FReadName = Name;
    FReading = ::isatty(STDERR_FILENO) == 1;
    FStart = std::chrono::steady_clock::now();
    FLastDrawn = {};
  }

  void RowsRead(int64_t Done, int64_t Total) {
    const std::lock_guard<std::mutex> Hold(FLock);
    if (!FReading) return;
    FRowsDone = Done;
    FRowsTotal = Total;
    const auto Now = std::chrono::steady_clock::now();
    if (Now - FStart < std::chrono::milliseconds(500) ||
        Now - FLastDrawn < std::chrono::milliseconds(100))
      return;
    FLastDrawn = Now;
    ClearProgress();
    FShown = true;
    DrawProgress();
  }

  void EndReading() {
    const std::lock_guard<std::mutex> Hold(FLock);
    ClearProgress();
    FShown = false;
    FReading = false;
  }

 private:
  void ClearProgress() {
    if (FShown) std::fputs("\r\033[K", stderr);
  }
  void DrawProgress() {
    if (!FShown) return;
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                      FStart)
            .count();
    if (FReading)
      std::fprintf(stderr, "%s: reading %s: %lld/%lld rows, %.1f s", kProgram,
                   FReadName.c_str(), static_cast<long long>(FRowsDone),
                   static_cast<long long>(FRowsTotal), Seconds);
    else
      std::fprintf(stderr, "%s: %zu/%zu pictures, %zu files, %.1f s",
                   kProgram, FDone, FTotal, FFiles, Seconds);
    std::fflush(stderr);
  }

  std::mutex FLock;
  bool FShown = false;
  size_t FTotal = 0;
  size_t FDone = 0;
  size_t FFiles = 0;
  bool FReading = false;
  std::string FReadName;
  int64_t FRowsDone = 0;
  int64_t FRowsTotal = 0;
  std::chrono::steady_clock::time_point FStart, FLastDrawn;
};

// The reading line of one cut, from its start to its end.
class TReadingLine {
 public:
  explicit TReadingLine(const std::string& Name)
      : FScope([](int64_t Done, int64_t Total) {
          TReporter::Get().RowsRead(Done, Total);
        }) {
    TReporter::Get().StartReading(Name);
  }
  ~TReadingLine() { TReporter::Get().EndReading(); }
  TReadingLine(const TReadingLine&) = delete;
  TReadingLine& operator=(const TReadingLine&) = delete;

 private:
  TReadProgressScope FScope;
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

// "N" (both ways) or "X,Y": whole numbers from 0 to 65535.
void PairArgument(const std::string& Option, const std::string& Text,
                  int32_t& First, int32_t& Second) {
  const std::vector<std::string> Parts = Items(Text);
  if (Parts.size() > 2 || !ParseInt(Parts[0], First) ||
      !ParseInt(Parts.back(), Second) || First < 0 || Second < 0 ||
      First > 65535 || Second > 65535)
    throw TUsageError{Option +
                      " wants N or X,Y, whole numbers from 0 to 65535, not '" +
                      Text + "'"};
}

// "#RRGGBB" or "RRGGBB".
TColor ColourArgument(const std::string& Option, const std::string& Text) {
  const std::string_view Hex =
      std::string_view(Text).substr(!Text.empty() && Text[0] == '#');
  uint32_t Value = 0;
  const auto [End, Ec] =
      std::from_chars(Hex.data(), Hex.data() + Hex.size(), Value, 16);
  if (Hex.size() != 6 || Ec != std::errc() || End != Hex.data() + Hex.size())
    throw TUsageError{Option + " wants a colour as #RRGGBB, not '" + Text +
                      "'"};
  return RGB(uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value));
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
  int32_t Values;  // how many values follow it
  void (*Apply)(TCutOptions& O, const std::string& Name,
                const std::string& Value, const std::string& Second);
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
    {"--grid", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       SetSource(O, TGridSource::gsFile, N);
       O.Grid = V;
     }},
    {"--split", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       SetSource(O, TGridSource::gsSplit, N);
       SizeArgument(N, V, O.Across, O.Down);
     }},
    {"--tile", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       SetSource(O, TGridSource::gsTile, N);
       SizeArgument(N, V, O.Across, O.Down);
     }},
    {"--lines", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       SetSource(O, TGridSource::gsLines, N);
       O.Lines = LineList(V);
     }},
    {"--auto-grid", 0,
     [](TCutOptions& O, TValue N, TValue, TValue) {
       SetSource(O, TGridSource::gsAuto, N);
     }},
    {"--auto-tolerance", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.Tolerance = IntArgument(N, V, 0, kMaxTolerance);
       O.HaveTolerance = true;
     }},
    {"--gutter", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       PairArgument(N, V, O.Spacing.GutterX, O.Spacing.GutterY);
       O.HaveGutter = true;
     }},
    {"--offset", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       PairArgument(N, V, O.Spacing.OffsetX, O.Spacing.OffsetY);
       O.HaveOffset = true;
     }},
    {"--auto-depth", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.AutoDepth = IntArgument(N, V, 1, kMaxDepth);
       O.HaveAutoDepth = true;
     }},
    {"--sprites", 0,
     [](TCutOptions& O, TValue N, TValue, TValue) {
       SetSource(O, TGridSource::gsSprites, N);
     }},
    {"--merge", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.Merge = IntArgument(N, V, 0, 65535);
     }},
    {"--background", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.Background = ColourArgument(N, V);
     }},
    {"--tolerance", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.ContentTolerance = IntArgument(N, V, 0, 255);
       O.HaveContentTolerance = true;
     }},
    {"--trim", 0, [](TCutOptions& O, TValue, TValue, TValue) { O.Trim = true; }},
    {"--skip-empty", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.SkipEmpty = true; }},
    {"--pad", 0, [](TCutOptions& O, TValue, TValue, TValue) { O.Pad = true; }},
    {"--atlas", 2,
     [](TCutOptions& O, TValue N, TValue Format, TValue File) {
       if (Format == "json-hash")
         O.AtlasFormat = TAtlasFormat::afJsonHash;
       else if (Format == "json-array")
         O.AtlasFormat = TAtlasFormat::afJsonArray;
       else
         throw TUsageError{N + " wants the format json-hash or json-array, "
                               "not '" + Format + "'"};
       O.Atlas = File;
     }},
    {"-o", 1,
     [](TCutOptions& O, TValue, TValue V, TValue) { O.OutputFolder = V; }},
    {"-j", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.Jobs = IntArgument(N, V, 1, 256);
     }},
    {"--save-grid", 1,
     [](TCutOptions& O, TValue, TValue V, TValue) { O.SaveGrid = V; }},
    {"--name", 1,
     [](TCutOptions& O, TValue, TValue V, TValue) {
       O.NameTemplate = V;
       O.HaveNameTemplate = true;
     }},
    {"--no-clobber", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.NoClobber = true; }},
    {"--force", 0, [](TCutOptions& O, TValue, TValue, TValue) { O.Force = true; }},
    {"--manifest", 1,
     [](TCutOptions& O, TValue, TValue V, TValue) { O.Manifest = V; }},
    {"--html", 1, [](TCutOptions& O, TValue, TValue V, TValue) { O.Html = V; }},
    {"--boxes", 1,
     [](TCutOptions& O, TValue, TValue V, TValue) {
       O.Boxes = BoxList(V);
       O.HaveBoxes = true;
     }},
    {"--list", 0, [](TCutOptions& O, TValue, TValue, TValue) { O.List = true; }},
    {"--jpeg-quality", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.JpegQuality = IntArgument(N, V, 0, 100);
     }},
    {"--webp-lossy", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.WebPLossy = true; }},
    {"--gif-interlaced", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.GifInterlaced = true; }},
    {"--gif-transparent", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.GifTransparent = true; }},
    {"--gif-left", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.GifLeft = IntArgument(N, V, 0, 65535);
     }},
    {"--gif-top", 1,
     [](TCutOptions& O, TValue N, TValue V, TValue) {
       O.GifTop = IntArgument(N, V, 0, 65535);
     }},
    {"--lossless", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.Lossless = TLossless::llExact; }},
    {"--lossless=snap", 0,
     [](TCutOptions& O, TValue, TValue, TValue) { O.Lossless = TLossless::llSnap; }},
};

// Options that only mean something beside others.
void CheckCombinations(const TCutOptions& O) {
  const bool Tiles =
      O.Source == TGridSource::gsSplit || O.Source == TGridSource::gsTile;
  if (O.HaveGutter && !Tiles)
    throw TUsageError{"--gutter goes with --split or --tile"};
  if (O.HaveOffset && !Tiles)
    throw TUsageError{"--offset goes with --split or --tile"};
  if (O.HaveTolerance && O.Source != TGridSource::gsAuto)
    throw TUsageError{"--auto-tolerance goes with --auto-grid"};
  if (O.HaveAutoDepth && O.Source != TGridSource::gsAuto)
    throw TUsageError{"--auto-depth goes with --auto-grid"};
  if (O.Merge >= 0 && O.Source != TGridSource::gsSprites)
    throw TUsageError{"--merge goes with --sprites"};
  if (O.Pad && O.Source != TGridSource::gsTile)
    throw TUsageError{"--pad goes with --tile"};
  if (O.Pad && O.Trim)
    throw TUsageError{"--pad and --trim do not go together"};
  if (O.Source == TGridSource::gsSprites && !O.SaveGrid.empty())
    throw TUsageError{
        "--save-grid cannot save sprites: a grid file holds lines"};
  const bool Content = O.Trim || O.SkipEmpty || O.Pad ||
                       O.Source == TGridSource::gsSprites;
  if ((O.Background || O.HaveContentTolerance) && !Content)
    throw TUsageError{
        "--background and --tolerance go with --trim, --skip-empty, --pad or "
        "--sprites"};
  if (O.Lossless != TLossless::llOff && (O.Trim || O.SkipEmpty || O.Pad))
    throw TUsageError{
        "--lossless copies whole boxes: it does not go with --trim, "
        "--skip-empty or --pad"};
  if (O.List && (O.Jobs || !O.OutputFolder.empty()))
    throw TUsageError{"--list takes one IMAGE, without -o or -j"};
}

// IMAGE and TARGET; or several pictures and folders and a TARGET with
// {stem}, or pictures and folders written into -o's folder.
void TakePositional(const std::vector<std::string>& Positional,
                    TCutOptions& O) {
  if (O.List) {
    if (Positional.empty() || Positional.size() > 2)
      throw TUsageError{"--list expects IMAGE and at most TARGET"};
    O.Image = Positional[0];
    if (Positional.size() == 2) O.Target = Positional[1];
    return;
  }
  if (!O.OutputFolder.empty()) {
    if (Positional.empty())
      throw TUsageError{"expected IMAGE... to cut into " + O.OutputFolder};
    O.Images = Positional;
    O.Batch = true;
    return;
  }
  if (Positional.size() < 2) throw TUsageError{"expected IMAGE and TARGET"};
  O.Images.assign(Positional.begin(), Positional.end() - 1);
  O.Target = Positional.back();
  O.Batch = O.Images.size() > 1 || O.Jobs ||
            O.Target.find(kStem) != std::string::npos ||
            std::filesystem::is_directory(O.Images[0]);
  if (!O.Batch) O.Image = O.Images[0];
}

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
    std::string Values[2];
    if (I + Row->Values >= Argc)
      throw TUsageError{Arg + (Row->Values == 1 ? " wants a value"
                                                : " wants two values")};
    for (int32_t K = 0; K < Row->Values; ++K) Values[K] = Argv[++I];
    Row->Apply(O, Arg, Values[0], Values[1]);
  }
  CheckCombinations(O);
  if (O.HaveNameTemplate) try {
      TNameTemplate Check(O.NameTemplate);
    } catch (const ENameTemplate& E) {
      throw TUsageError{std::string("--name: ") + E.what()};
    }
  TakePositional(Positional, O);
  if (O.Lossless != TLossless::llOff && !O.List && O.OutputFolder.empty() &&
      DropTypeOf(O.Target) != dtJpg)
    throw TUsageError{"--lossless writes JPEG files: TARGET must end in .jpg"};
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

// A note on stderr; in a cut of several pictures it names the picture.
void Note(const TCutOptions& O, const std::string& Text) {
  TReporter::Get().Say((O.Batch ? O.Image + ": " : "") + Text);
}

// The settings of a split, tiled or found grid, as the window's grid maker
// takes them too.
TGridRecipe Recipe(const TCutOptions& O) {
  TGridRecipe R;
  R.Method = O.Source == TGridSource::gsSplit  ? TGridMethod::gmSplit
             : O.Source == TGridSource::gsTile ? TGridMethod::gmTile
                                               : TGridMethod::gmAuto;
  R.Across = O.Across;
  R.Down = O.Down;
  R.Spacing = O.Spacing;
  R.Tolerance = O.Tolerance;
  R.Depth = O.AutoDepth;
  return R;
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
      case TGridSource::gsTile:
      case TGridSource::gsAuto:
        MakeGrid(Grid, Recipe(O), Picture, Gutters);
        break;
      case TGridSource::gsLines:
        MakeLineGrid(Grid, O.Lines);
        break;
      case TGridSource::gsSprites:
        break;
    }
  } catch (const EGridMaker& E) {
    throw TCutError{"cannot cut " + O.Image + ": " + E.what()};
  }
  Grid.SetLockGrid(true);
}

// Whether the cut looks at what the pixels hold: a grid or sprites found
// in them, slices trimmed, left out when empty or padded.
bool ReadsContent(const TCutOptions& O) {
  return O.Source == TGridSource::gsAuto ||
         O.Source == TGridSource::gsSprites || O.Trim || O.SkipEmpty || O.Pad;
}

// The picture in bands, or nothing when the cut takes the whole picture: a
// cut that reads what the pixels hold, or a list. KERFA_CUT_BANDS=off
// always takes the whole picture.
std::unique_ptr<TBandSource> OpenBands(const TCutOptions& O,
                                       TImageHolder& Holder,
                                       TImageFormat Format) {
  const char* Setting = std::getenv("KERFA_CUT_BANDS");
  if ((Setting && std::string(Setting) == "off") || O.List || ReadsContent(O))
    return nullptr;
  return OpenBandSource(O.Image, Holder, Format);
}

// KERFA_CUT_THREADS (1 or 2), for comparisons; nothing when unset.
std::optional<int> ThreadSetting() {
  const char* Setting = std::getenv("KERFA_CUT_THREADS");
  if (Setting && std::string(Setting) == "1") return 1;
  if (Setting && std::string(Setting) == "2") return 2;
  return std::nullopt;
}

// Two threads where the machine has two cores and no other picture is cut
// beside this one (pictures cut side by side keep the cores busy already).
bool SecondCoreFree(const TCutOptions& O) {
  return O.Jobs <= 1 && std::thread::hardware_concurrency() > 1;
}

// Threads for a cut in bands: two where the second core is free and the
// rows cost a decoder's work. Reading a BMP's rows is a copy: on a thread of
// its own it gained nothing measurable and took a second band of memory.
int BandThreads(const TCutOptions& O, const TBandSource& Source) {
  if (const std::optional<int> Set = ThreadSetting()) return *Set;
  return Source.Decodes && SecondCoreFree(O) ? 2 : 1;
}

// Threads coding the files of a lossless cut.
int LosslessThreads(const TCutOptions& O) {
  if (const std::optional<int> Set = ThreadSetting()) return *Set;
  return SecondCoreFree(O) ? 2 : 1;
}

// Threads encoding the slices of a cut side by side, while their files are
// written in order: two where the second core is free and the target's
// encoder compresses (a BMP, TGA or PCX slice is little more than a copy);
// none to encode each slice in its turn. JPEG tiles cost about what
// decoding their rows costs: where a thread of its own decodes the rows
// (RowsAside), coding them in turn keeps both cores busy already, and
// measured faster than coding them side by side.
int SliceCoders(const TCutOptions& O, bool RowsAside) {
  if (ThreadSetting() == 1) return 0;
  const int Two = ThreadSetting() == 2 || SecondCoreFree(O) ? 2 : 0;
  switch (ImageFormatOf(O.Target)) {
    case TImageFormat::ifPng:
    case TImageFormat::ifWebP:
    case TImageFormat::ifGif:
      return Two;
    case TImageFormat::ifJpeg:
      return RowsAside ? 0 : Two;
    default:
      return 0;
  }
}

// The picture as the cut reads it: its size from the header alone (a list
// that does not look at the pixels), its rows in bands, or the whole.
struct TCutSource {
  TImageHolder Holder;
  // The format its content shows, whatever its name says.
  TImageFormat Format = TImageFormat::ifBmp;
  std::optional<TImageHeader> Header;
  std::unique_ptr<TBandSource> Bands;
  Bitmap Picture;
  Bitmap Alpha;  // the picture's alpha plane; empty for an opaque one
  int32_t Width = 0;
  int32_t Height = 0;
};

// Reads the pixels into S: in bands where the cut allows, else whole.
void ReadPixels(const TCutOptions& O, TCutSource& S) {
  S.Bands = OpenBands(O, S.Holder, S.Format);
  if (S.Bands) {
    S.Width = S.Bands->Width;
    S.Height = S.Bands->Height;
    return;
  }
  Attempt("cannot read " + O.Image, [&] {
    TLoadedPicture Loaded = LoadPicture(O.Image, &S.Holder, S.Format);
    S.Picture = std::move(Loaded.Picture);
    S.Alpha = std::move(Loaded.Alpha);
  });
  // A bilevel picture stays at 1 bit, which the writers take; the search
  // for gutters and sprites, trimming and padding read 24-bit pixels.
  if (ReadsContent(O)) S.Picture.SetPixelFormat(PixelFormat::pf24bit);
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
  S.Format = ContentFormatOf(O.Image);
  // Where the header does not tell, decoding does, and reports a file it
  // cannot read in its own words.
  if ((O.List || O.Lossless != TLossless::llOff) && !ReadsContent(O))
    try {
      S.Header = ReadImageHeader(O.Image, S.Format);
    } catch (const std::exception&) {
    }
  if (S.Header) {
    // The pixel budget holds for a list as for a cut.
    Attempt("cannot read " + O.Image, [&] {
      ThroughDispatch(
          S.Format, TCodecDirection::cdLoad, O.Image,
          [&] { CheckPixelBudget(S.Header->Width, S.Header->Height); });
    });
    S.Width = S.Header->Width;
    S.Height = S.Header->Height;
    return;
  }
  ReadPixels(O, S);
}

// The test for empty pixels: transparent ones, and those of the
// --background colour, else of the picture's top-left pixel, within
// --tolerance.
TContentTest ContentTest(const TCutOptions& O, const TCutSource& S) {
  // A picture with transparency has its empty pixels marked already,
  // unless a background colour is given too.
  const bool ByColour = S.Alpha.Empty() || O.Background;
  return TContentTest(S.Picture, S.Alpha.Empty() ? nullptr : &S.Alpha,
                      ByColour ? std::optional<TColor>(O.Background.value_or(
                                     S.Picture.Pixel(0, 0)))
                               : std::nullopt,
                      O.ContentTolerance);
}

// The boxes a cut chooses from, the grid's or the sprites found, and which
// of them lie in a gutter.
struct TBoxTable {
  std::vector<TSliceBox> Boxes;
  std::vector<bool> Gutter;
};

TSliceBox AsBox(const TRect& R) {
  TSliceBox B;
  B.Left = R.Left;
  B.Top = R.Top;
  B.Right = R.Right;
  B.Bottom = R.Bottom;
  return B;
}

TBoxTable MakeBoxes(const TCutOptions& O, const TCutSource& S, TGrid& Grid) {
  TBoxTable T;
  if (O.Source == TGridSource::gsSprites) {
    for (const TRect& R : FindSprites(ContentTest(O, S), O.Merge)) {
      TSliceBox B = AsBox(R);
      B.Name = "Box" + BoxNumberText(int32_t(T.Boxes.size()));
      T.Boxes.push_back(B);
      T.Gutter.push_back(false);
    }
    return T;
  }
  TGutters Gutters;
  MakeGrid(O, S.Picture, Grid, Gutters);
  for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
    // The names of a grid file are the boxes' names here too; its
    // selection chooses nothing.
    T.Boxes.push_back(Grid.Box(I));
    T.Boxes.back().Selected = false;
    T.Gutter.push_back(Gutters.Holds(Grid.Box(I)));
  }
  return T;
}

// The boxes --boxes names; without it every box outside the gutters, as
// the cut button writes the unselected boxes. In the table's order.
std::vector<int32_t> ChooseBoxes(const TCutOptions& O, const TBoxTable& T) {
  std::vector<bool> Chosen(T.Boxes.size(), false);
  for (int32_t Index : O.Boxes) {
    if (Index >= int32_t(T.Boxes.size()))
      throw TCutError{"there is no box " + std::to_string(Index) + ": " +
                      (O.Source == TGridSource::gsSprites ? "there are "
                                                          : "the grid makes ") +
                      std::to_string(T.Boxes.size()) +
                      " boxes, numbered from 0"};
    Chosen[Index] = true;
  }
  std::vector<int32_t> Result;
  for (int32_t I = 0; I < int32_t(T.Boxes.size()); ++I)
    if (O.HaveBoxes ? Chosen[I] : !T.Gutter[I]) Result.push_back(I);
  return Result;
}

// Each box as a cut writes it, cut at the picture's edges; a box with no
// pixel in the picture is left out, with the note a cut gives on it.
void ListBoxes(const TCutOptions& O, const TCutSource& S, const TBoxTable& T,
               const TGrid& Grid) {
  if (!O.SaveGrid.empty())
    Attempt("cannot save grid " + O.SaveGrid,
            [&] { Grid.SaveGridFile(O.SaveGrid, TMarksSaved::msNamesOnly); });
  int64_t Outside = 0;
  for (size_t I = 0; I < T.Boxes.size(); ++I) {
    const TSliceBox& B = T.Boxes[I];
    const TRect R = ClampBox(B, S.Width, S.Height);
    if (R.Empty()) {
      ++Outside;
      continue;
    }
    std::printf("%zu %d %d %d %d %s%s\n", I, R.Left, R.Top, R.Width(),
                R.Height(), B.Name.c_str(), T.Gutter[I] ? " gutter" : "");
  }
  if (Outside)
    std::fprintf(stderr, "%s: %s\n", kProgram, OutsideReport(Outside).c_str());
}

// What was left out of a cut, and why.
struct TLeftOut {
  int64_t Outside = 0;  // no pixel in the picture (a grid made on a larger one)
  int64_t Empty = 0;    // nothing but empty pixels, with --trim or --skip-empty
};

// The chosen boxes as they are written: cut at the picture's edges, edge
// tiles padded to the tile's size, trimmed to what they hold; a box with
// no pixel in the picture, or with nothing in it when trimmed or when
// empty boxes are skipped, is left out.
std::vector<TCutBox> ShapeBoxes(const TCutOptions& O, const TCutSource& S,
                                const TBoxTable& T,
                                const std::vector<int32_t>& Chosen,
                                TLeftOut& LeftOut) {
  std::optional<TContentTest> Content;
  if (O.Trim || O.SkipEmpty) Content.emplace(ContentTest(O, S));
  std::vector<TCutBox> Result;
  for (int32_t I : Chosen) {
    const TSliceBox& B = T.Boxes[I];
    TCutBox C{I, B, ClampBox(B, S.Width, S.Height), {}};
    if (C.Frame.Empty()) {
      ++LeftOut.Outside;
      continue;
    }
    C.Canvas = C.Frame;
    if (O.Pad) {
      if (B.Right >= S.Width && C.Frame.Width() < O.Across)
        C.Canvas.Right = C.Canvas.Left + O.Across;
      if (B.Bottom >= S.Height && C.Frame.Height() < O.Down)
        C.Canvas.Bottom = C.Canvas.Top + O.Down;
    }
    if (Content) {
      const TRect Inner = Content->ContentBounds(C.Frame);
      if (Inner.Empty()) {
        ++LeftOut.Empty;
        continue;
      }
      if (O.Trim) C.Frame = Inner;
    }
    Result.push_back(C);
  }
  return Result;
}

// Every name settled and checked before the first file is written.
std::vector<TPlannedFile> Plan(const TCutOptions& O,
                               const std::vector<TCutBox>& Boxes,
                               const TLeftOut& LeftOut) {
  std::vector<TPlannedFile> Files;
  try {
    const TNameTemplate Template(O.NameTemplate);
    Files =
        PlanCut(Boxes, O.Target, O.HaveNameTemplate ? &Template : nullptr);
  } catch (const ECutPlan& E) {
    throw TCutError{std::string("cannot cut ") + O.Image + ": " + E.what()};
  }
  if (Files.empty()) {
    std::string Where = "lies in a gutter";
    if (LeftOut.Outside) Where += " or outside the picture";
    if (LeftOut.Empty) Where += " or holds nothing";
    throw TCutError{"nothing to write: every box of " + O.Image + " " + Where};
  }
  return Files;
}

void CheckNoClobber(const TCutOptions& O,
                    const std::vector<TPlannedFile>& Files) {
  if (!O.NoClobber) return;
  std::vector<std::string> Outputs;
  for (const TPlannedFile& P : Files) Outputs.push_back(P.FileName);
  for (const std::string* F : {&O.SaveGrid, &O.Manifest, &O.Html, &O.Atlas})
    if (!F->empty()) Outputs.push_back(*F);
  std::string Existing;
  for (const std::string& F : Outputs)
    if (std::filesystem::exists(F))
      Existing += (Existing.empty() ? "" : ", ") + F;
  if (!Existing.empty())
    throw TCutError{"--no-clobber: the cut would overwrite " + Existing +
                    "; nothing was written"};
}

// The frames of the files; a cut that would write far more than the
// picture is refused without --force.
std::vector<TRect> CheckedBoxes(const TCutOptions& O, const TCutSource& S,
                                const std::vector<TPlannedFile>& Files) {
  std::vector<TRect> Boxes;
  int64_t Pixels = 0;
  for (const TPlannedFile& P : Files) {
    Boxes.push_back(P.Frame);
    Pixels += int64_t(P.Canvas.Width()) * P.Canvas.Height();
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

// Every pixel of Result set to the Size bytes at Pixel.
void FillPixels(Bitmap& Result, const uint8_t* Pixel, size_t Size) {
  for (int32_t Y = 0; Y < Result.Height(); ++Y) {
    uint8_t* Row = Result.ScanLine(Y);
    for (int32_t X = 0; X < Result.Width(); ++X)
      std::copy_n(Pixel, Size, Row + size_t(X) * Size);
  }
}

// Pixels, the frame's, on a canvas of Fill: an edge tile padded to the
// tile's size.
const Bitmap& PlaceOnCanvas(const Bitmap& Pixels, const TRect& Frame,
                            const TRect& Canvas, TColor Fill, Bitmap& Result) {
  Result.SetSizeForOverwrite(Canvas.Width(), Canvas.Height());
  const TBGR F = ColorToBGR(Fill);
  const uint8_t Pixel[3] = {F.B, F.G, F.R};
  FillPixels(Result, Pixel, 3);
  const int32_t Left = Frame.Left - Canvas.Left;
  for (int32_t Y = 0; Y < Pixels.Height(); ++Y)
    std::copy_n(Pixels.ScanLine(Y), size_t(Pixels.Width()) * 3,
                Result.ScanLine(Frame.Top - Canvas.Top + Y) + size_t(Left) * 3);
  return Result;
}

// The alpha plane of a padded slice: the frame's (opaque where Plane is
// null) on a transparent canvas of Fill.
const Bitmap& PlaneOnCanvas(const Bitmap& Pixels, const Bitmap* Plane,
                            const TRect& Frame, const TRect& Canvas,
                            TColor Fill, Bitmap& Result) {
  Result = Bitmap::ForOverwrite(Canvas.Width(), Canvas.Height(),
                                PixelFormat::pf32bit);
  const TBGR F = ColorToBGR(Fill);
  const uint8_t Pixel[4] = {F.B, F.G, F.R, 0};
  FillPixels(Result, Pixel, 4);
  const int32_t Left = Frame.Left - Canvas.Left;
  for (int32_t Y = 0; Y < Pixels.Height(); ++Y) {
    uint8_t* To = Result.ScanLine(Frame.Top - Canvas.Top + Y) + size_t(Left) * 4;
    if (Plane) {
      std::copy_n(Plane->ScanLine(Y), size_t(Pixels.Width()) * 4, To);
      continue;
    }
    const uint8_t* From = Pixels.ScanLine(Y);
    for (int32_t X = 0; X < Pixels.Width(); ++X) {
      std::copy_n(From + 3 * X, 3, To + 4 * X);
      To[4 * X + 3] = 255;
    }
  }
  return Result;
}

// Writes the files in the plan's order; a failure tells how far it got,
// counting Before files written earlier by the cut of Total.
void WriteSlices(const TCutOptions& O, TCutSource& S,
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
  // Slices encoded side by side: each into memory on a worker, its files
  // written here once those before it are.
  auto SaveInto = [&](std::vector<TCapturedFile>& Made, const TPlannedFile& P,
                      const Bitmap& Slice, const Bitmap* Alpha) {
    TSaveCapture Capture(Made);
    Attempt("cannot write " + P.FileName,
            [&] { SaveSlice(Writer, Slice, Alpha, P.FileName); });
  };
  auto WriteOut = [&](const TPlannedFile& P,
                      const std::vector<TCapturedFile>& Made) {
    Attempt("cannot write " + P.FileName, [&] {
      for (const TCapturedFile& F : Made) WriteFileBytes(F.FileName, F.Bytes);
    });
    ++Written;
  };
  try {
    if (S.Bands) {
      // Rows may be read on a thread of their own, which has no hook.
      int64_t RowsDone = 0;
      const TRowReader Read = [&](uint8_t* const* Rows, int32_t Count) {
        Attempt("cannot read " + O.Image, [&] {
          ThroughDispatch(S.Format, TCodecDirection::cdLoad, O.Image,
                          [&] { S.Bands->Read(Rows, Count); });
        });
        RowsDone += Count;
        if (!O.Batch) TReporter::Get().RowsRead(RowsDone, S.Height);
      };
      // A slice encoded on another thread keeps its files in memory until
      // the ones before it are written.
      struct TCoded {
        Bitmap Pixels;
        std::vector<TCapturedFile> Files;
      };
      const int Threads = BandThreads(O, *S.Bands);
      const int Coders = SliceCoders(O, Threads > 1);
      TSpares<Bitmap> Spares;
      TOrderedWork Coding(Coders, size_t(Coders) * 2);
      CutInBands(
          S.Width, Read, Boxes,
          [&](size_t I, const Bitmap& Slice) {
            if (Coders == 0) return Save(Files[I], Slice, nullptr);
            auto Coded = std::make_shared<TCoded>();
            Coded->Pixels = Spares.Take();
            Coded->Pixels.SetSizeForOverwrite(Slice.Width(), Slice.Height());
            for (int32_t Y = 0; Y < Slice.Height(); ++Y)
              std::memcpy(Coded->Pixels.ScanLine(Y), Slice.ScanLine(Y),
                          size_t(Slice.Width()) * 3);
            // The jobs run after this call: they name the file by number.
            Coding.Add(
                [&, I, Coded] {
                  SaveInto(Coded->Files, Files[I], Coded->Pixels, nullptr);
                  Spares.Give(std::move(Coded->Pixels));
                },
                [&, I, Coded] { WriteOut(Files[I], Coded->Files); });
          },
          Threads);
      Coding.Drain();
    } else {
      // The buffers a slice is made in, used again for the next one.
      struct TSliceBuffers {
        Bitmap Slice, Alpha, Padded, PaddedAlpha;
      };
      const TColor Fill = O.Background.value_or(S.Picture.Pixel(0, 0));
      auto Make = [&](const TPlannedFile& P, TSliceBuffers& B,
                      const auto& SaveIt) {
        const TSliceBox Frame = AsBox(P.Frame);
        const Bitmap& Pixels = BoxPixels(S.Picture, Frame, B.Slice);
        const Bitmap* Plane = BoxAlpha(Writer, Frame, B.Alpha);
        // A trimmed slice is its frame alone; a padded one its canvas,
        // transparent around the frame when the picture has transparency.
        if (!O.Pad || P.Canvas == P.Frame) return SaveIt(P, Pixels, Plane);
        SaveIt(P, PlaceOnCanvas(Pixels, P.Frame, P.Canvas, Fill, B.Padded),
               S.Alpha.Empty() ? nullptr
                               : &PlaneOnCanvas(Pixels, Plane, P.Frame,
                                                P.Canvas, Fill, B.PaddedAlpha));
      };
      const int Coders = SliceCoders(O, false);
      if (Coders == 0) {
        TSliceBuffers Buffers;
        for (const TPlannedFile& P : Files) Make(P, Buffers, Save);
      } else {
        // Each slice made and encoded on a worker from the picture, which
        // is only read, into buffers of its own; its files are written in
        // order here.
        TSpares<TSliceBuffers> Spares;
        TOrderedWork Coding(Coders, size_t(Coders) * 2);
        for (size_t I = 0; I < Files.size(); ++I) {
          auto Made = std::make_shared<std::vector<TCapturedFile>>();
          Coding.Add(
              [&, I, Made] {
                TSliceBuffers Buffers = Spares.Take();
                Make(Files[I], Buffers,
                     [&](const TPlannedFile& F, const Bitmap& Pixels,
                         const Bitmap* Plane) {
                       SaveInto(*Made, F, Pixels, Plane);
                     });
                Spares.Give(std::move(Buffers));
              },
              [&, I, Made] { WriteOut(Files[I], *Made); });
        }
        Coding.Drain();
      }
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
bool WriteLosslessly(const TCutOptions& O, TCutSource& S,
                     std::vector<TPlannedFile>& Files,
                     std::vector<TRect> Boxes) {
  std::optional<TFileBytes> Source;
  Attempt("cannot read " + O.Image, [&] { Source.emplace(O.Image); });
  Source->Prefetch();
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
      TPlannedFile& P = Files[I];
      P.Box.Left = Boxes[I].Left;
      P.Box.Top = Boxes[I].Top;
      P.Frame = P.Canvas = Boxes[I];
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
  // Each file is written beside its place by the thread that made it and
  // put in place here, in order: a failure stops the files at the box that
  // failed, and the files made ahead of it are taken away unseen.
  struct TStaged {
    std::unique_ptr<TAtomicFile> File;
    std::exception_ptr Failure;
  };
  std::vector<TStaged> Staged(CopiedBoxes.size());
  try {
    EndsEarly = CropJpegLosslessly(
        Source->Bytes(), CopiedBoxes,
        [&](size_t K, std::span<const uint8_t>) {
          Attempt("cannot write " + Files[Copied[K]].FileName, [&] {
            TStaged Made = std::move(Staged[K]);
            if (Made.Failure) std::rethrow_exception(Made.Failure);
            Made.File->Commit();
          });
          ++Written;
        },
        LosslessThreads(O),
        [&](size_t K, std::span<const uint8_t> Bytes) {
          try {
            auto File = std::make_unique<TAtomicFile>(Files[Copied[K]].FileName);
            File->Write(Bytes);
            Staged[K].File = std::move(File);
          } catch (...) {
            Staged[K].Failure = std::current_exception();
          }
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
    Note(O, BoxCount(Coded.size()) + (Coded.size() == 1 ? " was" : " were") +
                " widened to start on the JPEG's " + Unit +
                " grid: " + BoxNumbers(Files, Coded));
    return EndsEarly;
  }
  Note(O, BoxCount(Coded.size()) + (Coded.size() == 1 ? " does" : " do") +
              " not start on the JPEG's " + Unit + " grid and " +
              (Coded.size() == 1 ? "was" : "were") +
              " coded again: " + BoxNumbers(Files, Coded));
  std::vector<TPlannedFile> CodedFiles;
  std::vector<TRect> CodedBoxes;
  for (size_t I : Coded) {
    CodedFiles.push_back(Files[I]);
    CodedBoxes.push_back(Boxes[I]);
  }
  ReadPixels(O, S);
  WriteSlices(O, S, CodedFiles, CodedBoxes, Written, Files.size());
  return EndsEarly;
}

// Where the picture's data ran out, as far as the cut read it.
std::optional<int32_t> MissingFromRow(const TCutSource& S) {
  if (S.Bands) return S.Bands->Rows->MissingFromRow();
  return S.Holder.MissingFromRow();
}

// What a cut did: the files it wrote, and its exit status: 0, or
// kEndsEarly when the picture's file ended before its picture did (after a
// warning).
struct TCutDone {
  size_t Files = 0;
  int Status = 0;
};

// Cuts O.Image.
TCutDone Cut(const TCutOptions& O) {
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
  const TBoxTable Table = MakeBoxes(O, S, Grid);
  if (O.List) {
    ListBoxes(O, S, Table, Grid);
    return {};
  }

  TLeftOut LeftOut;
  std::vector<TPlannedFile> Files =
      Plan(O, ShapeBoxes(O, S, Table, ChooseBoxes(O, Table), LeftOut), LeftOut);
  CheckNoClobber(O, Files);
  const std::vector<TRect> Boxes = CheckedBoxes(O, S, Files);
  MakeFolders(Files);
  if (!O.SaveGrid.empty())
    Attempt("cannot save grid " + O.SaveGrid,
            [&] { Grid.SaveGridFile(O.SaveGrid, TMarksSaved::msNamesOnly); });
  std::optional<int32_t> Missing;
  if (O.Lossless != TLossless::llOff) {
    if (WriteLosslessly(O, S, Files, Boxes)) Missing = S.Height;
  } else {
    WriteSlices(O, S, Files, Boxes);
  }
  if (!Missing) Missing = MissingFromRow(S);
  const TSourcePicture Picture{O.Image, S.Width, S.Height, !S.Alpha.Empty()};
  if (!O.Manifest.empty())
    Attempt("cannot write the manifest " + O.Manifest,
            [&] { WriteManifest(O.Manifest, Picture, Files); });
  if (!O.Html.empty())
    Attempt("cannot write the page " + O.Html,
            [&] { WriteHtmlPage(O.Html, Picture, Files); });
  if (!O.Atlas.empty())
    Attempt("cannot write the atlas " + O.Atlas,
            [&] { WriteAtlas(O.Atlas, O.AtlasFormat, Picture, Files); });
  // A person at a terminal is told where the files went; a script that
  // reads the errors gets none but real ones. Pictures cut by the dozen
  // have the progress line instead.
  if (!O.Batch && isatty(fileno(stderr))) {
    std::vector<std::string> Names;
    for (const TPlannedFile& P : Files) Names.push_back(P.FileName);
    Note(O, WrittenReport(Names));
  }
  if (LeftOut.Outside) Note(O, OutsideReport(LeftOut.Outside));
  if (!Missing) return {Files.size(), 0};
  // The warning names the picture itself.
  TReporter::Get().Say("warning: " +
                       EarlyEndText(O.Image, S.Height, *Missing,
                                    S.Bands ? TRowOrder::roTopFirst
                                            : S.Holder.MissingOrder()));
  return {Files.size(), kEndsEarly};
}

// Text with every {stem} replaced by Stem.
std::string WithStem(std::string Text, const std::string& Stem) {
  for (size_t At = Text.find(kStem); At != std::string::npos;
       At = Text.find(kStem, At + Stem.size()))
    Text.replace(At, kStem.size(), Stem);
  return Text;
}

// The pictures of a cut of several: each file given, and the files of each
// folder given whose extension names a format kerfa-cut reads, by name.
std::vector<std::string> Pictures(const std::vector<std::string>& Given) {
  std::vector<std::string> Result;
  for (const std::string& G : Given) {
    std::error_code Error;
    if (!std::filesystem::is_directory(G, Error)) {
      Result.push_back(G);
      continue;
    }
    std::vector<std::string> Found;
    for (const auto& E : std::filesystem::directory_iterator(G, Error)) {
      const std::string Extension = FileExtension(E.path().string());
      bool Read = false;
      for (const TFormatRow& Row : FormatTable())
        Read |= std::find(Row.Extensions.begin(), Row.Extensions.end(),
                          Extension) != Row.Extensions.end();
      if (Read && E.is_regular_file()) Found.push_back(E.path().string());
    }
    if (Error)
      throw TCutError{"cannot read the folder " + G + ": " + Error.message() +
                      "; nothing was written"};
    if (Found.empty())
      throw TCutError{"the folder " + G +
                      " holds no picture kerfa-cut reads; nothing was written"};
    std::sort(Found.begin(), Found.end());
    Result.insert(Result.end(), Found.begin(), Found.end());
  }
  return Result;
}

// The cut of one picture of several: its target and records named after
// its stem.
TCutOptions ForPicture(const TCutOptions& O, const std::string& Image) {
  TCutOptions J = O;
  J.Image = Image;
  const std::filesystem::path Path(Image);
  const std::string Stem = Path.stem().string();
  if (!O.OutputFolder.empty()) {
    // In the picture's own format, under its own name. A format kerfa-cut
    // does not write (a metafile) keeps the picture's own extension, so
    // that the refusal names the file as the user knows it (an EMF is no
    // .wmf).
    const std::vector<std::string>& Own =
        FormatRow(ImageFormatOf(Image)).Extensions;
    std::string Extension = Own.empty() ? Path.extension().string() : Own[0];
    if (DropTypeOf(Extension) == dtNone) Extension = Path.extension().string();
    J.Target =
        (std::filesystem::path(O.OutputFolder) / (Stem + Extension)).string();
  } else {
    J.Target = WithStem(O.Target, Stem);
  }
  for (std::string* F : {&J.Manifest, &J.Html, &J.Atlas, &J.SaveGrid})
    *F = WithStem(*F, Stem);
  return J;
}

// Several pictures, Jobs at a time; a picture that fails is reported and
// the others are cut all the same. The status is kFailure when one failed,
// else kEndsEarly when a picture's file ended early, else 0. What can be known before the first
// file is written (pictures whose files or records would take one name)
// stops the whole cut.
int CutPictures(const TCutOptions& O) {
  const std::vector<std::string> Images = Pictures(O.Images);
  if (Images.size() > 1) {
    if (O.OutputFolder.empty() && O.Target.find(kStem) == std::string::npos)
      throw TUsageError{"several pictures need {stem} in TARGET, as in "
                        "out/{stem}.png, or -o DIR"};
    for (const std::string* F : {&O.Manifest, &O.Html, &O.Atlas, &O.SaveGrid})
      if (!F->empty() && F->find(kStem) == std::string::npos)
        throw TUsageError{"with several pictures, " + *F +
                          " needs {stem} to name one file per picture"};
  }
  std::vector<TCutOptions> Jobs;
  std::map<std::string, std::string> Targets;
  for (const std::string& Image : Images) {
    Jobs.push_back(ForPicture(O, Image));
    const auto [At, New] = Targets.emplace(Jobs.back().Target, Image);
    if (!New)
      throw TCutError{"pictures " + At->second + " and " + Image +
                      " would both be cut to " + At->first +
                      "; nothing was written"};
  }
  const size_t Threads = std::min<size_t>(
      O.Jobs ? size_t(O.Jobs)
             : std::max<size_t>(1, std::thread::hardware_concurrency()),
      Jobs.size());
  // A picture's own band reading takes no second thread while others run.
  for (TCutOptions& J : Jobs) J.Jobs = int32_t(Threads);
  TReporter& Reporter = TReporter::Get();
  std::atomic<size_t> Next{0};
  std::mutex Lock;
  size_t Done = 0, Files = 0, Failed = 0, EndEarly = 0;
  auto Work = [&] {
    for (size_t I; (I = Next++) < Jobs.size();) {
      TCutDone Cutting;
      std::string Failure;
      try {
        Cutting = Cut(Jobs[I]);
      } catch (const TCutError& E) {
        Failure = E.Message;
      } catch (const std::exception& E) {
        Failure = Jobs[I].Image + ": " + E.what();
      }
      const std::lock_guard<std::mutex> Hold(Lock);
      if (!Failure.empty()) {
        ++Failed;
        Reporter.Say(Failure);
      }
      Files += Cutting.Files;
      EndEarly += Cutting.Status == kEndsEarly;
      Reporter.Progress(++Done, Files);
    }
  };
  Reporter.StartProgress(Jobs.size());
  std::vector<std::thread> Workers;
  for (size_t T = 1; T < Threads; ++T) Workers.emplace_back(Work);
  Work();
  for (std::thread& W : Workers) W.join();
  Reporter.EndProgress();
  if (!Failed) return EndEarly ? kEndsEarly : 0;
  Reporter.Say(std::to_string(Failed) + " of " + std::to_string(Jobs.size()) +
               " pictures could not be cut");
  return kFailure;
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
    if (Options.Batch) return CutPictures(Options);
    const int Status = [&] {
      const TReadingLine Line(Options.Image);
      return Cut(Options).Status;
    }();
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
