#pragma once
// The IJG library's way of failing, for the JPEG codec and the lossless
// crops: a fatal error calls error_exit, which must not return, so it jumps
// back to the caller's setjmp, written so that no object with a destructor
// lives between that point and the library's frames; the caller raises the
// error there. Warnings and the library's own printing are silenced.
// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace kerfa {

struct TJpegErrorManager {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  // Set by a decoder's warning handler when the data ran out and the
  // library went on as if the picture had ended there: the rows handed out
  // by then (output_scanline).
  bool DataEnded = false;
  unsigned EndRow = 0;
};

inline void JpegErrorExit(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<TJpegErrorManager*>(Info->err)->Jump, 1);
}
inline void JpegEmitMessage(j_common_ptr, int) {}
inline void JpegOutputMessage(j_common_ptr) {}

// The standard manager with the jump and the silence.
inline void InitJpegErrorManager(TJpegErrorManager& Err) {
  jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = JpegErrorExit;
  Err.Pub.emit_message = JpegEmitMessage;
  Err.Pub.output_message = JpegOutputMessage;
}

}  // namespace kerfa
