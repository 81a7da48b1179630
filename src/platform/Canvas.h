#pragma once
// Drawing onto a bitmap (a form's framebuffer or an off-screen picture) with
// an origin and a clip rectangle. Lines and blits are exact pixel code;
// only text goes through the platform's font rasteriser (ITextRenderer).
#include <string>

#include "common/Bitmap.h"
#include "platform/Types.h"

namespace kerfa {

enum class TPenMode { pmCopy, pmNot };
enum class TPenStyle { psSolid, psDash };
enum class TBrushStyle { bsSolid, bsClear };
enum class TRasterOp { SRCCOPY, WHITENESS };

struct TPen {
  TPenMode Mode = TPenMode::pmCopy;
  TPenStyle Style = TPenStyle::psSolid;
  TColor Color = clBlack;
};

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = clWhite;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  int32_t Height = -11;  // negative: pixel size of the characters
  TColor Color = clBlack;
  bool Bold = false;
};

// Rasterises text for TextOut: the platform's fonts sit behind this.
class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  // The size of Text's cell in Font: its advance and the font's height.
  virtual TPoint TextExtent(const TFont& Font, const std::string& Text) = 0;
  // Draws Text in Font.Color onto Cell, a 24-bit bitmap of TextExtent's
  // size holding what lies under the text, the cell's top-left at (0, 0).
  virtual void DrawText(const TFont& Font, const std::string& Text,
                        Bitmap& Cell) = 0;
};

// The renderer TextOut uses, the installed host's (common/Host.h); without
// one, text draws nothing.
ITextRenderer* TextRenderer();

class TCanvas {
 public:
  // Draws on Target (24 or 32 bits per pixel). Coordinates are shifted by
  // the origin; nothing outside Clip (target coordinates) is touched.
  explicit TCanvas(Bitmap* Target);

  void SetOrigin(int32_t X, int32_t Y) { FOrigin = {X, Y}; }
  TPoint Origin() const { return FOrigin; }
  void SetClip(const TRect& Clip);
  const TRect& Clip() const { return FClip; }
  // For a screen of Ratio device pixels per pixel: every operation also
  // draws, in device pixels, onto Device (the form's framebuffer at the
  // screen's resolution). Text is set there at the device's size and skins
  // with a detail of this ratio give their finer pixels; everything else is
  // enlarged pixel by pixel. Reads and coordinates stay in layout pixels.
  // Null, or a ratio of 1, draws on Target alone.
  void SetDevice(Bitmap* Device, TPixelRatio Ratio);
  // Called after every drawing operation with the target rectangle that
  // changed (a form uses it to present its framebuffer).
  void SetOnChange(void (*Callback)(void*, const TRect&), void* Context) {
    FOnChange = Callback;
    FOnChangeContext = Context;
  }

  TPen Pen;
  TBrush Brush;
  TFont Font;

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int32_t X, int32_t Y);
  // Draws from the current point up to, not including, (X, Y), which
  // becomes the current point.
  void LineTo(int32_t X, int32_t Y);
  // Outline with the pen (right and bottom edges at X2 - 1, Y2 - 1), inside
  // filled with the brush unless it is clear.
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void FillRect(const TRect& R);
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  void Draw(int32_t X, int32_t Y, const Bitmap& Source);
  void BitBlt(int32_t DestX, int32_t DestY, int32_t Width, int32_t Height,
              const Bitmap* Source, int32_t SrcX, int32_t SrcY,
              TRasterOp Rop = TRasterOp::SRCCOPY);
  // Nearest pixel: destination pixel d takes source pixel
  // floor(d * SourceSize / DestSize).
  void StretchBlt(int32_t DestX, int32_t DestY, int32_t DestWidth,
                  int32_t DestHeight, const Bitmap& Source, int32_t SrcX,
                  int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight);

  TColor Pixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, TColor Color);

 private:
  // Target coordinates of a canvas point, and whether it is inside the clip.
  bool Visible(int32_t TX, int32_t TY) const { return FClip.Contains(TX, TY); }
  void PlotPen(int32_t X, int32_t Y, int32_t StepIndex);
  void Changed(const TRect& TargetRect);
  // The device pixels of a target rectangle, within the device's clip.
  TRect DeviceRect(const TRect& TargetRect) const;
  void DeviceFill(const TRect& TargetRect, TColor Color);
  void DeviceInvert(int32_t TX, int32_t TY);
  void DeviceBlt(const TRect& T, int32_t DestX, int32_t DestY,
                 const Bitmap* Source, int32_t SrcX, int32_t SrcY,
                 TRasterOp Rop);
  void DeviceStretch(int32_t X, int32_t Y, int32_t DestWidth,
                     int32_t DestHeight, const Bitmap& Source, int32_t SrcX,
                     int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight);
  void DeviceText(int32_t TX, int32_t TY, const std::string& Text);

  Bitmap* FTarget;
  Bitmap* FDevice = nullptr;
  TPixelRatio FRatio;
  TPoint FOrigin;
  TRect FClip;
  TPoint FPenPos;
  void (*FOnChange)(void*, const TRect&) = nullptr;
  void* FOnChangeContext = nullptr;
};

}  // namespace kerfa
