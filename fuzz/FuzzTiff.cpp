// Feeds arbitrary bytes to the TIFF readers, ours and libtiff behind it
// (each on its own, so that libtiff also meets what ours decodes): each
// must end in a picture or in a codec failure, nothing else; libtiff's
// header read of the same bytes as a file must give the size libtiff's
// decoder gave. An alpha plane must agree with libtiff's picture.
#include <cstdint>

#include "AlphaPlane.h"
#include "MemoryFile.h"
#include "codecs/TiffLib.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::DecodeTiff({Data, Size}, 0);
  } catch (const kerfa::ECodecFailure&) {
  }
  int32_t Width = 0, Height = 0;
  try {
    const kerfa::TTiffPage Page =
        kerfa::DecodeTiffWithLibtiff({Data, Size}, kerfa::clWhite);
    const kerfa::Bitmap& Picture = Page.Picture;
    kerfa::fuzz::CheckAlphaPlane(Picture, Page.Alpha);
    Width = Picture.Width();
    Height = Picture.Height();
  } catch (const kerfa::ECodecFailure&) {
  }
  kerfa::FileReader Reader(kerfa::fuzz::AsFile(Data, Size));
  const auto Header = kerfa::ReadTiffHeader(Reader);
  if (Width > 0 &&
      (!Header || Header->Width != Width || Header->Height != Height))
    __builtin_trap();
  return 0;
}
