// File encodings of the artwork: PNG through libpng, Windows bitmaps by our own writer.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

// pixels: rows top to bottom, RGBA, not premultiplied. An opaque picture is written as
// RGB without alpha. Throws std::runtime_error when libpng fails.
std::vector<uint8_t> encode_png(const std::vector<uint8_t>& pixels, int width, int height, bool opaque);

// A Windows bitmap file: file header ("BM"), a 40-byte information header and 24-bit
// rows bottom to top, each padded to four bytes. Alpha is dropped.
std::vector<uint8_t> encode_bmp(const std::vector<uint8_t>& pixels, int width, int height);

}  // namespace art
