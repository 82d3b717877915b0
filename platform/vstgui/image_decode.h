// Decoders of the library's image resources into premultiplied 32-bit pixels
// (the layout of a cairo ARGB32 image: 0xAARRGGBB in native byte order, rows
// packed). Both refuse malformed input with a reason and never read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI::detail {

// Images larger than this on either side are refused (no artwork comes close).
constexpr int32_t kMaxImageSide = 16384;
// Nor do the decoders take an image of more pixels than this, so that no input makes them allocate more than
// the artwork needs: the largest picture is 607 x 383 (232,481 pixels), the tallest knob strip 38 x 2470.
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 18;

struct decoded_image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width * height, top row first
};

// PNG through libpng; any colour type, bit depth and interlacing.
bool decode_png(const unsigned char* data, size_t size, decoded_image& out, std::string* error);

// Windows bitmap (file header and info header of 40 bytes or more): 24- and
// 32-bit uncompressed or 32-bit with byte-aligned bit fields, 1/4/8-bit with a
// palette; bottom-up or top-down. 32-bit pixels are opaque unless an alpha mask
// is given.
bool decode_bmp(const unsigned char* data, size_t size, decoded_image& out, std::string* error);

}  // namespace VSTGUI::detail
