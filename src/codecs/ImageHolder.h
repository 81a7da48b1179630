#pragma once
// The image holder: one 24-bit bitmap with a background colour and a
// resolution, read and written through the image I/O dispatcher, which picks
// a codec by the file name's extension.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WebP.h"
#include "codecs/ImageFormat.h"
#include "common/Bitmap.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

namespace kerfa {

class TImageHolder;

// Whether a codec is reading a file or writing one.
enum class TCodecDirection { cdLoad, cdSave };

// The one place where a codec's failure becomes what the user is told, by
// format: "unrecognized BMP", "unrecognized JPEG", ... for a file that does
// not decode; "<Format> image too large: W x H pixels, over half of this
// machine's memory (...)" for a picture over the memory it may take, and
// the same form naming KERFA_MAX_PIXELS's, the bitmap's or the format's
// limit for one beyond those (CodecFailureText); "cannot read <Format>: <reason>" where a library names
// why it refused a file; on saving, the JPEG library's "unrecognized JPeg -
// JPEG error #N", "PNG encoder error: ..." and "WebP encoder error".
// FileName tells a WMF from an EMF.
std::string CodecFailureMessage(TImageFormat Format, TCodecDirection Direction,
                                const ECodecFailure& Failure,
                                const std::string& FileName);

// Called in a handler: rethrows the exception being handled as the user
// sees it. A codec failure becomes EInvalidGraphic(CodecFailureMessage); on
// the TIFF, PCX, GIF and metafile loads any other error does too, with the
// format's "unrecognized" message (a metafile renderer that cannot start
// excepted); everything else passes unchanged.
[[noreturn]] void RaiseCodecFailure(TImageFormat Format,
                                    TCodecDirection Direction,
                                    const std::string& FileName);

// Runs one codec step on a file of the given format with its failures
// raised as the user sees them.
template <class TStep>
auto ThroughDispatch(TImageFormat Format, TCodecDirection Direction,
                     const std::string& FileName, TStep&& Step)
    -> decltype(Step()) {
  try {
    return Step();
  } catch (...) {
    RaiseCodecFailure(Format, Direction, FileName);
  }
}

// Writes the bytes Encode makes into the file (created or truncated);
// encoder failures as the user sees them, file errors as they are.
void SaveEncoded(TImageFormat Format, const std::string& FileName,
                 const std::function<std::vector<uint8_t>()>& Encode);
// The same for an encoder that hands its bytes out piece by piece as it
// makes them: the file is created first and never held whole in memory.
void SaveStreamed(TImageFormat Format, const std::string& FileName,
                  const std::function<void(const TByteSink&)>& Encode);

// A file SaveEncoded or SaveStreamed made and kept in memory.
struct TCapturedFile {
  std::string FileName;
  std::vector<uint8_t> Bytes;
};

// While it lives, the files SaveEncoded and SaveStreamed make on this thread
// are kept in Into instead of being written, for the caller to write
// (WriteFileBytes) in an order of its own: slices encoded side by side are
// written in their order. Encoder failures are raised as without it.
class TSaveCapture {
 public:
  explicit TSaveCapture(std::vector<TCapturedFile>& Into);
  ~TSaveCapture();
  TSaveCapture(const TSaveCapture&) = delete;
  TSaveCapture& operator=(const TSaveCapture&) = delete;

