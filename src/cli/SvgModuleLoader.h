#pragma once
// kerfa-cut links no toolkit: it draws metafiles with the SVG renderer
// module (platform/SvgModule.h) beside it or where it is installed, loaded
// when the first metafile is drawn. Without the module a metafile fails with
// the reason, and every other format reads as before.
namespace kerfa {

// kerfa-cut's host: no services (it shows nothing), no text drawn, and
// metafiles drawn by the module.
void InstallCutHost();

}  // namespace kerfa
