// Decodes arbitrary bytes as a JPEG; a small picture that decodes is
// encoded again and must decode to a picture of the same size. The header
// read, from the same bytes as a file, must give the size the decoder gave.
#include "MemoryFile.h"
#include "codecs/Jpeg.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  int32_t Width = 0, Height = 0;
  try {
    const kerfa::Bitmap Image = kerfa::DecodeJpeg({Data, Size}).Picture;
    Width = Image.Width();
    Height = Image.Height();
    if (int64_t(Image.Width()) * Image.Height() <= (1 << 20)) {
      const std::vector<uint8_t> Out = kerfa::EncodeJpeg(Image, 0, 0, 75);
      const kerfa::Bitmap Back = kerfa::DecodeJpeg(Out).Picture;
      if (Back.Width() != Image.Width() || Back.Height() != Image.Height())
        __builtin_trap();
    }
  } catch (const kerfa::ECodecFailure&) {
  }
  kerfa::FileReader Reader(kerfa::fuzz::AsFile(Data, Size));
  const auto Header = kerfa::ReadJpegHeader(Reader);
  if (Width > 0 &&
      (!Header || Header->Width != Width || Header->Height != Height))
    __builtin_trap();
  return 0;
}
