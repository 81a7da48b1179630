#pragma once
// File names of slices from a template such as "{stem}_r{row:2}_c{col:2}":
// fields in braces, each with an optional width that pads a number with
// zeros on the left; "{{" and "}}" stand for the braces themselves.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kerfa {

// A template that cannot be read: an unknown field, a width on a text
// field, a brace left open.
struct ENameTemplate : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a template can say about one box.
struct TNameFields {
  std::string Stem;  // the target's file name without folder and extension
  int32_t Index = 0;
  int32_t Counter = 0;  // the box's place among the boxes written, from 0
  std::string Name;     // the box's name
  int32_t Row = 0;   // place of the box's top among the written boxes' tops
  int32_t Col = 0;   // and of its left among their lefts, from 0
  // 64 bits: a box from a grid file may span more than an int32.
  int64_t X = 0;
  int64_t Y = 0;
  int64_t W = 0;
  int64_t H = 0;
};

class TNameTemplate {
 public:
  explicit TNameTemplate(const std::string& Text);
  std::string Expand(const TNameFields& Fields) const;

 private:
  enum class TField {
    fdText,
    fdStem,
    fdIndex,
    fdCounter,
    fdName,
    fdRow,
    fdCol,
    fdX,
    fdY,
    fdW,
    fdH
  };
  struct TPart {
    TField Field = TField::fdText;
    std::string Text;  // for fdText
    int32_t Width = 0;
  };
  std::vector<TPart> FParts;
};

}  // namespace kerfa