 private:
  std::vector<TCapturedFile>* FPrevious;
};

// A TGA file (by ImageFormatOf), or a BMP file for any other name, read
// without a holder; 24 bits, a 1-bit BMP at 1 bit with its table.
Bitmap LoadPictureFile(const std::string& FileName);

// What the user is told of a file whose data ran out before its picture
// of Height rows did, at MissingFromRow: "scan.jpg ends early: rows 120 to
// 479 of 480 are missing", or, when every row has some of its data,
// "scan.jpg ends early: the picture is incomplete".
// MissingFromRow counts rows in Order: for a file that stores its bottom
// row first, rows 0 to Height - 1 - MissingFromRow are the missing ones.
std::string EarlyEndText(const std::string& FileName, int32_t Height,
                         int32_t MissingFromRow,
                         TRowOrder Order = TRowOrder::roTopFirst);

// Expands a 1-bit bitmap into a 24-bit one in the colours of its table (a
// bilevel TIFF page's is black, white: set bits white).
void ExpandOneBit(const Bitmap& Source, Bitmap& Target);

// A picture as read for a caller that keeps it (the window, kerfa-cut).
struct TLoadedPicture {
  // 24 bits, or 1 bit with its table; transparent pixels composed over the
  // background, as the holder's own bitmap would hold them.
  Bitmap Picture;
  // Its alpha plane (AlphaCompose.h) when some pixel is not opaque; empty
  // for an opaque picture.
  Bitmap Alpha;
};

// The image I/O dispatcher. It works on the bitmap of its attached holder;
// with no holder attached every operation returns at once.
class TImageIO {
 public:
  TImageHolder* AttachedHolder() const { return FAttachedHolder; }
  void SetAttachedHolder(TImageHolder* Holder) { FAttachedHolder = Holder; }
  // The attached holder's background, or a colour of its own when nothing
  // is attached.
  TColor Background() const;
  void SetBackground(TColor Value);
  // Chooses the GIF encoder: LZW when true, run-length when false.
  bool UseLZW() const { return FUseLZW; }
  void SetUseLZW(bool Value) { FUseLZW = Value; }

  // Reads the file into the bitmap, codec chosen by ImageFormatOf. Failures
  // as RaiseCodecFailure raises them.
  void LoadImageFile(const std::string& FileName);
  // Reads the file as LoadImageFile does (resolution and background
  // included) but gives the picture to the caller, the bitmap left as it
  // is: 24 bits, or 1 bit with the table (black, white) for a bilevel TIFF
  // page or a 1-bit BMP, the colours LoadImageFile expands it into; with
  // its alpha plane, which the holder's own bitmap does not keep. Empty
  // with no holder attached. Format, when given, is read instead of the
  // one the name gives.
  TLoadedPicture ReadImageFile(
      const std::string& FileName,
      std::optional<TImageFormat> Format = std::nullopt);
  // Writes the bitmap, codec chosen by extension through the format table
  // (BMP for a name of a format written by no codec on this road, or of
  // none; JPEG at quality 50; WebP lossless).
  void SaveImageFile(const std::string& FileName);
  // A BMP; a picture of exactly two colours at 1 bit, the darker black.
  void SaveBmpFile(const std::string& FileName);
  // A baseline JFIF file carrying the holder's resolution.
  void SaveJpegFile(const std::string& FileName, int32_t Quality);
  // A GIF89a file with Background as palette entry 0.
  void SaveGifFile(const std::string& FileName, bool Interlaced, uint16_t Delay,
                   bool Transparent, int32_t Left, int32_t Top);
  // A PNG file carrying the holder's resolution.
  void SavePngFile(const std::string& FileName);
  // A WebP file; Quality serves lossy coding only.
  void SaveWebPFile(const std::string& FileName, TWebPCompression Compression,
                    int32_t Quality);

  // The save operations for a picture of the caller's, such as a slice
  // being cut: the holder's bitmap is left as it is, its background and
  // resolution apply as above. The picture is 24 bits, or 1 bit standing
  // for the 24-bit picture of its table's colours: the files are those that
  // picture gives, BMP and PCX files of two colours written from its bits.
  // Alpha, where given, is the picture's alpha plane: GIF, PNG and WebP
  // files keep its transparency (SaveImage by the name's format), the
  // others are written from Picture alone.
  void SaveImage(const Bitmap& Picture, const std::string& FileName,
                 const Bitmap* Alpha = nullptr);
  void SaveBmp(const Bitmap& Picture, const std::string& FileName);
  void SavePcx(const Bitmap& Picture, const std::string& FileName);
  void SaveJpeg(const Bitmap& Picture, const std::string& FileName,
                int32_t Quality);
  void SaveGif(const Bitmap& Picture, const std::string& FileName,
               bool Interlaced, uint16_t Delay, bool Transparent, int32_t Left,
               int32_t Top, const Bitmap* Alpha = nullptr);
  void SavePng(const Bitmap& Picture, const std::string& FileName,
               const Bitmap* Alpha = nullptr);
  void SaveWebP(const Bitmap& Picture, const std::string& FileName,
                TWebPCompression Compression, int32_t Quality,
                const Bitmap* Alpha = nullptr);

