#include "Services.h"

#include <cstdio>
#include <cstdlib>

#include "platform/HeadlessServices.h"

namespace kerfa {

namespace {
IServices* GServices = nullptr;
}

IServices& Services() {
  // Without a host (a tool, or a test that installed nothing) the headless
  // services answer: no dialog confirmed, no key down, no timer fires.
  static THeadlessServices Fallback;
  return GServices ? *GServices : Fallback;
}

IServices* SetServices(IServices* NewServices) {
  IServices* Old = GServices;
  GServices = NewServices;
  return Old;
}

bool IsKeyDown(int VirtualKey) {
  return (Services().GetKeyState(VirtualKey) & 0x80) != 0;
}

TTimer::~TTimer() {
  if (FEnabled) Services().StopTimer(this);
}

void TTimer::SetInterval(int32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  if (FEnabled) {
    Services().StopTimer(this);
    Services().StartTimer(this);
  }
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Value)
    Services().StartTimer(this);
  else
    Services().StopTimer(this);
}

void TTimer::Fire() {
  if (FEnabled && OnTimer) OnTimer();
}

}  // namespace kerfa
