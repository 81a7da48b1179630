#pragma once
// Small metafiles written record by record for the tests: a placeable WMF
// and an EMF of 100 x 50 pixels at 96 dots per inch, each with a red
// rectangle (10, 10)-(40, 30) and a blue one (60, 20)-(90, 45) on nothing.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/ByteStream.h"
#include "common/Color.h"

namespace kerfa::test {

struct TTestRect {
  int16_t Left, Top, Right, Bottom;
  TColor Color;
};

inline const TTestRect kMetafileRects[] = {
    {10, 10, 40, 30, RGB(255, 0, 0)},
    {60, 20, 90, 45, RGB(0, 0, 255)},
};

// A WMF record: size in 16-bit words, function, parameters.
inline void WmfRecord(ByteWriter& W, uint16_t Function,
                      std::initializer_list<uint16_t> Params) {
  W.U32LE(uint32_t(3 + Params.size()));
  W.U16LE(Function);
  for (uint16_t P : Params) W.U16LE(P);
}

// A placeable WMF around the records of Body (which ends with META_EOF):
// a bounding box of Width x Height logical units at Inch units to the inch.
inline std::vector<uint8_t> PlaceableWmf(const ByteWriter& Body, int16_t Width,
                                         int16_t Height, uint16_t Inch) {
  uint32_t Largest = 0;
  for (size_t At = 0; At + 4 <= Body.Size();) {
    const auto& D = Body.Data();
    const uint32_t Words = D[At] | D[At + 1] << 8 | D[At + 2] << 16;
    Largest = std::max(Largest, Words);
    At += size_t(Words) * 2;
  }
  ByteWriter W;
  const uint16_t Placeable[10] = {
      0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(Width), uint16_t(Height), Inch, 0, 0};
  uint16_t Checksum = 0;
  for (uint16_t V : Placeable) {
    W.U16LE(V);
    Checksum ^= V;
  }
  W.U16LE(Checksum);
  // Standard header: disk metafile, 9 words, version 3.0, total size in
  // words, two objects, largest record, no parameters.
  W.U16LE(1);
  W.U16LE(9);
  W.U16LE(0x0300);
  W.U32LE(uint32_t(9 + Body.Size() / 2));
  W.U16LE(2);
  W.U32LE(Largest);
  W.U16LE(0);
  W.Bytes(Body.Data());
  return W.Data();
}

constexpr uint16_t kWmfSetWindowOrg = 0x020B, kWmfSetWindowExt = 0x020C,
                   kWmfCreateBrush = 0x02FC, kWmfCreatePen = 0x02FA,
                   kWmfCreateFont = 0x02FB, kWmfSelectObject = 0x012D,
                   kWmfDeleteObject = 0x01F0, kWmfRectangle = 0x041B,
                   kWmfTextOut = 0x0521, kWmfSetMapMode = 0x0103,
                   kWmfPolyline = 0x0325, kWmfEof = 0x0000;

// The two rectangles; one logical unit per pixel at Inch = 96.
inline std::vector<uint8_t> MakeWmf(int16_t Width = 100, int16_t Height = 50,
                                    uint16_t Inch = 96) {
  ByteWriter Body;
  WmfRecord(Body, kWmfSetWindowOrg, {0, 0});
  WmfRecord(Body, kWmfSetWindowExt, {uint16_t(Height), uint16_t(Width)});
  WmfRecord(Body, kWmfCreatePen, {5 /* PS_NULL */, 0, 0, 0, 0});
  WmfRecord(Body, kWmfSelectObject, {0});
  for (const TTestRect& R : kMetafileRects) {
    WmfRecord(Body, kWmfCreateBrush,
              {0 /* BS_SOLID */, uint16_t(R.Color & 0xFFFF),
               uint16_t(R.Color >> 16), 0});
    WmfRecord(Body, kWmfSelectObject, {1});
    WmfRecord(Body, kWmfRectangle,
              {uint16_t(R.Bottom), uint16_t(R.Right), uint16_t(R.Top),
               uint16_t(R.Left)});
    WmfRecord(Body, kWmfDeleteObject, {1});
  }
  WmfRecord(Body, kWmfEof, {});
  return PlaceableWmf(Body, Width, Height, Inch);
}

// A 100 x 50 WMF, one unit per pixel, of the given records.
inline std::vector<uint8_t> SmallWmf(const ByteWriter& Records) {
  ByteWriter Body;
  WmfRecord(Body, kWmfSetWindowOrg, {0, 0});
  WmfRecord(Body, kWmfSetWindowExt, {50, 100});
  Body.Bytes(Records.Data());
  WmfRecord(Body, kWmfEof, {});
  return PlaceableWmf(Body, 100, 50, 96);
}

// "Hi" in black, 30 units high, at (10, 10) of a 100 x 50 WMF.
inline std::vector<uint8_t> MakeWmfWithText() {
  ByteWriter Records;
  // LOGFONT: height -30, bold, face "Arial".
  WmfRecord(Records, kWmfCreateFont,
            {uint16_t(-30), 0, 0, 0, 700, 0, 0, 0, 0, 'A' | 'r' << 8,
             'i' | 'a' << 8, 'l', 0});
  WmfRecord(Records, kWmfSelectObject, {0});
  WmfRecord(Records, kWmfTextOut, {2, 'H' | 'i' << 8, 10, 10});
  return SmallWmf(Records);
}

// A WMF in the anisotropic mapping mode whose own window is 1000 x 500
// units, a red rectangle over all of it and a blue one over its lower right
// quarter; the placeable frame is the window at 1000 units to the inch
// (96 x 48 pixels).
inline std::vector<uint8_t> MakeWmfWithWindow() {
  ByteWriter Body;
  WmfRecord(Body, kWmfSetMapMode, {8 /* MM_ANISOTROPIC */});
  WmfRecord(Body, kWmfSetWindowOrg, {0, 0});
  WmfRecord(Body, kWmfSetWindowExt, {500, 1000});
  WmfRecord(Body, kWmfCreatePen, {5 /* PS_NULL */, 0, 0, 0, 0});
  WmfRecord(Body, kWmfSelectObject, {0});
  const TTestRect Rects[] = {{0, 0, 1000, 500, RGB(255, 0, 0)},
                             {500, 250, 1000, 500, RGB(0, 0, 255)}};
  for (const TTestRect& R : Rects) {
    WmfRecord(Body, kWmfCreateBrush,
              {0, uint16_t(R.Color & 0xFFFF), uint16_t(R.Color >> 16), 0});
    WmfRecord(Body, kWmfSelectObject, {1});
    WmfRecord(Body, kWmfRectangle,
              {uint16_t(R.Bottom), uint16_t(R.Right), uint16_t(R.Top),
               uint16_t(R.Left)});
    WmfRecord(Body, kWmfDeleteObject, {1});
  }
  WmfRecord(Body, kWmfEof, {});
  return PlaceableWmf(Body, 1000, 500, 1000);
}

// An open black polyline around (10, 10)-(90, 40) of a 100 x 50 WMF.
inline std::vector<uint8_t> MakeWmfWithPolyline() {
  ByteWriter Records;
  WmfRecord(Records, kWmfCreatePen, {0 /* PS_SOLID */, 1, 0, 0, 0});
  WmfRecord(Records, kWmfSelectObject, {0});
  WmfRecord(Records, kWmfPolyline, {4, 10, 10, 90, 10, 90, 40, 10, 40});
  return SmallWmf(Records);
}

// Text in the Symbol font, 8-bit bytes that are not UTF-8 ("abg" and 0xA5,
// alpha, beta, gamma and infinity), 30 units high at (10, 10).
inline std::vector<uint8_t> MakeWmfWithSymbolText() {
  ByteWriter Records;
  // LOGFONT: height -30, SYMBOL_CHARSET, face "Symbol".
  WmfRecord(Records, kWmfCreateFont,
            {uint16_t(-30), 0, 0, 0, 400, 0, 2 << 8, 0, 0, 'S' | 'y' << 8,
             'm' | 'b' << 8, 'o' | 'l' << 8, 0});
  WmfRecord(Records, kWmfSelectObject, {0});
  WmfRecord(Records, kWmfTextOut, {4, 'a' | 'b' << 8, 'g' | 0xA5 << 8, 10, 10});
  return SmallWmf(Records);
}

// A WMF in the anisotropic mode whose 100 x 50 window starts at (OrgX,
// OrgY) and spans ExtX x ExtY units (negative: pointing left or up), with
// a red rectangle (10, 10)-(40, 30) and a blue ellipse in (60, 20)-(90, 45);
// 100 x 50 pixels.
inline std::vector<uint8_t> MakeWmfWithWindowAt(int16_t OrgX, int16_t OrgY,
                                                int16_t ExtX, int16_t ExtY) {
  constexpr uint16_t kEllipse = 0x0418;
  ByteWriter Body;
  WmfRecord(Body, kWmfSetMapMode, {8 /* MM_ANISOTROPIC */});
  WmfRecord(Body, kWmfSetWindowOrg, {uint16_t(OrgY), uint16_t(OrgX)});
  WmfRecord(Body, kWmfSetWindowExt, {uint16_t(ExtY), uint16_t(ExtX)});
  WmfRecord(Body, kWmfCreatePen, {5 /* PS_NULL */, 0, 0, 0, 0});
  WmfRecord(Body, kWmfSelectObject, {0});
  WmfRecord(Body, kWmfCreateBrush, {0, 0x00FF, 0, 0});
  WmfRecord(Body, kWmfSelectObject, {1});
  WmfRecord(Body, kWmfRectangle, {30, 40, 10, 10});
  WmfRecord(Body, kWmfDeleteObject, {1});
  WmfRecord(Body, kWmfCreateBrush, {0, 0, 0x00FF, 0});
  WmfRecord(Body, kWmfSelectObject, {1});
  WmfRecord(Body, kEllipse, {45, 90, 20, 60});
  WmfRecord(Body, kWmfEof, {});
  return PlaceableWmf(Body, 100, 50, 96);
}

// MakeWmf's rectangles in a window of 1000 x 500 units of its own, with no
// mapping mode set; the placeable frame is 100 x 50 units at 96 to the
// inch.
inline std::vector<uint8_t> MakeWmfWithLargerWindow() {
  ByteWriter Body;
  WmfRecord(Body, kWmfSetWindowOrg, {0, 0});
  WmfRecord(Body, kWmfSetWindowExt, {500, 1000});
  WmfRecord(Body, kWmfCreatePen, {5 /* PS_NULL */, 0, 0, 0, 0});
  WmfRecord(Body, kWmfSelectObject, {0});
  for (const TTestRect& R : kMetafileRects) {
    WmfRecord(Body, kWmfCreateBrush,
              {0, uint16_t(R.Color & 0xFFFF), uint16_t(R.Color >> 16), 0});
    WmfRecord(Body, kWmfSelectObject, {1});
    WmfRecord(Body, kWmfRectangle,
              {uint16_t(R.Bottom * 10), uint16_t(R.Right * 10),
               uint16_t(R.Top * 10), uint16_t(R.Left * 10)});
    WmfRecord(Body, kWmfDeleteObject, {1});
  }
  WmfRecord(Body, kWmfEof, {});
  return PlaceableWmf(Body, 100, 50, 96);
}

// Text at (10, 10) of a 100 x 50 WMF in a black Arial 20 units high, each
// character advanced by Dx units as an ExtTextOut record gives them.
inline std::vector<uint8_t> MakeWmfWithPlacedText(const std::string& Text,
                                                  int16_t Dx) {
  constexpr uint16_t kExtTextOut = 0x0A32;
  ByteWriter Records;
  WmfRecord(Records, kWmfCreateFont,
            {uint16_t(-20), 0, 0, 0, 400, 0, 0, 0, 0, 'A' | 'r' << 8,
             'i' | 'a' << 8, 'l', 0});
  WmfRecord(Records, kWmfSelectObject, {0});
  ByteWriter Params;
  for (uint16_t V : {uint16_t(10), uint16_t(10), uint16_t(Text.size()),
                     uint16_t(0)})  // y, x, length, no options
    Params.U16LE(V);
  for (char C : Text) Params.U8(uint8_t(C));
  if (Text.size() % 2) Params.U8(0);
  for (size_t I = 0; I < Text.size(); ++I) Params.U16LE(uint16_t(Dx));
  Records.U32LE(uint32_t(3 + Params.Size() / 2));
  Records.U16LE(kExtTextOut);
  Records.Bytes(Params.Data());
  return SmallWmf(Records);
}

inline void EmfRecord(ByteWriter& W, uint32_t Type,
                      std::initializer_list<uint32_t> Params) {
  W.U32LE(Type);
  W.U32LE(uint32_t(8 + 4 * Params.size()));
  for (uint32_t P : Params) W.U32LE(P);
}

// An EMF of 100 x 50 pixels, with 96 dots per inch on its reference
// device, of the records in Body (ending with EMR_EOF), Records of them,
// and Handles object handles.
inline std::vector<uint8_t> EmfAround(const ByteWriter& Body, uint32_t Records,
                                      uint16_t Handles) {
  ByteWriter W;
  const uint32_t HeaderSize = 88;
  W.U32LE(1);
  W.U32LE(HeaderSize);
  for (uint32_t V : {0u, 0u, 99u, 49u}) W.U32LE(V);  // bounds, pixels
  // Frame in hundredths of a millimetre: 100 x 50 pixels at 96 per inch.
  for (uint32_t V : {0u, 0u, 2646u, 1323u}) W.U32LE(V);
  W.U32LE(0x464D4520);
  W.U32LE(0x10000);
  W.U32LE(uint32_t(HeaderSize + Body.Size()));
  W.U32LE(Records + 1);
  W.U16LE(Handles);
  W.U16LE(0);
  W.U32LE(0);  // no description
  W.U32LE(0);
  W.U32LE(0);  // no palette
  // Reference device 1920 x 1080 pixels, 508 x 286 mm: 96 per inch.
  for (uint32_t V : {1920u, 1080u, 508u, 286u}) W.U32LE(V);
  W.Bytes(Body.Data());
  return W.Data();
}

// MakeWmfWithPlacedText as an EMF: an EMR_EXTTEXTOUTW record with a dx
// array. Options are the record's ETO_ flags (ETO_GLYPH_INDEX, 0x10: the
// "characters" are glyph numbers of the selected face).
inline std::vector<uint8_t> MakeEmfWithPlacedText(const std::string& Text,
                                                  int32_t Dx,
                                                  uint32_t Options = 0) {
  constexpr uint32_t kExtCreateFontIndirectW = 82, kSelectObject = 37,
                     kExtTextOutW = 84, kEof = 14;
  ByteWriter Body;
  ByteWriter Font;
  Font.U32LE(1);  // object index
  for (int32_t V : {-20, 0, 0, 0, 400}) Font.U32LE(uint32_t(V));
  Font.Fill(0, 8);  // italic ... pitch and family
  for (char C : std::string("Arial")) Font.U16LE(uint16_t(C));
  Font.Fill(0, 64 - 2 * 5);
  Body.U32LE(kExtCreateFontIndirectW);
  Body.U32LE(uint32_t(8 + Font.Size()));
  Body.Bytes(Font.Data());
  EmfRecord(Body, kSelectObject, {1});
  // Bounds, graphics mode, scales; then the text: reference point, count,
  // string offset, options, clip rectangle, dx offset; the string, the dx.
  const uint32_t StringAt = 8 + 16 + 12 + 8 + 4 + 4 + 4 + 16 + 4;
  const uint32_t StringBytes = uint32_t((2 * Text.size() + 3) / 4 * 4);
  const uint32_t DxAt = StringAt + StringBytes;
  const uint32_t Size = DxAt + 4 * uint32_t(Text.size());
  Body.U32LE(kExtTextOutW);
  Body.U32LE(Size);
  Body.Fill(0, 16);
  Body.U32LE(1);           // GM_COMPATIBLE
  Body.U32LE(0x3F800000);  // 1.0f
  Body.U32LE(0x3F800000);
  for (uint32_t V : {10u, 10u, uint32_t(Text.size()), StringAt, Options})
    Body.U32LE(V);
  for (uint32_t V : {0u, 0u, 100u, 50u}) Body.U32LE(V);
  Body.U32LE(DxAt);
  for (char C : Text) Body.U16LE(uint16_t(C));
  Body.Fill(0, StringBytes - 2 * Text.size());
  for (size_t I = 0; I < Text.size(); ++I) Body.U32LE(uint32_t(Dx));
  EmfRecord(Body, kEof, {0, 16, 20});
  return EmfAround(Body, 4, 2);
}

// A 100 x 50 pixel EMF whose reference device has 96 dots per inch.
inline std::vector<uint8_t> MakeEmf() {
  constexpr uint32_t kCreateBrush = 39, kSelectObject = 37, kDeleteObject = 40,
                     kRectangle = 43, kEof = 14;
  constexpr uint32_t kNullPen = 0x80000008;
  ByteWriter Body;
  EmfRecord(Body, kSelectObject, {kNullPen});
  for (const TTestRect& R : kMetafileRects) {
    EmfRecord(Body, kCreateBrush, {1, 0 /* BS_SOLID */, R.Color, 0});
    EmfRecord(Body, kSelectObject, {1});
    EmfRecord(Body, kRectangle,
              {uint32_t(R.Left), uint32_t(R.Top), uint32_t(R.Right),
               uint32_t(R.Bottom)});
    EmfRecord(Body, kDeleteObject, {1});
  }
  EmfRecord(Body, kEof, {0, 16, 20});
  // Handles: the brush and the reserved index 0.
  return EmfAround(Body, 1 + 4 * 2 + 1, 2);
}

}  // namespace kerfa::test
