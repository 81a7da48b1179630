/*
 * Keeps one table of image formats, each row joining a format to its dialog label and pattern,
 * extensions, drop-type code, signature test, whole-file decoder, header reader, row source and
 * slice writer; an empty entry means the format lacks that part. The public functions answer by
 * scanning that table in its fixed order, so the first row that matches wins. ImageFormatOf judges
 * a file by its name, and ContentFormatOf then checks the first 64 bytes and a TGA footer to
 * correct that guess. The file-level decoders wrap each codec's own result in a TDecodedImage, and
 * the dialog strings are built from the table in the orders kOpenOrder and kTargetOrder.
 */
#include "ImageFormat.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "codecs/Bmp.h"
#include "codecs/Gif.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "codecs/Metafile.h"
#include "codecs/Pcx.h"
#include "codecs/Png.h"
#include "codecs/Targa.h"
#include "codecs/TiffLib.h"
#include "codecs/WebP.h"
#include "common/ByteStream.h"
#include "common/MyProc.h"
#include "common/ReadProgress.h"

namespace kerfa {

namespace {

// FileExtension uses this to reject a dot that lies in a folder name; only '/' counts as a
// separator here.
constexpr char kFolderSeparator = '/';

bool StartsWith(std::span<const uint8_t> Head, std::string_view Bytes,
                size_t At = 0) {
  // A head shorter than At plus the pattern never matches, so a sniffer can test offsets past what
  // was read; for example, a 10-byte head never shows "WEBP" at 8, which needs 12 bytes.
  return Head.size() >= At + Bytes.size() &&
         std::memcmp(Head.data() + At, Bytes.data(), Bytes.size()) == 0;
}

// ------------------------------------------------------------ signatures

// A bitmap file, or an OS/2 bitmap array whose first entry is one.
bool SniffBmp(std::span<const uint8_t> Head) {
  return StartsWith(Head, "BM") ||
         (StartsWith(Head, "BA") && StartsWith(Head, "BM", 14));
}

bool SniffJpeg(std::span<const uint8_t> Head) {
  return StartsWith(Head, "\xFF\xD8\xFF");
}

bool SniffTiff(std::span<const uint8_t> Head) {
  return StartsWith(Head, std::string_view("II*\0", 4)) ||
         StartsWith(Head, std::string_view("MM\0*", 4)) ||
         StartsWith(Head, std::string_view("II+\0", 4)) ||
         StartsWith(Head, std::string_view("MM\0+", 4));
}

// ZSoft's manufacturer byte, a version the format has, run-length coding
// or none.
bool SniffPcx(std::span<const uint8_t> Head) {
  // Byte 1 must be 0 or 2..5 and byte 2 must be 0 or 1: 0A 05 01 passes, 0A 01 01 fails.
  return Head.size() >= 3 && Head[0] == 0x0A &&
         (Head[1] == 0 || (Head[1] >= 2 && Head[1] <= 5)) && Head[2] <= 1;
}

bool SniffGif(std::span<const uint8_t> Head) {
  return StartsWith(Head, "GIF87a") || StartsWith(Head, "GIF89a");
}

// A placeable WMF's key, a WMF header (in memory or on disk, nine words),
// or an EMF header record with its signature.
bool SniffMetafile(std::span<const uint8_t> Head) {
  if (StartsWith(Head, "\xD7\xCD\xC6\x9A")) return true;
  // The first word is 1 or 2 and the second is 9, both little-endian.
  if (Head.size() >= 4 && (Head[0] == 1 || Head[0] == 2) && Head[1] == 0 &&
      Head[2] == 9 && Head[3] == 0)
    return true;
  // A first record of type 1 (a little-endian dword) alone is not enough: " EMF" must also stand
  // at offset 40.
  return StartsWith(Head, std::string_view("\x01\0\0\0", 4)) &&
         StartsWith(Head, " EMF", 40);
}

bool SniffPng(std::span<const uint8_t> Head) {
  return StartsWith(Head, "\x89PNG\r\n\x1A\n");
}

bool SniffWebP(std::span<const uint8_t> Head) {
  return StartsWith(Head, "RIFF") && StartsWith(Head, "WEBP", 8);
}

// ------------------------------------------------------------ decoding

TDecodedImage WithResolution(Bitmap&& Picture, int32_t Horizontal,
                             int32_t Vertical) {
  // Marks the resolution as present whatever values the codec gave, unlike Plain, which leaves it
  // unset.
  TDecodedImage Image;
  Image.Picture = std::move(Picture);
  Image.HasResolution = true;
  Image.HorizontalResolution = Horizontal;
  Image.VerticalResolution = Vertical;
  return Image;
}

TDecodedImage Plain(Bitmap&& Picture, Bitmap&& Alpha = Bitmap()) {
  TDecodedImage Image;
  Image.Picture = std::move(Picture);
  Image.Alpha = std::move(Alpha);
  return Image;
}

// A BMP file's picture. The files the row reader serves are read row by
// row straight into the picture, so that the file is not held beside it.
TDecodedImage DecodeBmpFile(const std::string& FileName, TColor) {
  // The FileReader stays open while the fallback reads the whole file through TFileBytes; Open
  // returns null for the files the row reader does not serve.
  FileReader File(FileName);
  const std::unique_ptr<TBmpRowReader> Reader = TBmpRowReader::Open(File);
  if (!Reader) {
    TBmpImage Bmp = ReadBmp(TFileBytes(FileName).Bytes());
    TDecodedImage Image = Plain(std::move(Bmp.Picture), std::move(Bmp.Alpha));
    Image.MissingFromRow = Bmp.MissingFromRow;
    return Image;
  }
  // The pixels start uninitialised, so every row must be written by ReadRows before the picture is
  // used.
  Bitmap Picture = Bitmap::ForOverwrite(Reader->Width(), Reader->Height());
  constexpr int32_t kRowsPerRead = 64;
  uint8_t* Rows[kRowsPerRead];
  // Rows are read in batches of 64 pointers: a height of 150 is read as 64, 64 and 22 rows, and
  // progress is reported at 64, 128 and 150.
  for (int32_t Y = 0; Y < Picture.Height(); Y += kRowsPerRead) {
    const int32_t Count = std::min(kRowsPerRead, Picture.Height() - Y);
    for (int32_t I = 0; I < Count; ++I) Rows[I] = Picture.ScanLine(Y + I);
    Reader->ReadRows(Rows, Count);
    ReportRowsRead(Y + Count, Picture.Height());
  }
  return Plain(std::move(Picture));
}

TDecodedImage DecodeJpegFile(const std::string& FileName, TColor) {
  TFileBytes File(FileName);
  // The decoder calls back with byte ranges it no longer needs, so the held file can be given up
  // while decoding goes on.
  TJpegImage Image =
      DecodeJpeg(File.Bytes(), [&](size_t From, size_t To) {
        File.Release(From, To);
      });
  TDecodedImage Decoded =
      WithResolution(std::move(Image.Picture), Image.HorizontalResolution,
                     Image.VerticalResolution);
  Decoded.MissingFromRow = Image.MissingFromRow;
  return Decoded;
}

TDecodedImage DecodeTiffFile(const std::string& FileName, TColor Background) {
  // The TFileBytes temporary lasts until the end of the full expression, so its bytes stay valid
  // for the whole ReadTiff call.
  TTiffPage Page = ReadTiff(TFileBytes(FileName).Bytes(), Background);
  TDecodedImage Image = WithResolution(std::move(Page.Picture),
                                       Page.XResolution, Page.YResolution);
  // Reports at least one page even when the codec counted none.
  Image.PageCount = std::max(Page.PageCount, 1);
  Image.Alpha = std::move(Page.Alpha);
  Image.MissingFromRow = Page.MissingFromRow;
  return Image;
}

TDecodedImage DecodePcxFile(const std::string& FileName, TColor) {
  TPcxImage Pcx = DecodePcx(TFileBytes(FileName).Bytes());
  TDecodedImage Image = WithResolution(
      std::move(Pcx.Picture), Pcx.HorizontalResolution, Pcx.VerticalResolution);
  Image.MissingFromRow = Pcx.MissingFromRow;
  return Image;
}

TDecodedImage DecodeGifFile(const std::string& FileName, TColor) {
  // Always reads the first image (index 0).
  TGifReadResult Gif = DecodeGif(TFileBytes(FileName).Bytes(), 0);
  TDecodedImage Image;
  // The transparent colour is reported as the background when the image has one; otherwise the
  // screen's background is used.
  Image.Background = BGRToColor(Gif.Control.Transparent
                                    ? Gif.Control.TransparentColor
                                    : Gif.Screen.Background);
  Image.PageCount = std::max(Gif.ImageCount, 1);
  // When the file holds no image, Picture stays default-constructed, yet PageCount is still 1.
  if (Gif.Image) Image.Picture = std::move(*Gif.Image);
  Image.Alpha = std::move(Gif.Alpha);
  Image.MissingFromRow = Gif.MissingFromRow;
  return Image;
}

TDecodedImage DecodeTgaFile(const std::string& FileName, TColor) {
  const TFileBytes Data(FileName);
  Bitmap Alpha;
  std::optional<int32_t> Missing;
  Bitmap Picture = DecodeTga(Data.Bytes(), &Alpha, &Missing);
  TDecodedImage Image = Plain(std::move(Picture), std::move(Alpha));
  Image.MissingFromRow = Missing;
  // The row order is read from the same bytes and travels with MissingFromRow.
  Image.MissingOrder = TgaRowOrder(Data.Bytes());
  return Image;
}

TDecodedImage DecodeMetafileFile(const std::string& FileName, TColor) {
  return Plain(DecodeMetafile(TFileBytes(FileName).Bytes()));
}

TDecodedImage DecodePngFile(const std::string& FileName, TColor Background) {
  TPngImage Png = DecodePng(TFileBytes(FileName).Bytes(), Background);
  TDecodedImage Image = WithResolution(
      std::move(Png.Picture), Png.HorizontalResolution, Png.VerticalResolution);
  Image.Alpha = std::move(Png.Alpha);
  Image.MissingFromRow = Png.MissingFromRow;
  return Image;
}

TDecodedImage DecodeWebPFile(const std::string& FileName, TColor Background) {
  Bitmap Alpha;
  std::optional<int32_t> Missing;
  Bitmap Picture =
      DecodeWebP(TFileBytes(FileName).Bytes(), Background, &Alpha, &Missing);
  TDecodedImage Image = Plain(std::move(Picture), std::move(Alpha));
  Image.MissingFromRow = Missing;
  return Image;
}

// ------------------------------------------------------------ headers

std::optional<TImageHeader> ReadWebPFileHeader(FileReader& File) {
  // Only the first 64 bytes reach the header parser.
  return ReadWebPHeader(File.Read(0, 64));
}

// ------------------------------------------------------------ rows

// The BMP row reader and the file it reads.
class TBmpRows : public TRowSource {
 public:
  // FFile is declared before FReader, so it is built first and the reader opens over a live file;
  // swapping the two members would break this.
  explicit TBmpRows(const std::string& FileName) : FFile(FileName) {
    FReader = TBmpRowReader::Open(FFile);
  }
  // Width, Height and ReadRows dereference FReader, so they are only valid when this returns true.
  bool Serves() const { return FReader != nullptr; }
  int32_t Width() const override { return FReader->Width(); }
  int32_t Height() const override { return FReader->Height(); }
  bool Decodes() const override { return false; }
  void ReadRows(uint8_t* const* Rows, int32_t Count) override {
    FReader->ReadRows(Rows, Count);
  }

