#pragma once
// The picture formats in one table: a row per format holds everything the
// program knows about it (its names and extensions, its signature, how it
// is read, row by row where it can be, how its header tells the size, how
// a slice is written in it, and the words of its messages). Every other
// place asks the table; a new format is one row and one codec file.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/DecodedRows.h"
#include "common/Bitmap.h"
#include "common/Color.h"

namespace kerfa {

class FileReader;
class TImageIO;

enum class TImageFormat {
  ifBmp,
  ifJpeg,
  ifTiff,
  ifPcx,
  ifGif,
  ifTga,
  ifMetafile,
  ifPng,
  ifWebP
};

// Format codes of a target name, as the window keeps them: what a box is
// written with.
enum TDropType : uint8_t {
  dtTif = 0,
  dtBmp = 1,
  dtJpg = 2,
  dtGif = 3,
  dtPcx = 4,
  dtNone = 5,
  dtTga = 6,
  dtPng = 7,
  dtWebP = 8
};

// How slices are written, beyond the format.
struct TExportOptions {
  int32_t JpegQuality = 50;
  bool GifInterlaced = false;
  bool GifTransparent = false;
  int32_t GifTransX = 0;
  int32_t GifTransY = 0;
  // WebP files lossy, at JpegQuality, instead of lossless.
  bool WebPLossy = false;
};

// What reading a file gives, whatever its format.
struct TDecodedImage {
  // 24 bits, or 1 bit with its table for a bilevel picture.
  Bitmap Picture;
  // Dots per inch, when the format carries them (JPEG, TIFF, PCX, PNG);
  // a file of another format leaves the holder's resolution as it was.
  bool HasResolution = false;
  int32_t HorizontalResolution = 0;
  int32_t VerticalResolution = 0;
  // The colour a GIF names for its background, or its transparent colour.
  std::optional<TColor> Background;
  // Pictures the file holds; the first is the one read.
  int32_t PageCount = 1;
  // Set when the file's data ran out before the picture did: the first row
  // the data did not reach (that row and those below it hold what the
  // format's reader puts in place of the missing data), or Height when
  // every row has some of its data but the file still ends early (the
  // later scans of a progressive JPEG). Nothing for a whole file.
  std::optional<int32_t> MissingFromRow;
  // The order MissingFromRow counts rows in: from the bottom for a file
  // that stores its bottom row first.
  TRowOrder MissingOrder = TRowOrder::roTopFirst;
  // The alpha plane (codecs/AlphaCompose.h) of a picture with a pixel that
  // is not opaque; empty for an opaque one.
  Bitmap Alpha;
};

// A picture's size as its header gives it, read without its pixels.
struct TImageHeader {
  int32_t Width = 0;
  int32_t Height = 0;
};

// A picture given row by row from the top, each row once: 3 bytes a pixel
// (blue, green, red), no padding; the pixels those of the whole-picture
// reader. Row readers serve opaque pictures only: a file that may carry
// transparency is left to the whole-picture reader.
class TRowSource {
 public:
  virtual ~TRowSource() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual bool HasResolution() const { return false; }
  virtual int32_t HorizontalResolution() const { return 0; }
  virtual int32_t VerticalResolution() const { return 0; }
  // True where each row costs decoding work, so that reading ahead on a
  // thread of its own pays; false where a row is little more than a copy.
  virtual bool Decodes() const = 0;
  // As TDecodedImage::MissingFromRow, for the rows read so far.
  virtual std::optional<int32_t> MissingFromRow() const { return std::nullopt; }
  // The next Count rows into Rows.
  virtual void ReadRows(uint8_t* const* Rows, int32_t Count) = 0;
};

// One format.
struct TFormatRow {
  TImageFormat Format;
  // Names the format in messages ("JPEG") and in file dialogs.
  const char* Name;
  // What a file dialog shows for it ("JPEG (*.jpg)") and its pattern.
  const char* DialogLabel;
  const char* DialogPattern;
  // Every extension it is read by, with the dot, lower case; the first is
  // the one the program writes (empty: the format is not written).
  std::vector<std::string> Extensions;
  // The window's code for writing it (dtNone when the window's options
  // have none) and whether that code writes by the target's own
  // extension rather than in this format.
  uint8_t DropType;
  bool DropWritesByName;
  // Whether the holder's own writing, by the target's extension, writes
  // this format (else such a name receives BMP data).
  bool WrittenByName;
  // Whether its files keep transparency: Save then writes a slice that
  // has an alpha plane from it.
  bool KeepsAlpha;
  // Offered in the desktop's file manager when the user asks, and with
  // which type; empty when not.
  const char* MimeType;
  // What a load that fails says, and whether any failure on the load road
  // (a missing file, exhausted memory) says it, or only the codec's own.
  const char* Unrecognized;
  bool AnyLoadError;
  // True when Head, the file's first bytes, begins as this format does.
  bool (*Sniff)(std::span<const uint8_t> Head);
  // The picture, transparent pixels composed over Background, with its
  // alpha plane where it has one.
  TDecodedImage (*Decode)(const std::string& FileName, TColor Background);
  // The size its header gives, read the way its decoder reads it (through
  // the same library), so that a file whose header this accepts is one its
  // decoder starts on; null where the format has no such step yet.
  std::optional<TImageHeader> (*ReadHeader)(FileReader& File);
  // The picture row by row; null where the format has no row reader. The
  // reader may give nothing for a file it does not serve.
  std::unique_ptr<TRowSource> (*OpenRows)(const std::string& FileName,
                                          TColor Background);
  // Writes a slice in this format with the options; null when not written.
  // Alpha is the slice's alpha plane, null for an opaque slice; a format
  // that keeps no transparency writes Picture alone.
  void (*Save)(TImageIO& IO, const Bitmap& Picture, const Bitmap* Alpha,
               const std::string& FileName, const TExportOptions& Options);
};

// Every format, in the order the desktop offers them.
std::span<const TFormatRow> FormatTable();
const TFormatRow& FormatRow(TImageFormat Format);
// The row whose window code is DropType; null for a code no format has.
const TFormatRow* DropTypeRow(uint8_t DropType);

// The size of the picture in FileName from its header alone, the format
// chosen as for reading (JPEG, PNG, TIFF, WebP); nothing for another
// format or a header that cannot be read, where only decoding can say.
// File errors (a missing file) are thrown.
// Format, when given, stands for the one the name gives.
std::optional<TImageHeader> ReadImageHeader(
    const std::string& FileName,
    std::optional<TImageFormat> Format = std::nullopt);

// The format whose signature the file's first bytes (64 are enough)
// begin with; nothing when none does (TGA has none).
std::optional<TImageFormat> SniffFormat(std::span<const uint8_t> Head);

// The extension of a file name: from the last "." after the last folder
// separator, ASCII letters lowered; empty when there is no such dot.
std::string FileExtension(const std::string& FileName);

// The format a file name names. TGA goes by the name's last four
// characters, spaces and control characters trimmed, case ignored; every
// other format by the extension (.jpg and .jpeg, .tif and .tiff, .pcx, .gif,
// .wmf and .emf, .png, .webp). Anything else is BMP.
TImageFormat ImageFormatOf(const std::string& FileName);

// The format a file's content shows, for a reader that goes by content
// (kerfa-cut): the name's own format where the file begins with that
// format's signature; else the format whose signature it begins with (a
// PCX header or a WMF without its placeable header only for a name that
// names no format of the table, their few bytes being too easily met by
// chance); else TGA for a file that ends in a TGA 2.0 footer; else the
// name's format (ImageFormatOf). A pipe or a device, whose first bytes
// cannot be read twice, and a file that cannot be read go by the name.
TImageFormat ContentFormatOf(const std::string& FileName);

// The window's code for a name: by its last four characters, case ignored
// (".tif", ".bmp", ".jpg", ".gif", ".pcx", ".tga", ".png"), or its last five
// for ".webp"; dtNone for any other.
uint8_t DropTypeOf(const std::string& FileName);

// The extension of a drop type's format (".bmp" for dtBmp); empty for
// dtNone.
std::string DropExtension(uint8_t DropType);

// The extensions of every format slices are written in, in alphabetical
// order: ".bmp, .gif, .jpg, .pcx, .png, .tga, .tif, .webp".
std::string WrittenExtensions();

// An open dialog's filter: "All Formats " with every extension read, each
// format's own entry, then "All files (*.*)".
std::string OpenDialogFilter();

// A save dialog's filter for slices, one entry per written format in the
// window's order, and the extension each entry appends.
std::string TargetDialogFilter();
std::vector<std::string> TargetDialogExtensions();

}  // namespace kerfa
