/* A drop target for the end-to-end tests that will only ever copy: it
 * speaks the X drag-and-drop protocol (XDND 5) itself and answers every
 * position with "accepted, as a copy", whatever the source offers. Each
 * message it gets is logged to stdout: "enter", "position", "leave",
 * "drop".
 * Usage: kerfa_copytarget X Y */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static void Reply(Display* D, Window Source, Window Self, Atom Type, long L1,
                  long L4) {
  XEvent E = {0};
  E.xclient.type = ClientMessage;
  E.xclient.display = D;
  E.xclient.window = Source;
  E.xclient.message_type = Type;
  E.xclient.format = 32;
  E.xclient.data.l[0] = (long)Self;
  E.xclient.data.l[1] = L1;
  E.xclient.data.l[4] = L4;
  XSendEvent(D, Source, False, NoEventMask, &E);
  XFlush(D);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* D = XOpenDisplay(NULL);
  if (!D) return 1;
  const int X = atoi(argv[1]), Y = atoi(argv[2]);
  Window Self = XCreateSimpleWindow(D, DefaultRootWindow(D), X, Y, 300, 300, 0,
                                    0, WhitePixel(D, DefaultScreen(D)));
  XStoreName(D, Self, "Copy target");
  XSizeHints Hints = {0};
  Hints.flags = USPosition | PPosition;
  Hints.x = X;
  Hints.y = Y;
  XSetWMNormalHints(D, Self, &Hints);
  const Atom Aware = XInternAtom(D, "XdndAware", False);
  const Atom Enter = XInternAtom(D, "XdndEnter", False);
  const Atom Position = XInternAtom(D, "XdndPosition", False);
  const Atom XdndStatus = XInternAtom(D, "XdndStatus", False);
  const Atom Leave = XInternAtom(D, "XdndLeave", False);
  const Atom Drop = XInternAtom(D, "XdndDrop", False);
  const Atom Finished = XInternAtom(D, "XdndFinished", False);
  const Atom Copy = XInternAtom(D, "XdndActionCopy", False);
  const long Version = 5;
  XChangeProperty(D, Self, Aware, XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)&Version, 1);
  XMapWindow(D, Self);
  XFlush(D);
  for (;;) {
    XEvent E;
    XNextEvent(D, &E);
    if (E.type != ClientMessage) continue;
    const Atom Type = E.xclient.message_type;
    const Window Source = (Window)E.xclient.data.l[0];
    if (Type == Enter) {
      puts("enter");
    } else if (Type == Position) {
      puts("position");
      Reply(D, Source, Self, XdndStatus, 1, (long)Copy);
    } else if (Type == Leave) {
      puts("leave");
    } else if (Type == Drop) {
      puts("drop");
      Reply(D, Source, Self, Finished, 1, (long)Copy);
    }
    fflush(stdout);
  }
}