 private:
  FileReader FFile;
  std::unique_ptr<TBmpRowReader> FReader;
};

std::unique_ptr<TRowSource> OpenBmpRows(const std::string& FileName, TColor) {
  // A null result tells the caller that this file has no row source; the derived pointer converts
  // to the base on return.
  auto Rows = std::make_unique<TBmpRows>(FileName);
  if (!Rows->Serves()) return nullptr;
  return Rows;
}

// The JPEG row reader over the file's bytes.
class TJpegRows : public TRowSource {
 public:
  // FData is initialised before FReader because it is declared first; the reader's callback
  // captures this and releases ranges of FData as bands are done.
  explicit TJpegRows(const std::string& FileName)
      : FData(FileName),
        FReader(FData.Bytes(), TPictureHeld::phInBands,
                [this](size_t From, size_t To) { FData.Release(From, To); }) {}
  bool Serves() const { return FReader.Settled(); }
  int32_t Width() const override { return FReader.Width(); }
  int32_t Height() const override { return FReader.Height(); }
  bool HasResolution() const override { return true; }
  int32_t HorizontalResolution() const override {
    return FReader.HorizontalResolution();
  }
  int32_t VerticalResolution() const override {
    return FReader.VerticalResolution();
  }
  bool Decodes() const override { return true; }
  void ReadRows(uint8_t* const* Rows, int32_t Count) override {
    FReader.ReadRows(Rows, Count);
  }
  std::optional<int32_t> MissingFromRow() const override {
    return FReader.MissingFromRow();
  }

