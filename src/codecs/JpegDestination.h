#pragma once
// A JPEG compressor's output into a vector its caller owns. The library's
// own memory destination frees its first buffer when the output outgrows it
// and hands the caller the new one only when the compression ends, so a
// failure part way left the caller holding a buffer already freed (and the
// new one lost); here the vector is the one buffer throughout, whatever
// happens. Running out of memory as it grows fails as the library does
// (JERR_OUT_OF_MEMORY, through the error manager's jump).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "JpegErrors.h"
// After jpeglib.h, which JpegErrors.h brings.
#include <jerror.h>

namespace kerfa {

struct TJpegVectorDestination {
  jpeg_destination_mgr Pub{};
  std::vector<uint8_t>* Out = nullptr;

  static TJpegVectorDestination& Of(j_compress_ptr Info) {
    return *reinterpret_cast<TJpegVectorDestination*>(Info->dest);
  }
  // Out sized to Size, the bytes from Used on free for the library; false
  // when the memory is not there (Out unchanged then).
  static bool Grow(TJpegVectorDestination& D, size_t Used, size_t Size) {
    try {
      D.Out->resize(Size);
    } catch (...) {
      return false;
    }
    D.Pub.next_output_byte = D.Out->data() + Used;
    D.Pub.free_in_buffer = Size - Used;
    return true;
  }
  static void Init(j_compress_ptr Info) {
    TJpegVectorDestination& D = Of(Info);
    if (!Grow(D, 0, size_t(64) << 10)) ERREXIT(Info, JERR_OUT_OF_MEMORY);
  }
  static boolean Empty(j_compress_ptr Info) {
    TJpegVectorDestination& D = Of(Info);
    const size_t Used = D.Out->size();
    if (!Grow(D, Used, Used * 2)) ERREXIT(Info, JERR_OUT_OF_MEMORY);
    return TRUE;
  }
  static void Term(j_compress_ptr Info) {
    TJpegVectorDestination& D = Of(Info);
    D.Out->resize(D.Out->size() - D.Pub.free_in_buffer);
  }
};

// Info writes into Out (emptied first); Dest lives as long as Info
// compresses.
inline void JpegToVector(jpeg_compress_struct& Info,
                         TJpegVectorDestination& Dest,
                         std::vector<uint8_t>& Out) {
  Out.clear();
  Dest.Out = &Out;
  Dest.Pub.init_destination = TJpegVectorDestination::Init;
  Dest.Pub.empty_output_buffer = TJpegVectorDestination::Empty;
  Dest.Pub.term_destination = TJpegVectorDestination::Term;
  Info.dest = &Dest.Pub;
}

}  // namespace kerfa
