#pragma once
// Undo and redo for the grid model. A step keeps the grid as it was before
// an edit and as it was after it: the lines in use, whether the grid was
// locked, and the boxes whose selection or name differs from what building
// the boxes gives them. Undoing puts the "before" state back, redoing the
// "after" state, whatever was done in between (locking and unlocking are no
// steps), so a step never depends on the steps around it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "workspace/GridTypes.h"

namespace kerfa {

// A box that is selected or carries a name the user gave it. Boxes are
// rebuilt from the lines; these are what a rebuild would lose.
struct TBoxMark {
  int32_t Index = 0;
  bool Selected = false;
  bool UserNamed = false;
  std::string Name;  // only when UserNamed
  bool operator==(const TBoxMark&) const = default;
};

struct TGridState {
  std::vector<TGridLine> Lines;
  bool Locked = false;
  // Locked: the marks of the boxes shown. Unlocked: the marks that the next
  // lock gives the boxes (those of a grid file read while unlocked).
  std::vector<TBoxMark> Marks;
  bool operator==(const TGridState&) const = default;
};

class TGridHistory {
 public:
  // NOTE: 256 steps: more than the 200 an editing session is promised, and
  // at most a few megabytes even for grids of the full 1000 lines.
  static constexpr size_t kDepth = 256;

  // A new step after the last one done; the steps undone are dropped, and
  // the oldest goes when there are more than kDepth.
  void Record(TGridState Before, TGridState After);
  bool CanUndo() const { return FDone > 0; }
  bool CanRedo() const { return FDone < FSteps.size(); }
  // The state to put back, or null when there is nothing to undo (redo).
  const TGridState* Undo();
  const TGridState* Redo();
  void Clear();
  size_t Size() const { return FSteps.size(); }

 private:
  struct TStep {
    TGridState Before;
    TGridState After;
  };
  std::deque<TStep> FSteps;
  // Steps 0 .. FDone - 1 are done, the rest undone.
  size_t FDone = 0;
};

}  // namespace kerfa