 private:
  TFileBytes FData;
  TJpegRowReader FReader;
};

std::unique_ptr<TRowSource> OpenJpegRows(const std::string& FileName, TColor) {
  auto Rows = std::make_unique<TJpegRows>(FileName);
  if (!Rows->Serves()) return nullptr;
  return Rows;
}


// ------------------------------------------------------------ writing

void SaveBmpSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap*,
                  const std::string& FileName, const TExportOptions&) {
  IO.SaveBmp(Picture, FileName);
}

void SaveJpegSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap*,
                   const std::string& FileName, const TExportOptions& O) {
  IO.SaveJpeg(Picture, FileName, O.JpegQuality);
}

void SaveGifSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap* Alpha,
                  const std::string& FileName, const TExportOptions& O) {
  // Interlacing, transparency and the transparent pixel's position come from the export options;
  // the slice's alpha plane is passed on.
  IO.SaveGif(Picture, FileName, O.GifInterlaced, 0, O.GifTransparent,
             O.GifTransX, O.GifTransY, Alpha);
}

void SavePcxSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap*,
                  const std::string& FileName, const TExportOptions&) {
  IO.SavePcx(Picture, FileName);
}

void SavePngSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap* Alpha,
                  const std::string& FileName, const TExportOptions&) {
  IO.SavePng(Picture, FileName, Alpha);
}