 private:
  // The attached holder's bitmap at 24 bits; null when nothing is attached.
  Bitmap* AttachedBitmap() const;

  TImageHolder* FAttachedHolder = nullptr;
  TColor FBackground = clBlack;
  bool FUseLZW = false;
};

class TImageHolder {
 public:
  TImageHolder();
  ~TImageHolder();
  TImageHolder(const TImageHolder&) = delete;
  TImageHolder& operator=(const TImageHolder&) = delete;

  // Always 24 bits per pixel after any operation below.
  Bitmap& GetBitmap() { return FBitmap; }
  const Bitmap& GetBitmap() const { return FBitmap; }

  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value) {
    FBackground = Value;
    FBackgroundSet = true;
  }
  // What transparent pixels of a PNG or WebP file are composed over: the
  // background once something has set it, else white.
  TColor CompositionBackground() const {
    return FBackgroundSet ? FBackground : clWhite;
  }
  // Where the data of the file read last ran out (TDecodedImage's
  // MissingFromRow); nothing when it was whole or its reading failed.
  std::optional<int32_t> MissingFromRow() const { return FMissingFromRow; }
  void SetMissingFromRow(std::optional<int32_t> Row,
                         TRowOrder Order = TRowOrder::roTopFirst) {
    FMissingFromRow = Row;
    FMissingOrder = Order;
  }
  // The order MissingFromRow counts rows in.
  TRowOrder MissingOrder() const { return FMissingOrder; }
  // Dots per inch; 0 until a JPEG, TIFF, PCX or PNG file sets them.
  int32_t HorizontalResolution() const { return FHorizontalResolution; }
  void SetHorizontalResolution(int32_t Value) { FHorizontalResolution = Value; }
  int32_t VerticalResolution() const { return FVerticalResolution; }
  void SetVerticalResolution(int32_t Value) { FVerticalResolution = Value; }

  TImageIO& ImageIO() { return FImageIO; }

  void LoadImageFile(const std::string& FileName) {
    FImageIO.LoadImageFile(FileName);
  }
  void SaveImageFile(const std::string& FileName) {
    FImageIO.SaveImageFile(FileName);
  }
  void SaveBmpFile(const std::string& FileName) {
    FImageIO.SaveBmpFile(FileName);
  }
  void SaveJpegFile(const std::string& FileName, int32_t Quality) {
    FImageIO.SaveJpegFile(FileName, Quality);
  }
  void SaveGifFile(const std::string& FileName, bool Interlaced, uint16_t Delay,
                   bool Transparent, int32_t Left, int32_t Top) {
    FImageIO.SaveGifFile(FileName, Interlaced, Delay, Transparent, Left, Top);
  }
  void SavePngFile(const std::string& FileName) {
    FImageIO.SavePngFile(FileName);
  }
  void SaveWebPFile(const std::string& FileName, TWebPCompression Compression,
                    int32_t Quality) {
    FImageIO.SaveWebPFile(FileName, Compression, Quality);
  }

 private:
  Bitmap FBitmap;
  TColor FBackground = clBlack;
  bool FBackgroundSet = false;
  int32_t FHorizontalResolution = 0;
  int32_t FVerticalResolution = 0;
  std::optional<int32_t> FMissingFromRow;
  TRowOrder FMissingOrder = TRowOrder::roTopFirst;
  TImageIO FImageIO;
};

}  // namespace kerfa
