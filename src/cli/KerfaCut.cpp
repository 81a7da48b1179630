// kerfa-cut: cuts a picture into slice files from the command line, with
// the program's own grid model and export, and no window.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/ImageHolder.h"
#include "common/ByteStream.h"
#include "workspace/Grid.h"
#include "workspace/SliceExport.h"

namespace kerfa {
namespace {

constexpr const char* kProgram = "kerfa-cut";
constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kHelp =
    R"(Usage: kerfa-cut [options] IMAGE TARGET
       kerfa-cut --list [options] IMAGE [TARGET]

Cuts IMAGE along the lines of a grid file and writes every box as an image
file of its own, numbered after TARGET: pic.bmp gives pic0000.bmp,
pic0001.bmp, ... The extension of TARGET chooses the format: .bmp, .gif,
.jpg, .pcx, .png, .tga, .webp, or .tif (which receives BMP data). Existing
files are overwritten. IMAGE may be BMP, GIF, JPEG, PCX, PNG, TGA, TIFF,
WebP, WMF or EMF, told by its extension.

Options:
  --grid FILE         cut along the grid of a Kerfa grid file (.grd); without
                      it the whole picture is one box
  --boxes LIST        write only these boxes, by number: --boxes 0,2,5
  --list              print one line per box (number, left, top, width,
                      height, name) and write nothing
  --jpeg-quality N    JPEG quality, 0 to 100 (default 50); also the quality
                      of lossy WebP files
  --webp-lossy        write lossy WebP files (lossless by default)
  --gif-interlaced    write interlaced GIF files
  --gif-transparent   mark palette entry 0 of GIF files transparent
  --gif-left N        GIF image left position (default 0)
  --gif-top N         GIF image top position (default 0)
  --help              show this help and exit
  --version           show the version and exit

Exit status: 0 when every box was written, 1 on an error, 2 on a usage error.
)";

struct TCutOptions {
  std::string Image;
  std::string Target;
  std::string Grid;
  std::vector<int32_t> Boxes;
  bool HaveBoxes = false;
  bool List = false;
  int32_t JpegQuality = 50;
  bool WebPLossy = false;
  bool GifInterlaced = false;
  bool GifTransparent = false;
  int32_t GifLeft = 0;
  int32_t GifTop = 0;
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

std::vector<int32_t> BoxList(const std::string& Text) {
  std::vector<int32_t> Boxes;
  size_t From = 0;
  while (true) {
    const size_t Comma = Text.find(',', From);
    const std::string Item = Text.substr(From, Comma - From);
    int32_t Index = 0;
    if (!ParseInt(Item, Index) || Index < 0)
      throw TUsageError{"--boxes wants box numbers separated by commas, not '" +
                        Text + "'"};
    Boxes.push_back(Index);
    if (Comma == std::string::npos) return Boxes;
    From = Comma + 1;
  }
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
    auto Value = [&]() -> std::string {
      if (I + 1 >= Argc) throw TUsageError{Arg + " wants a value"};
      return Argv[++I];
    };
    if (Arg == "--") {
      OptionsEnd = true;
    } else if (Arg == "--help") {
      std::fputs(kHelp, stdout);
      return false;
    } else if (Arg == "--version") {
      std::printf("%s %s\n", kProgram, KERFA_VERSION);
      return false;
    } else if (Arg == "--grid") {
      O.Grid = Value();
    } else if (Arg == "--boxes") {
      O.Boxes = BoxList(Value());
      O.HaveBoxes = true;
    } else if (Arg == "--list") {
      O.List = true;
    } else if (Arg == "--jpeg-quality") {
      O.JpegQuality = IntArgument(Arg, Value(), 0, 100);
    } else if (Arg == "--webp-lossy") {
      O.WebPLossy = true;
    } else if (Arg == "--gif-interlaced") {
      O.GifInterlaced = true;
    } else if (Arg == "--gif-transparent") {
      O.GifTransparent = true;
    } else if (Arg == "--gif-left") {
      O.GifLeft = IntArgument(Arg, Value(), 0, 65535);
    } else if (Arg == "--gif-top") {
      O.GifTop = IntArgument(Arg, Value(), 0, 65535);
    } else {
      throw TUsageError{"unknown option " + Arg};
    }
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
// was being done.
template <typename F>
void Attempt(const std::string& Doing, F Step) {
  try {
    Step();
  } catch (const std::exception& E) {
    throw TCutError{Doing + ": " + E.what()};
  }
}

void Cut(const TCutOptions& O) {
  // The format is checked before anything is read, so that a name the
  // writers cannot serve leaves no file behind.
  const uint8_t DropType = DropTypeOf(O.Target);
  if (!O.List && DropType == dtNone)
    throw TCutError{"cannot write " + O.Target +
                    ": its extension names no format kerfa-cut writes "
                    "(.bmp, .gif, .jpg, .pcx, .png, .tga, .tif, .webp)"};

  if (!FileExists(O.Image))
    throw TCutError{"cannot read " + O.Image + ": file does not exist"};
  TImageHolder Holder;
  Bitmap Picture;
  Attempt("cannot read " + O.Image,
          [&] { Picture = LoadPicture(O.Image, &Holder); });
  Picture.SetPixelFormat(PixelFormat::pf24bit);
  if (Picture.Empty())
    throw TCutError{"cannot cut " + O.Image + ": it holds no picture"};

  TGrid Grid;
  Grid.SetImageSize(Picture.Width(), Picture.Height());
  if (!O.Grid.empty()) {
    if (!FileExists(O.Grid))
      throw TCutError{"cannot read grid " + O.Grid + ": file does not exist"};
    Attempt("cannot read grid " + O.Grid, [&] { Grid.LoadGridFile(O.Grid); });
  }
  Grid.SetLockGrid(true);

  for (int32_t Index : O.Boxes) {
    if (Index >= Grid.BoxCount())
      throw TCutError{"there is no box " + std::to_string(Index) +
                      ": the grid makes " + std::to_string(Grid.BoxCount()) +
                      " boxes, numbered from 0"};
    Grid.Box(Index).Selected = true;
  }

  if (O.List) {
    for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
      const TSliceBox& B = Grid.Box(I);
      // 64 bits: the edges of a box from a grid file may lie anywhere.
      std::printf("%d %d %d %lld %lld %s\n", I, B.Left, B.Top,
                  static_cast<long long>(int64_t(B.Right) - B.Left),
                  static_cast<long long>(int64_t(B.Bottom) - B.Top),
                  B.Name.c_str());
    }
    return;
  }

  // As the cut button does: the unselected boxes, or with --boxes the
  // selected ones.
  const TExportOptions Options{O.JpegQuality, O.GifInterlaced, O.GifTransparent,
                               O.GifLeft,     O.GifTop,        O.WebPLossy};
  Attempt("cannot write " + O.Target, [&] {
    CutBoxes(Grid, O.HaveBoxes, O.Target,
             TSliceWriter{Picture, &Holder, DropType, Options});
  });
}

int Run(int Argc, char** Argv) {
  try {
    TCutOptions Options;
    if (!ParseArguments(Argc, Argv, Options)) return 0;
    Cut(Options);
    if (std::fflush(stdout) != 0)
      throw TCutError{"cannot write the standard output"};
    return 0;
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

int main(int Argc, char** Argv) { return kerfa::Run(Argc, Argv); }
