#pragma once
// Key state, message numbers and cursors of the windowing layer.
#include <cstdint>

#include "common/Geometry.h"

namespace kerfa {

// Shift state of mouse and key events.
enum TShiftFlag : uint32_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = uint32_t;

// Key state bits carried by mouse messages.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// Messages a windowless control receives. WM_CANCELMODE goes to every
// control when the window loses activation or a modal dialog, a popup menu
// or a drag loop opens: a pressed state ends there.
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t CM_MOUSEENTER = 0xB013;
constexpr uint32_t CM_MOUSELEAVE = 0xB014;

struct TMessage {
  uint32_t Msg = 0;
  // Client coordinates of the control, as the form computes them: full
  // 32-bit values, never packed into 16 bits.
  int32_t X = 0;
  int32_t Y = 0;
  uint32_t Keys = 0;  // MK_ bits
};

// Virtual key codes the program asks about.
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_ADD = 0x6B;       // keypad +
constexpr int VK_SUBTRACT = 0x6D;  // keypad -
constexpr int VK_OEM_PLUS = 0xBB;  // the = + key
constexpr int VK_OEM_MINUS = 0xBD;
// Letters and digits are their upper-case ASCII codes ('Z', '0').
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;

// Cursor shapes.
using TCursor = int32_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crKerfaVLineDelete = 666;
constexpr TCursor crKerfaHLineDelete = 667;

}  // namespace kerfa
