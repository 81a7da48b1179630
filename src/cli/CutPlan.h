#pragma once
// What a cut will write, worked out before anything is written: which
// boxes, under which file names, at which place in the grid.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/NameTemplate.h"
#include "workspace/Grid.h"

namespace kerfa {

// A cut that must not start: two boxes with one file name, a name that
// leaves the target's folder.
struct ECutPlan : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TPlannedFile {
  int32_t Index = 0;  // the box's number
  std::string FileName;
  int32_t Row = 0;  // place of the box's top among the planned boxes' tops
  int32_t Col = 0;  // and of its left among their lefts, from 0
};

// The boxes of the locked Grid whose selection is Selected, in table order.
// Without a template each is numbered after Target (pic.bmp gives
// pic0003.bmp); with one, its name is the template's, in Target's folder,
// with Target's extension. Two boxes given one name are refused, naming
// both.
std::vector<TPlannedFile> PlanCut(const TGrid& Grid, bool Selected,
                                  const std::string& Target,
                                  const TNameTemplate* Template);

}  // namespace kerfa
