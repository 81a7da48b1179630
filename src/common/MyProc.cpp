/*
 * UTF-8 helpers that count code points by skipping continuation bytes (10xxxxxx), so each cut by
 * characters lands on a code point's first byte. Padding, box numbers and character counts build
 * on these; AppendUtf8 goes the other way, encoding one code point in one to four bytes.
 */
#include "MyProc.h"

#include <cctype>

namespace kerfa {

namespace {

bool IsContinuation(unsigned char C) { return (C & 0xC0) == 0x80; }

// Byte offset of code point Index (or S.size() when S has fewer).
size_t ByteOffset(const std::string& S, int32_t Index) {
  size_t At = 0;
  // Each step passes one lead byte and then its continuation bytes; running out of bytes stops at
  // S.size().
  for (int32_t I = 0; I < Index && At < S.size(); ++I) {
    ++At;
    while (At < S.size() && IsContinuation(static_cast<unsigned char>(S[At])))
      ++At;
  }
  return At;
}

}  // namespace

int32_t CharLength(const std::string& S) {
  int32_t N = 0;
  for (unsigned char C : S)
    if (!IsContinuation(C)) ++N;
  return N;
}

std::string LeftChars(const std::string& S, int32_t N) {
  if (N <= 0) return {};
  return S.substr(0, ByteOffset(S, N));
}

std::string RightChars(const std::string& S, int32_t N) {
  const int32_t Length = CharLength(S);
  // For "héllo" (5 code points, 6 bytes) and N 2, the cut starts at code point 3, which is byte 4,
  // giving "lo".
  if (N >= Length) return S;
  if (N <= 0) return {};
  return S.substr(ByteOffset(S, Length - N));
}

std::string CharString(const std::string& C, int32_t N) {
  std::string Result;
  for (int32_t I = 0; I < N; ++I) Result += C;
  return Result;
}

std::string PadLeft(const std::string& S, int32_t Width,
                    const std::string& C) {
  // "7" with Width 4 and "0" becomes "0000" + "7", whose last four characters are "0007"; a longer
  // S keeps only its last Width characters.
  return RightChars(CharString(C, Width) + S, Width);
}

std::string BoxNumberText(int32_t Index) {
  const std::string Digits = std::to_string(Index);
  return Digits.size() > 4 ? Digits : PadLeft(Digits, 4, "0");
}

int32_t CountChar(const std::string& S, const std::string& C) {
  if (C.empty()) return 0;
  int32_t N = 0;
  for (size_t At = S.find(C); At != std::string::npos;
       At = S.find(C, At + C.size()))
    ++N;
  return N;
}

int32_t ChooseInt(bool Flag, int32_t A, int32_t B) { return Flag ? A : B; }

std::string ChooseStr(bool Flag, const std::string& A, const std::string& B) {
  return Flag ? A : B;
}

std::string Trim(const std::string& S) {
  size_t First = 0;
  size_t Last = S.size();
  while (First < Last && static_cast<unsigned char>(S[First]) <= ' ') ++First;
  while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= ' ')
    --Last;
  return S.substr(First, Last - First);
}

std::string LowerCaseAscii(const std::string& S) {
  std::string Result = S;
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xF0 | (C >> 18));
    Out += char(0x80 | ((C >> 12) & 0x3F));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

}  // namespace kerfa
