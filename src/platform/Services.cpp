#include "Services.h"

#include <cstdio>
#include <cstdlib>

#include "common/Host.h"

namespace kerfa {

IServices& Services() {
  IServices* Installed = Host().Services;
  if (!Installed) {
    // A program that uses the window's services installs a host with them
    // first (the Qt host, a test's, or the headless one); nothing falls
    // back on its own.
    std::fputs("kerfa: services asked for, but no host with services is "
               "installed\n",
               stderr);
    std::abort();
  }
  return *Installed;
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