void SaveWebPSlice(TImageIO& IO, const Bitmap& Picture, const Bitmap* Alpha,
                   const std::string& FileName, const TExportOptions& O) {
  // Lossy WebP takes the same quality setting as JPEG.
  IO.SaveWebP(
      Picture, FileName,
      O.WebPLossy ? TWebPCompression::Lossy : TWebPCompression::Lossless,
      O.JpegQuality, Alpha);
}

// Run-length encoded true colour, 32 bits with alpha for a slice with an
// alpha plane; needs no holder.
void SaveTgaSlice(TImageIO&, const Bitmap& Picture, const Bitmap* Alpha,
                  const std::string& FileName, const TExportOptions&) {
  // The encoding runs inside SaveEncoded through the lambda, so no TImageIO holder is used.
  SaveEncoded(TImageFormat::ifTga, FileName,
              [&] { return EncodeTga(Picture, Alpha); });
}

// ------------------------------------------------------------ the table

// In the order the desktop offers the formats: the six classic ones first.
const std::vector<TFormatRow>& Rows() {
  // Rows are positional aggregates and are scanned in this order by SniffFormat, ContentFormatOf,
  // DropTypeOf and the filters; a row with a null sniffer is never found by content, and FormatRow
  // falls back to the first row (BMP).
  static const std::vector<TFormatRow> kRows{
      {TImageFormat::ifBmp, "BMP", "Bitmap", "*.bmp", {".bmp"}, dtBmp, false,
       true, false, "image/bmp", "unrecognized BMP", false, SniffBmp,
       DecodeBmpFile, nullptr, OpenBmpRows, SaveBmpSlice},
      {TImageFormat::ifPcx, "PCX", "PCX", "*.pcx", {".pcx"}, dtPcx, true, true,
       false, "image/vnd.zbrush.pcx", "unrecognized PCX", true, SniffPcx,
       DecodePcxFile, nullptr, nullptr, SavePcxSlice},
      {TImageFormat::ifJpeg, "JPEG", "JPEG", "*.JPG", {".jpg", ".jpeg"}, dtJpg,
       false, true, false, "image/jpeg", "unrecognized JPEG", false, SniffJpeg,
       DecodeJpegFile, ReadJpegHeader, OpenJpegRows, SaveJpegSlice},
      {TImageFormat::ifGif, "GIF", "GIF", "*.gif", {".gif"}, dtGif, false, true,
       true, "image/gif", "unrecognized GIF", true, SniffGif, DecodeGifFile,
       nullptr, nullptr, SaveGifSlice},
      // Slices named .tif receive BMP data: there is no TIFF writer.
      {TImageFormat::ifTiff, "TIFF", "TIFF", "*.tif", {".tif", ".tiff"}, dtTif,
       true, false, false, "image/tiff", "unrecognized TIFF", true, SniffTiff,
       DecodeTiffFile, ReadTiffHeader, nullptr, nullptr},
      // TGA goes by the name's last four characters, and has no signature.
      {TImageFormat::ifTga, "TGA", "TGA", "*.tga", {".tga"}, dtTga, false,
       false, true, "image/x-tga", "unrecognized TGA", false, nullptr,
       DecodeTgaFile, nullptr, nullptr, SaveTgaSlice},
      {TImageFormat::ifPng, "PNG", "PNG", "*.png", {".png"}, dtPng, false, true,
       true, nullptr, "unrecognized PNG", false, SniffPng, DecodePngFile,
       ReadPngHeader, OpenPngRows, SavePngSlice},
      {TImageFormat::ifWebP, "WebP", "WebP", "*.webp", {".webp"}, dtWebP,
       false, true, true, nullptr, "unrecognized WebP", false, SniffWebP,
       DecodeWebPFile, ReadWebPFileHeader, nullptr, SaveWebPSlice},
      // Read only; its messages name an EMF as such (CodecFailureMessage).
      {TImageFormat::ifMetafile, "WMF", "Windows metafile", "*.wmf;*.emf",
       {".wmf", ".emf"}, dtNone, false, false, false, nullptr,
       "unrecognized WMF or EMF", true, SniffMetafile, DecodeMetafileFile,
       nullptr, nullptr, nullptr},
  };
  // Built once, on first call, as a function-local static that lives until exit.
  return kRows;
}

