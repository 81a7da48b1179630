#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ControlFixture.h"
#include "controls/KerfaBar.h"
#include "controls/KerfaButton.h"
#include "controls/KerfaCounter.h"
#include "controls/KerfaInfoPanel.h"
#include "controls/KerfaLookUp.h"
#include "controls/KerfaZoomer.h"

namespace kerfa {
namespace {

// What the events of one control reported, one line per event.
struct TEventLog {
  std::vector<std::string> Lines;

  template <typename TControl>
  void Listen(TControl& C) {
    C.OnMouseEnter = [this](TGraphicControl*) { Lines.push_back("enter"); };
    C.OnMouseLeave = [this](TGraphicControl*) { Lines.push_back("leave"); };
    C.OnMouseDown = [this](TGraphicControl*, int32_t X, int32_t Y,
                           TShiftState Keys) { Add("down", X, Y, Keys); };
    C.OnMouseUp = [this](TGraphicControl*, int32_t X, int32_t Y,
                         TShiftState Keys) { Add("up", X, Y, Keys); };
    C.OnClick = [this](TGraphicControl*, int32_t X, int32_t Y, int32_t X1,
                       int32_t Y1) {
      Lines.push_back("click " + std::to_string(X) + " " + std::to_string(Y) +
                      " " + std::to_string(X1) + " " + std::to_string(Y1));
    };
  }
  void Add(const std::string& What, int32_t X, int32_t Y, TShiftState Keys) {
    Lines.push_back(What + " " + std::to_string(X) + " " + std::to_string(Y) +
                    " " + std::to_string(Keys));
  }
};

struct Controls : test::ControlFixture {
  // Every skinned control, each with its events logged, and whether a
  // press and release on it make a click.
  struct TCase {
    const char* Name;
    TGraphicControl* Control;
    TEventLog* Log;
    bool Clicks;
  };

  TKerfaButton Button{&Form};
  TKerfaCounter Counter{&Form};
  TKerfaInfoPanel Panel{&Form};
  TKerfaLookUp LookUp{&Form};
  TKerfaBar Bar{&Form};
  TKerfaZoomer Zoomer{&Form};
  TEventLog Logs[6];
  std::vector<std::string> Moves;

  Controls() {
    Logs[0].Listen(Button);
    Logs[1].Listen(Counter);
    Logs[2].Listen(Panel);
    Logs[3].Listen(LookUp);
    Logs[4].Listen(Bar);
    Logs[5].Listen(Zoomer);
    Button.OnMouseMove = [this](TGraphicControl*, int32_t X, int32_t Y,
                                TShiftState Keys) {
      Moves.push_back("button " + std::to_string(X) + " " +
                      std::to_string(Y) + " " + std::to_string(Keys));
    };
  }

  std::vector<TCase> Cases() {
    return {{"button", &Button, &Logs[0], true},
            {"counter", &Counter, &Logs[1], false},
            {"info panel", &Panel, &Logs[2], false},
            {"magnifier", &LookUp, &Logs[3], true},
            {"scroll bar", &Bar, &Logs[4], true},
            {"zoom slider", &Zoomer, &Logs[5], true}};
  }
};

// One base turns the platform's messages into every control's events, in
// the same order and with the same arguments; client positions are taken
// whole, also beyond 16 bits and below zero.
TEST_F(Controls, EveryControlReportsTheMessagesAlike) {
  for (const TCase& C : Cases()) {
    SCOPED_TRACE(C.Name);
    TEventLog& Log = *C.Log;
    C.Control->WndProc(TMessage{CM_MOUSEENTER, 0, 0, 0});
    C.Control->WndProc(TMessage{WM_RBUTTONDOWN, 70000, -3, MK_SHIFT});
    C.Control->WndProc(TMessage{WM_LBUTTONDBLCLK, 1, 1, 0});
    C.Control->WndProc(TMessage{WM_RBUTTONUP, -40000, 2, MK_CONTROL});
    C.Control->WndProc(TMessage{CM_MOUSELEAVE, 0, 0, 0});
    // After leaving, a release is no click.
    C.Control->WndProc(TMessage{WM_RBUTTONDOWN, 5, 6, 0});
    C.Control->WndProc(TMessage{CM_MOUSELEAVE, 0, 0, 0});
    C.Control->WndProc(TMessage{WM_RBUTTONUP, 7, 8, 0});
    std::vector<std::string> Want = {
        "enter", "down 70000 -3 " + std::to_string(ssShift | ssRight),
        "up -40000 2 " + std::to_string(ssCtrl | ssRight)};
    if (C.Clicks) Want.push_back("click 70000 -3 -40000 2");
    Want.insert(Want.end(), {"leave", "down 5 6 16", "leave", "up 7 8 16"});
    EXPECT_EQ(Log.Lines, Want);
  }
}

// The action button's move carries the shift state; the others' the
// position alone.
TEST_F(Controls, MovesCarryTheirOwnArguments) {
  std::vector<std::string> Plain;
  LookUp.OnMouseMove = [&Plain](TGraphicControl*, int32_t X, int32_t Y) {
    Plain.push_back(std::to_string(X) + " " + std::to_string(Y));
  };
  Button.WndProc(TMessage{WM_MOUSEMOVE, 40000, 9, MK_LBUTTON | MK_SHIFT});
  LookUp.WndProc(TMessage{WM_MOUSEMOVE, -33000, 9, MK_LBUTTON});
  EXPECT_EQ(Moves, std::vector<std::string>{
                       "button 40000 9 " + std::to_string(ssLeft | ssShift)});
  EXPECT_EQ(Plain, std::vector<std::string>{"-33000 9"});
}

}  // namespace
}  // namespace kerfa
