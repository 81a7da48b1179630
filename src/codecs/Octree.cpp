/*
 * Reduces the colours of a 24-bit bitmap to at most MaxColors palette entries with an octree.
 * BuildTree feeds pixels one by one to AddColor, which adds each pixel's components to every node
 * on its path and lists a node in FReducible, by level, once it has two children. Whenever the
 * leaves outnumber the limit, Reduce merges one listed node into a leaf. BuildPalette must follow
 * BuildTree: NumberPalette gives each palette node an index and an average colour, and IndexOf
 * walks the same path to read that index back.
 */
#include "Octree.h"

#include <algorithm>
#include <new>

namespace kerfa {

// A tree node; Next and Prev link it into FReducible[Level] while Listed is set, and the sums let
// a merged node average every pixel below it.
struct TOctreeQuantizer::TNode {
  int32_t Level = 0;
  bool Leaf = false;
  bool Listed = false;
  uint32_t PixelCount = 0;
  int32_t PaletteIndex = 0;
  std::array<TNode*, 8> Children{};
  TNode* Next = nullptr;
  TNode* Prev = nullptr;
  // NOTE: 64 bits: 32-bit sums overflow once a node holds more than
  // 16843009 pixels of a bright component (a 4200 x 4100 white picture).
  uint64_t RedSum = 0;
  uint64_t GreenSum = 0;
  uint64_t BlueSum = 0;
  int32_t ChildCount = 0;
};

namespace {

// Bit 7 - Level of red, green and blue picks one of eight children: at level 0, R 200, G 100 and B
// 130 give 4 + 0 + 1 = 5.
int ChildIndex(TBGR Pixel, int32_t Level) {
  const int Shift = 7 - Level;
  return ((Pixel.R >> Shift) & 1) * 4 + ((Pixel.G >> Shift) & 1) * 2 +
         ((Pixel.B >> Shift) & 1);
}

}  // namespace

TOctreeQuantizer::TOctreeQuantizer(const Bitmap& Source, int32_t MaxColors)
    : FBitmap(Source), FMaxColors(std::clamp(MaxColors, 1, 256)) {}

TOctreeQuantizer::~TOctreeQuantizer() { FreeTree(); }

TOctreeQuantizer::TNode* TOctreeQuantizer::NewNode(int32_t Level) {
  TNode* Node = new (std::nothrow) TNode;
  if (!Node) return nullptr;
  Node->Level = Level;
  Node->Leaf = Level >= FLeafLevel;
  if (Node->Leaf) ++FLeafCount;
  return Node;
}

void TOctreeQuantizer::AddColor(TNode* Node, TBGR Pixel) {
  for (;;) {
    Node->RedSum += Pixel.R;
    Node->GreenSum += Pixel.G;
    Node->BlueSum += Pixel.B;
    ++Node->PixelCount;
    if (Node->Leaf || Node->Level >= FLeafLevel) return;
    TNode*& Child = Node->Children[ChildIndex(Pixel, Node->Level)];
    if (!Child) {
      Child = NewNode(Node->Level + 1);
      if (!Child) throw std::bad_alloc();
      ++Node->ChildCount;
    }
    // Only a node with two or more children can turn several leaves into one, so only such a node
    // enters its level's reducible list, and only once.
    if (Node->ChildCount > 1 && !Node->Listed) {
      TNode*& Head = FReducible[Node->Level];
      Node->Prev = nullptr;
      Node->Next = Head;
      if (Head) Head->Prev = Node;
      Head = Node;
      Node->Listed = true;
    }
    Node = Child;
  }
}

void TOctreeQuantizer::Unlist(TNode* Node) {
  if (!Node->Listed) return;
  if (Node->Prev)
    Node->Prev->Next = Node->Next;
  else
    FReducible[Node->Level] = Node->Next;
  if (Node->Next) Node->Next->Prev = Node->Prev;
  Node->Next = Node->Prev = nullptr;
  Node->Listed = false;
}

void TOctreeQuantizer::DeleteSubtree(TNode* Node) {
  for (TNode* Child : Node->Children)
    if (Child) DeleteSubtree(Child);
  // A node deeper than the one being merged is never listed while the
  // deepest list is the one reduced; unlinking keeps the lists sound anyway.
  Unlist(Node);
  if (Node->Leaf) --FLeafCount;
  delete Node;
}

void TOctreeQuantizer::Reduce() {
  int32_t Level = FLeafLevel - 1;
  while (Level >= 0 && !FReducible[Level]) --Level;
  if (Level < 0) return;

  // The least populated node of the deepest level that still branches is merged, so the colours
  // lost are those of the fewest pixels.
  TNode* Smallest = FReducible[Level];
  for (TNode* Node = Smallest->Next; Node; Node = Node->Next)
    if (Node->PixelCount < Smallest->PixelCount) Smallest = Node;
  Unlist(Smallest);

  for (TNode*& Child : Smallest->Children)
    if (Child) {
      DeleteSubtree(Child);
      Child = nullptr;
      --Smallest->ChildCount;
    }
  // The merged node already holds the sums of every pixel that passed through it, so it needs no
  // totals from the children just deleted.
  Smallest->Leaf = true;
  ++FLeafCount;
  // Lowering the leaf level to just under the merged node makes later pixels stop there, instead
  // of growing branches that would soon need merging again.
  if (Smallest->Level < FLeafLevel - 1) FLeafLevel = Smallest->Level + 1;
}

bool TOctreeQuantizer::BuildTree() {
  FreeTree();
  FRoot = NewNode(0);
  if (!FRoot) return false;
  try {
    for (int32_t Y = 0; Y < FBitmap.Height(); ++Y) {
      const uint8_t* Row = FBitmap.ScanLine(Y);
      for (int32_t X = 0; X < FBitmap.Width(); ++X) {
        AddColor(FRoot, TBGR{Row[X * 3], Row[X * 3 + 1], Row[X * 3 + 2]});
        // The check runs after every pixel, so the leaf count is brought back under the limit
        // before the next pixel is added.
        if (FLeafCount > FMaxColors) Reduce();
      }
    }
  } catch (const std::bad_alloc&) {
    FreeTree();
    return false;
  }
  return true;
}

// Children are visited in index order, so palette indices follow a depth-first walk, and each
// colour is a truncated average.
void TOctreeQuantizer::NumberPalette(TNode* Node, int32_t& Count) {
  if (Node->Leaf || Node->Level == FLeafLevel) {
    const uint64_t N = Node->PixelCount;
    FPalette[Count] =
        TBGR{uint8_t(Node->BlueSum / N), uint8_t(Node->GreenSum / N),
             uint8_t(Node->RedSum / N)};
    Node->PaletteIndex = Count++;
    return;
  }
  for (TNode* Child : Node->Children)
    if (Child) NumberPalette(Child, Count);
}

int32_t TOctreeQuantizer::BuildPalette(std::array<uint8_t, 768>& Table) {
  int32_t Count = 0;
  if (FRoot) NumberPalette(FRoot, Count);
  for (int32_t I = 0; I < Count; ++I) {
    Table[I * 3] = FPalette[I].R;
    Table[I * 3 + 1] = FPalette[I].G;
    Table[I * 3 + 2] = FPalette[I].B;
  }
  return Count;
}

int32_t TOctreeQuantizer::IndexOf(TBGR Pixel) const {
  const TNode* Node = FRoot;
  if (!Node) return 0;
  // The walk stops at the same depth NumberPalette numbered, so a source colour reaches the node
  // whose index it was given.
  while (!Node->Leaf && Node->Level != FLeafLevel) {
    const TNode* Child = Node->Children[ChildIndex(Pixel, Node->Level)];
    // NOTE: a colour that was never added has no path; it gets the palette
    // entry of whatever branch the walk stopped at rather than a bad read.
    if (!Child) break;
    Node = Child;
  }
  return Node->PaletteIndex;
}

void TOctreeQuantizer::FreeTree() {
  if (FRoot) DeleteSubtree(FRoot);
  FRoot = nullptr;
  FReducible.fill(nullptr);
  FLeafCount = 0;
  // Resets the leaf level as well, so a later build starts from the full depth of 8.
  FLeafLevel = 8;
}

}  // namespace kerfa
