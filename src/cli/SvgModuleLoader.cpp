#include "cli/SvgModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "codecs/Metafile.h"
#include "common/Host.h"
#include "platform/SvgModule.h"

namespace kerfa {
namespace {

class TModuleSvgRenderer : public ISvgRenderer {
 public:
  // Pictures cut side by side may meet metafiles at once: the module is
  // loaded once and draws one at a time.
  bool Render(std::string_view Svg, int32_t Width, int32_t Height,
              Bitmap& Target) override {
    const std::lock_guard<std::mutex> Hold(FLock);
    const TDrawSvgFunction Draw = Load();
    return Draw(Svg.data(), Svg.size(), Width, Height,
                Target.Empty() ? nullptr : Target.ScanLine(0), Target.Width(),
                Target.Height(), Target.RowBytes()) != 0;
  }

 private:
  // NOTE: the module stays loaded to the end of the process: the toolkit
  // it brings is not made to be unloaded.
  TDrawSvgFunction Load() {
    if (FDraw) return FDraw;
    if (FError.empty()) FError = Open();
    if (!FDraw) throw ERendererUnavailable(FError);
    return FDraw;
  }

  // Loads the module from the program's own folder, as it lies in the build
  // tree, else from the folder it is installed to (KERFA_MODULE_DIR,
  // relative to the program's folder); the reasons it cannot be used, or
  // empty.
  std::string Open() {
    std::error_code Error;
    const std::filesystem::path Program =
        std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error)
      return std::string("cannot find the program's folder to load ") +
             kSvgModuleName + " (" + Error.message() + ")";
    const std::filesystem::path Folder = Program.parent_path();
    std::string Reasons;
    for (const std::filesystem::path& Path :
         {Folder / kSvgModuleName,
          (Folder / KERFA_MODULE_DIR / kSvgModuleName).lexically_normal()}) {
      void* Module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!Module) {
        Reasons += (Reasons.empty() ? "" : "; ") + std::string(dlerror());
        continue;
      }
      FDraw = reinterpret_cast<TDrawSvgFunction>(dlsym(Module, kDrawSvgSymbol));
      return FDraw ? std::string() : std::string(dlerror());
    }
    return Reasons;
  }

  std::mutex FLock;
  TDrawSvgFunction FDraw = nullptr;
  std::string FError;
};

}  // namespace

void InstallCutHost() {
  static TModuleSvgRenderer Renderer;
  InstallHost({nullptr, nullptr, &Renderer});
}

}  // namespace kerfa
