/*
 * Tests the PackBits unpacker in two forms: one appends to a vector up to a byte limit, the other
 * fills a fixed output span and returns how many bytes it wrote. Each table pairs packed bytes
 * with the output expected, covering the skipped count byte, runs and literals cut by the limit or
 * by the end of input, and a count byte with nothing after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codecs/PackBits.h"
#include "support/GuardedBuffer.h"

namespace kerfa {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PackBits, Unpacks) {
  const struct {
    const char* Name;
    Bytes Packed;
    size_t MaxOutput;
    Bytes Expected;
  } Cases[] = {
      // The example of TIFF 6.0 section 9.
      {"TIFF 6.0 example",
       {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA, 0x03, 0x80, 0x00, 0x2A,
        0x22, 0xF7, 0xAA},
       100,
       {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA,
        0xAA, 0xAA, 0x80, 0x00, 0x2A, 0x22, 0xAA, 0xAA,
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"-128 is skipped", {0x80, 0x00, 0x05}, 100, {0x05}},
      {"run cut at the limit", {0x81, 0x07, 0x00, 0x09}, 3, {7, 7, 7}},
      {"literal cut at the limit", {0x03, 1, 2, 3, 4}, 2, {1, 2}},
      {"literal cut by the input", {0x05, 1, 2}, 100, {1, 2}},
      {"run without its byte", {0x02, 1, 2, 3, 0xFE}, 100, {1, 2, 3}},
  };
  for (const auto& C : Cases) {
    Bytes Out;
    // A count n of 0..127 copies the next n + 1 bytes and -1..-127 repeats the next byte 1 - n
    // times, so 0x81 asks for 128 sevens and the limit of 3 keeps three.
    UnpackBits(C.Packed, Out, C.MaxOutput);
    EXPECT_EQ(Out, C.Expected) << C.Name;
  }
}

// Runs that end exactly at the end of the input or of the output, both of
// which end at an inaccessible page.
TEST(PackBits, RunsEndingAtTheEdges) {
  const struct {
    const char* Name;
    Bytes Packed;
    size_t OutputSize;
    Bytes Expected;
  } Cases[] = {
      {"literal to both ends", {0x02, 1, 2, 3}, 3, {1, 2, 3}},
      {"literal past the output", {0x02, 1, 2, 3}, 2, {1, 2}},
      {"literal past the input", {0x05, 1, 2, 3}, 8, {1, 2, 3}},
      {"repeat to the output's end", {0x00, 9, 0xFD, 7}, 5, {9, 7, 7, 7, 7}},
      {"repeat past the output", {0x81, 7}, 4, {7, 7, 7, 7}},
      {"repeat count as the last byte", {0x00, 9, 0xFD}, 4, {9}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each buffer's last byte sits against the inaccessible page, so reading past the packed bytes
    // or writing past OutputSize touches it; Written, not the buffer size, bounds the comparison.
    const test::GuardedBuffer Input(C.Packed);
    test::GuardedBuffer Output(C.OutputSize);
    const size_t Written = UnpackBits(Input.Span(), Output.Span());
    EXPECT_EQ(Bytes(Output.data(), Output.data() + Written), C.Expected);
  }
}

}  // namespace
}  // namespace kerfa
