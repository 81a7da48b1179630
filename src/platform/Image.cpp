/*
 * Stores a picture and repaints; an empty picture draws nothing.
 */
#include "Image.h"

namespace kerfa {

void TImage::SetPicture(const Bitmap& Value) {
  FPicture = Value;
  Invalidate();
}

void TImage::Paint() {
  if (!FPicture.Empty()) Canvas().Draw(0, 0, FPicture);
}

}  // namespace kerfa
