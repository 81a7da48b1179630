#pragma once
// The host: what the program asks of the system it runs on, in one object
// installed once when a program starts. The window installs its Qt host
// (dialogs, timers, text and SVG drawn by the toolkit), kerfa-cut a host
// with the SVG module and no services, tests a scripted host or the
// headless one (platform/HeadlessServices.h). Every layer reaches its part
// through this object: the platform layer its services and text renderer,
// the codecs the renderer metafiles are drawn with.
namespace kerfa {

class IServices;
class ITextRenderer;
class ISvgRenderer;

struct THost {
  // Dialogs, menus, message boxes, timers, pointer and keys; a program that
  // shows nothing (kerfa-cut) has none.
  IServices* Services = nullptr;
  // Draws text on canvases; without one, text draws nothing.
  ITextRenderer* TextRenderer = nullptr;
  // Draws the SVG that metafiles become; without one a metafile fails with
  // the renderer's absence as its reason.
  ISvgRenderer* SvgRenderer = nullptr;
};

// The host installed; empty before any.
const THost& Host();

// Installs NewHost and gives back the one it replaces.
THost InstallHost(const THost& NewHost);

// A host installed for the life of the scope, the one before it put back
// at its end.
class THostScope {
 public:
  explicit THostScope(const THost& NewHost) : FPrevious(InstallHost(NewHost)) {}
  ~THostScope() { InstallHost(FPrevious); }
  THostScope(const THostScope&) = delete;
  THostScope& operator=(const THostScope&) = delete;

 private:
  THost FPrevious;
};

}  // namespace kerfa
