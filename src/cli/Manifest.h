#pragma once
// The records a cut leaves beside its slices: a JSON manifest of every file
// written and where its box lies in the picture, an HTML page that puts
// the slices back together in their places, and an atlas that game engines
// read to find the frames in the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CutPlan.h"

namespace kerfa {

struct TSourcePicture {
  std::string FileName;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Transparent = false;  // whether it has an alpha plane
};

// {"source": {"file", "width", "height"}, "files": [{"file", "box", "name",
// "left", "top", "width", "height", "row", "col"}, ...]}, one record per
// planned file in order; file names relative to the manifest's folder. A
// file that holds only part of its box (a trimmed slice) has "trim": {"x",
// "y", "width", "height"}, that part's place in the box.
void WriteManifest(const std::string& FileName, const TSourcePicture& Source,
                   const std::vector<TPlannedFile>& Plan);

// A page of the picture's size with every planned file shown at its box's
// place; file names relative to the page's folder.
void WriteHtmlPage(const std::string& FileName, const TSourcePicture& Source,
                   const std::vector<TPlannedFile>& Plan);

// The two layouts of a texture atlas that sprite engines read: "frames" an
// object keyed by frame name, or an array of frames each with its
// "filename".
enum class TAtlasFormat { afJsonHash, afJsonArray };

// An atlas of Source: a frame per planned file, named by the file's name
// relative to the atlas's folder, with "frame" (its pixels in the
// picture), "rotated" (never), "trimmed", "spriteSourceSize" (the frame's
// place in the canvas) and "sourceSize" (the canvas); "meta" has the
// picture's name relative to the atlas's folder, its size and scale 1.
void WriteAtlas(const std::string& FileName, TAtlasFormat Format,
                const TSourcePicture& Source,
                const std::vector<TPlannedFile>& Plan);

}  // namespace kerfa