// The extension a written format's files get: its first.
const std::string& WrittenExtension(const TFormatRow& Row) {
  // Requires a non-empty extension list; JPEG writes ".jpg" even though ".jpeg" is read as well.
  return Row.Extensions.front();
}

// The formats slices are written in, by the window's codes in the order
// its save dialog lists them.
constexpr uint8_t kTargetOrder[] = {dtBmp, dtTif, dtJpg, dtGif,
                                    dtPcx, dtTga, dtPng, dtWebP};

// The open dialog's own entries, in its order.
constexpr TImageFormat kOpenOrder[] = {
    TImageFormat::ifBmp, TImageFormat::ifTiff, TImageFormat::ifJpeg,
    TImageFormat::ifGif, TImageFormat::ifPcx,  TImageFormat::ifTga,
    TImageFormat::ifPng, TImageFormat::ifWebP, TImageFormat::ifMetafile};

std::string DialogEntry(const std::string& Label, const std::string& Pattern) {
  // "PNG" with "*.png" gives "PNG (*.png)|*.png".
  return Label + " (" + Pattern + ")|" + Pattern;
}

}  // namespace

// The span views the static vector and stays valid for the program's lifetime.
std::span<const TFormatRow> FormatTable() { return Rows(); }

const TFormatRow& FormatRow(TImageFormat Format) {
  for (const TFormatRow& Row : Rows())
    if (Row.Format == Format) return Row;
  // An unknown format gets the BMP row.
  return Rows().front();
}

