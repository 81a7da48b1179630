#pragma once
// String helpers. Strings hold UTF-8; a character is a Unicode code point.
#include <cstdint>
#include <string>

namespace kerfa {

// Number of code points in S.
int32_t CharLength(const std::string& S);
// The first N characters of S (all of S when shorter).
std::string LeftChars(const std::string& S, int32_t N);
// The last N characters of S (all of S when shorter).
std::string RightChars(const std::string& S, int32_t N);
// N copies of the character C (a one-character string).
std::string CharString(const std::string& C, int32_t N);
// CharString(C, Width) followed by S, then its last Width characters.
std::string PadLeft(const std::string& S, int32_t Width, const std::string& C);
// A box's number as box names and numbered files show it: four digits,
// zeros in front (0003); a number of five digits or more whole (12345).
std::string BoxNumberText(int32_t Index);
// How often the character C occurs in S.
int32_t CountChar(const std::string& S, const std::string& C);
int32_t ChooseInt(bool Flag, int32_t A, int32_t B);
std::string ChooseStr(bool Flag, const std::string& A, const std::string& B);
// S without spaces and control characters at both ends.
std::string Trim(const std::string& S);
// ASCII letters lowered, everything else unchanged.
std::string LowerCaseAscii(const std::string& S);
// Appends the code point C to Out in UTF-8.
void AppendUtf8(std::string& Out, char32_t C);

}  // namespace kerfa
