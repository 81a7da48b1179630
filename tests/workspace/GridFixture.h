#pragma once
// The grid model on its own, with no control, canvas or services.
#include <gtest/gtest.h>

#include "workspace/Grid.h"

namespace kerfa::test {

struct GridLines {
  static TGridLine Horizontal(int32_t Y, int32_t Start, int32_t End) {
    TGridLine L;
    L.Kind = lkHorizontal;
    L.Y = Y;
    L.Start = Start;
    L.End = End;
    return L;
  }
  static TGridLine Vertical(int32_t X, int32_t Start, int32_t End) {
    TGridLine L;
    L.Kind = lkVertical;
    L.X = X;
    L.Start = Start;
    L.End = End;
    return L;
  }
};

struct GridFixture : ::testing::Test, GridLines {
  TGrid Grid;
};

}  // namespace kerfa::test