const TFormatRow* DropTypeRow(uint8_t DropType) {
  // The metafile row carries dtNone, so checking first keeps it from being returned.
  if (DropType == dtNone) return nullptr;
  for (const TFormatRow& Row : Rows())
    if (Row.DropType == DropType) return &Row;
  return nullptr;
}

std::optional<TImageFormat> SniffFormat(std::span<const uint8_t> Head) {
  for (const TFormatRow& Row : Rows())
    if (Row.Sniff && Row.Sniff(Head)) return Row.Format;
  return std::nullopt;
}

std::optional<TImageHeader> ReadImageHeader(
    const std::string& FileName, std::optional<TImageFormat> Format) {
  // With no format given, the name decides; rows without a header reader give nothing without
  // opening the file.
  const TFormatRow& Row = FormatRow(Format ? *Format : ImageFormatOf(FileName));
  if (!Row.ReadHeader) return std::nullopt;
  FileReader File(FileName);
  return Row.ReadHeader(File);
}

std::string FileExtension(const std::string& FileName) {
  // "photo.JPG" gives ".jpg", and "a/b.c/file" gives "" because the last dot lies before the last
  // separator.
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos) return "";
  const size_t Separator = FileName.rfind(kFolderSeparator);
  if (Separator != std::string::npos && Separator > Dot) return "";
  return LowerCaseAscii(FileName.substr(Dot));
}

TImageFormat ImageFormatOf(const std::string& FileName) {
  const TFormatRow& Tga = FormatRow(TImageFormat::ifTga);
  // TGA is decided first, on the trimmed, lower-cased name's last four characters, so "x.TGA "
  // counts even though FileExtension does not trim.
  if (RightChars(LowerCaseAscii(Trim(FileName)), 4) == WrittenExtension(Tga))
    return TImageFormat::ifTga;
  const std::string Ext = FileExtension(FileName);
  for (const TFormatRow& Row : Rows())
    if (Row.Format != TImageFormat::ifTga &&
        std::find(Row.Extensions.begin(), Row.Extensions.end(), Ext) !=
            Row.Extensions.end())
      return Row.Format;
  // A name with no known extension is taken as BMP.
  return TImageFormat::ifBmp;
}

