#pragma once
// The records a cut leaves beside its slices: a JSON manifest of every file
// written and where its box lies in the picture, and an HTML page that puts
// the slices back together in their places.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CutPlan.h"
#include "workspace/Grid.h"

namespace kerfa {

struct TSourcePicture {
  std::string FileName;
  int32_t Width = 0;
  int32_t Height = 0;
};

// {"source": {"file", "width", "height"}, "files": [{"file", "box", "name",
// "left", "top", "width", "height", "row", "col"}, ...]}, one record per
// planned file in order; file names relative to the manifest's folder.
void WriteManifest(const std::string& FileName, const TSourcePicture& Source,
                   const TGrid& Grid, const std::vector<TPlannedFile>& Plan);

// A page of the picture's size with every planned file shown at its box's
// place; file names relative to the page's folder.
void WriteHtmlPage(const std::string& FileName, const TSourcePicture& Source,
                   const TGrid& Grid, const std::vector<TPlannedFile>& Plan);

}  // namespace kerfa
