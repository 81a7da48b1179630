// Decodes arbitrary bytes as a PNG; a small picture that decodes is encoded
// again and must decode to the same pixels. The same bytes as a file go
// through the header read and the row reader, which must agree with the
// whole-picture decoder: the same size, and row for row the same pixels.
// An alpha plane must agree with the picture and come back exactly from a
// file written with it.
#include <memory>

#include "AlphaPlane.h"
#include "MemoryFile.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

namespace {

void ReadRows(const std::string& File, const kerfa::Bitmap* Whole) {
  const std::unique_ptr<kerfa::TRowSource> Rows =
      kerfa::OpenPngRows(File, kerfa::clWhite);
  if (!Rows) return;
  if (int64_t(Rows->Width()) * Rows->Height() > (1 << 20)) return;
  if (Whole && (Rows->Width() != Whole->Width() ||
                Rows->Height() != Whole->Height()))
    __builtin_trap();
  kerfa::Bitmap Picture(Rows->Width(), Rows->Height());
  for (int32_t Y = 0; Y < Picture.Height(); ++Y) {
    uint8_t* Row = Picture.ScanLine(Y);
    Rows->ReadRows(&Row, 1);
  }
  if (Whole && !(Picture == *Whole)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::unique_ptr<kerfa::Bitmap> Whole;
  try {
    const kerfa::TPngImage Png = kerfa::DecodePng({Data, Size}, kerfa::clWhite);
    const kerfa::Bitmap& Image = Png.Picture;
    kerfa::fuzz::CheckAlphaPlane(Image, Png.Alpha);
    if (int64_t(Image.Width()) * Image.Height() <= (1 << 20)) {
      Whole = std::make_unique<kerfa::Bitmap>(Image);
      const std::vector<uint8_t> Again = kerfa::EncodePng(Image, 72, 72);
      if (!(kerfa::DecodePng(Again, kerfa::clBlack).Picture == Image))
        __builtin_trap();
      if (!Png.Alpha.Empty() &&
          !(kerfa::DecodePng(kerfa::EncodePngWithAlpha(Png.Alpha, 72, 72),
                             kerfa::clBlack)
                .Alpha == Png.Alpha))
        __builtin_trap();
    }
  } catch (const kerfa::ECodecFailure&) {
  }
  const std::string File = kerfa::fuzz::AsFile(Data, Size);
  {
    kerfa::FileReader Reader(File);
    const auto Header = kerfa::ReadPngHeader(Reader);
    if (Whole && (!Header || Header->Width != Whole->Width() ||
                  Header->Height != Whole->Height()))
      __builtin_trap();
  }
  try {
    ReadRows(File, Whole.get());
  } catch (const kerfa::ECodecFailure&) {
    // A file the whole-picture decoder reads must read row by row too.
    if (Whole) __builtin_trap();
  }
  return 0;
}