TImageFormat ContentFormatOf(const std::string& FileName) {
  const TImageFormat Named = ImageFormatOf(FileName);
  // Opening a named pipe would wait for its writer and then take its
  // reader's place: only regular files are looked into.
  std::error_code Error;
  // The error_code overload reports failure without throwing; a missing path keeps the named
  // format.
  if (!std::filesystem::is_regular_file(FileName, Error)) return Named;
  try {
    FileReader File(FileName);
    if (!File.Seekable()) return Named;
    const std::vector<uint8_t> Head = File.Read(0, 64);
    const TFormatRow& Own = FormatRow(Named);
    // A file whose own signature confirms its name is settled before other formats are tried.
    if (Own.Sniff && Own.Sniff(Head)) return Named;
    const std::string Ext = FileExtension(FileName);
    // False when the name fell back to BMP by default: "x.dat" has ".dat", which is not among
    // BMP's extensions.
    const bool NamesAFormat =
        Named == TImageFormat::ifTga ||
        std::find(Own.Extensions.begin(), Own.Extensions.end(), Ext) !=
            Own.Extensions.end();
    for (const TFormatRow& Row : Rows()) {
      // PCX's three loose bytes, and a WMF header without the placeable key, prove little, so they
      // may not override a name that names a format. A head starting 0A 05 01 keeps "scan.png" as
      // PNG but makes "scan.dat" PCX. An EMF always carries " EMF", so it is never weak.
      const bool Weak = Row.Format == TImageFormat::ifPcx ||
                        (Row.Format == TImageFormat::ifMetafile &&
                         !StartsWith(Head, "\xD7\xCD\xC6\x9A") &&
                         !StartsWith(Head, " EMF", 40));
      if (Row.Sniff && Row.Sniff(Head) && !(Weak && NamesAFormat))
        return Row.Format;
    }
    // TGA 2.0: "TRUEVISION-XFILE", a full stop and a zero end the file.
    constexpr std::string_view kTgaFooter("TRUEVISION-XFILE.\0", 18);
    // Reached only when no signature matched; the file must be at least 26 bytes longer than the
    // 18-byte footer.
    if (File.Size() >= 18 + 26 &&
        StartsWith(File.Read(File.Size() - 18, 18), kTgaFooter))
      return TImageFormat::ifTga;
  } catch (const std::exception&) {
    // The reader that follows tells what is wrong with the file.
  }
  return Named;
}

uint8_t DropTypeOf(const std::string& FileName) {
  for (const TFormatRow& Row : Rows()) {
    if (Row.DropType == dtNone) continue;
    const std::string& Ext = WrittenExtension(Row);
    // Only the written extension counts, in any case: "a.JPEG" ends in "jpeg", not ".jpg", so it
    // gets dtNone, as does "x.tiff".
    if (LowerCaseAscii(RightChars(FileName, CharLength(Ext))) == Ext)
      return Row.DropType;
  }
  return dtNone;
}

std::string DropExtension(uint8_t DropType) {
  const TFormatRow* Row = DropTypeRow(DropType);
  // Empty for dtNone or a code that has no row.
  return Row ? WrittenExtension(*Row) : std::string();
}

std::string WrittenExtensions() {
  std::vector<std::string> Names;
  for (uint8_t Type : kTargetOrder) Names.push_back(DropExtension(Type));
  // Sorting gives ".bmp, .gif, .jpg, .pcx, .png, .tga, .tif, .webp", joined by ", ".
  std::sort(Names.begin(), Names.end());
  std::string Text;
  for (const std::string& N : Names) Text += (Text.empty() ? "" : ", ") + N;
  return Text;
}

std::string OpenDialogFilter() {
  std::string All;
  for (const TFormatRow& Row : Rows())
    for (const std::string& Ext : Row.Extensions)
      All += (All.empty() ? "*" : ";*") + Ext;
  std::string Filter = "All Formats |" + All;
  for (TImageFormat Format : kOpenOrder) {
    const TFormatRow& Row = FormatRow(Format);
    Filter += "|" + DialogEntry(Row.DialogLabel, Row.DialogPattern);
  }
  // The filter is a chain of label|pattern pairs, ending with a catch-all for every file.
  return Filter + "|All files (*.*)|*";
}

std::string TargetDialogFilter() {
  std::string Filter;
  for (uint8_t Type : kTargetOrder) {
    // The dereference relies on each code in kTargetOrder having a table row, as each one listed
    // does.
    const TFormatRow& Row = *DropTypeRow(Type);
    // The entry shows the extension written; its pattern is the dialog's.
    Filter += (Filter.empty() ? "" : "|") + std::string(Row.DialogLabel) +
              " (*" + WrittenExtension(Row) + ")|" + Row.DialogPattern;
  }
  return Filter;
}

std::vector<std::string> TargetDialogExtensions() {
  std::vector<std::string> Extensions;
  // Entry i of this list matches entry i of TargetDialogFilter, because both walk kTargetOrder.
  for (uint8_t Type : kTargetOrder) Extensions.push_back(DropExtension(Type));
  return Extensions;
}

}  // namespace kerfa
