#pragma once
// TIFF files beyond what our own reader decodes (Deflate, JPEG, tiles,
// 2- and 16-bit samples, alpha, CMYK, YCbCr, LogLuv, planar layouts other
// than 8-bit RGB, ...), read with libtiff through its RGBA interface.
#include <cstdint>
#include <span>

#include <optional>

#include "codecs/ImageFormat.h"
#include "codecs/Tiff.h"
#include "common/Color.h"

namespace kerfa {

// Page 0 of the TIFF file held in Data, read by libtiff at 8 bits a
// channel with its orientation applied, and composed over Background
// where it is not opaque; such a page also gets its alpha plane, colours
// of associated alpha made straight. Fails with ECodecFailure: too large before
// anything is allocated, otherwise with libtiff's own words for why it
// refused the file as the failure's detail.
TTiffPage DecodeTiffWithLibtiff(std::span<const uint8_t> Data,
                                TColor Background);

// The width and height of page 0 as its directory gives them, read without
// the pixels; nothing when libtiff cannot open the file.
std::optional<TImageHeader> ReadTiffHeader(FileReader& File);

// Page 0 of a TIFF file as the program shows it: our own reader for every
// page it decodes, libtiff for the variants it does not (it fails as
// unsupported, or its page is tiled or in planes it leaves white).
TTiffPage ReadTiff(std::span<const uint8_t> Data, TColor Background);

}  // namespace kerfa
