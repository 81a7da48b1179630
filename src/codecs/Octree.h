#pragma once
// Octree colour quantizer: reduces a 24-bit bitmap to at most a given number
// of colours and maps each pixel to its palette index. The tree has depth 8
// over the red, green and blue bits; while the leaves outnumber the limit,
// the least populated branch of the deepest level that still branches is
// merged into one leaf, and each leaf's truncated average is its colour.
#include <array>
#include <cstdint>
#include <memory>

#include "common/Bitmap.h"
#include "common/Color.h"

namespace kerfa {

class TOctreeQuantizer {
 public:
  // MaxColors is clamped to 1..256. Source must be 24 bits and outlive the
  // quantizer.
  TOctreeQuantizer(const Bitmap& Source, int32_t MaxColors);
  ~TOctreeQuantizer();
  TOctreeQuantizer(const TOctreeQuantizer&) = delete;
  TOctreeQuantizer& operator=(const TOctreeQuantizer&) = delete;

  // Adds every pixel, rows from the top, reducing after each pixel as
  // needed. False (and the tree freed) when a node cannot be allocated.
  bool BuildTree();
  // Numbers the palette nodes depth first and writes their colours to
  // Table as red, green, blue triples in palette order; returns how many.
  int32_t BuildPalette(std::array<uint8_t, 768>& Table);
  // The palette index of a colour of the source bitmap (BuildPalette first).
  int32_t IndexOf(TBGR Pixel) const;
  void FreeTree();

  int32_t LeafCount() const { return FLeafCount; }
  int32_t LeafLevel() const { return FLeafLevel; }

 private:
  struct TNode;

  TNode* NewNode(int32_t Level);
  void AddColor(TNode* Node, TBGR Pixel);
  void Reduce();
  void DeleteSubtree(TNode* Node);
  void Unlist(TNode* Node);
  void NumberPalette(TNode* Node, int32_t& Count);

  int32_t FLeafLevel = 8;
  int32_t FLeafCount = 0;
  std::array<TNode*, 8> FReducible{};  // most recently listed first
  const Bitmap& FBitmap;
  int32_t FMaxColors;
  TNode* FRoot = nullptr;
  std::array<TBGR, 256> FPalette{};
};

}  // namespace kerfa
