#pragma once
// PackBits run-length decoding (TIFF 6.0 section 9).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kerfa {

// Appends the decoded bytes of Input to Output, never past MaxOutput bytes
// in Output; stops at the end of Input or when Output is full. A run that
// would pass MaxOutput is cut there.
void UnpackBits(std::span<const uint8_t> Input, std::vector<uint8_t>& Output,
                size_t MaxOutput);
// The same into Output, never past its end; returns the bytes written.
size_t UnpackBits(std::span<const uint8_t> Input, std::span<uint8_t> Output);

}  // namespace kerfa
