#pragma once
// Boxes cut out of a baseline JPEG by copying its Huffman-coded bits: the
// scan is walked once to find where each coding unit starts and what its
// blocks' DC values are, without storing a coefficient; each box's file is
// then the source's header (its size changed) and, row by row, the bits of
// the box's units copied as they are. Only the first unit of a row has
// something coded anew: the DC difference of each component's first block,
// whose neighbour in the source lies outside the box. The blocks decode to
// exactly what the source's blocks decode to.
//
// Serves a file of one interleaved scan (or a one-component scan) of
// Huffman-coded 8-bit sequential data without restart intervals, whose
// scan holds every unit and ends at the end-of-image marker; any other
// file, or one whose coded data does not walk cleanly, is left to a reader
// that decodes the coefficients (nothing written then).
#include <cstdint>
#include <functional>
#include <span>

#include "common/Geometry.h"

namespace kerfa {

// The least coded data a second walk is started for by default.
constexpr size_t kSecondWalkBytes = size_t(1) << 20;

// Hands Write each box's file in order and returns true; false, before
// writing anything, for a file it does not serve (or a box that does not
// lie in the picture with its left and top edges on the coding-unit grid).
// The coded data is walked where it lies in Data. With Threads above 1,
// coded data of SecondWalkBytes or more is walked from near its middle too
// on a thread of its own, and that many threads make the boxes' files side
// by side, Write still called on the calling thread, in order. Joined,
// when given, tells whether the second walk's units were taken (the first
// walk then stopped where the two met). Made, when given, takes each file
// and Write finishes it, as CropJpegLosslessly has them.
bool CropJpegByCopyingCodes(
    std::span<const uint8_t> Data, std::span<const TRect> Boxes,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Write,
    int Threads = 1, size_t SecondWalkBytes = kSecondWalkBytes,
    bool* Joined = nullptr,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Made = {});

}  // namespace kerfa
