#pragma once
// What a cut will write, worked out before anything is written: which
// boxes, under which file names, at which place in the grid.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/NameTemplate.h"
#include "common/Geometry.h"
#include "workspace/GridTypes.h"

namespace kerfa {

// A cut that must not start: two boxes with one file name, a name that
// leaves the target's folder.
struct ECutPlan : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A box to write and the pixels it takes from the picture.
struct TCutBox {
  int32_t Index = 0;  // the box's number in the grid, or the sprite's
  TSliceBox Box;      // its edges and name
  // The pixels written: the box cut at the picture's edges, or the part of
  // it that holds something when slices are trimmed.
  TRect Frame;
  // What the frame is part of, in the picture's coordinates: the box cut
  // at the picture's edges, or the whole tile when edge tiles are padded
  // (it then reaches past the picture). A file holds the frame alone, or
  // the whole canvas when padded.
  TRect Canvas;
};

struct TPlannedFile : TCutBox {
  std::string FileName;
  int32_t Row = 0;  // place of the box's top among the planned boxes' tops
  int32_t Col = 0;  // and of its left among their lefts, from 0
  int32_t Counter = 0;  // place in the plan, from 0
};

// Boxes, in their order. Without a template each is numbered after Target
// (pic.bmp gives pic0003.bmp) or, when the user named the box, takes that
// name; with a template, its name is the template's, in Target's folder,
// with Target's extension. Two boxes given one name are refused, naming
// both.
std::vector<TPlannedFile> PlanCut(const std::vector<TCutBox>& Boxes,
                                  const std::string& Target,
                                  const TNameTemplate* Template);

}  // namespace kerfa
