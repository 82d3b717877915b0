/*
 * Turns PNG and BMP bytes held in memory into packed rows of premultiplied 0xAARRGGBB pixels, top
 * row first. Both decoders check the size through acceptable_size before they allocate pixels, and
 * both pass their colours through premultiply. PNG parsing is left to libpng, while the BMP path
 * walks the headers, masks and palette itself and proves each range lies within the input before
 * reading it. A refusal returns false with a reason if the caller gave a string, and leaves the
 * output image as it was.
 */
#include "image_decode.h"

#include <png.h>

#include <cstring>

namespace VSTGUI::detail {
namespace {

bool fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// Scales the colours by alpha, where adding 127 rounds to nearest: 201 at alpha 128 is 25728, and
// (25728 + 127) / 255 gives 101, where plain division gives 100. Opaque pixels skip the
// arithmetic.
uint32_t premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a != 255) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, since a byte of 128 or more shifted by 24
// would not fit a signed int.
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A size the decoders accept: both sides positive, neither beyond kMaxImageSide, the area within
// kMaxDecodedPixels. Checked before anything is allocated for the pixels.
bool acceptable_size(int64_t width, int64_t height) {
  // The sides are tested first, so the product is at most 16384 x 16384 and cannot overflow.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxDecodedPixels;
}

// A channel mask of bit fields: only whole bytes (0xFF << 8k) or none.
bool mask_shift(uint32_t mask, int& shift) {
  if (mask == 0) {
    // -1 marks a channel that is absent. Otherwise the shift is the mask's lowest bit: 0x00FF0000
    // gives 16, while 0x00F80000 is refused.
    shift = -1;
    return true;
  }
  for (int s = 0; s <= 24; s += 8) {
    if (mask == (0xFFu << s)) {
      shift = s;
      return true;
    }
  }
  return false;
}

}  // namespace

bool decode_png(const unsigned char* data, size_t size, decoded_image& out, std::string* error) {
  if (!data || size < 8) return fail(error, "PNG data too short");
  png_image image;
  // libpng's simplified API expects the structure zeroed, with only the version set, before
  // reading begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    std::string reason = std::string("PNG header refused: ") + image.message;
    png_image_free(&image);
    if (error) *error = reason;
    return false;
  }
  if (!acceptable_size(image.width, image.height)) {
    png_image_free(&image);
    return fail(error, "PNG size out of range");
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian 0xAARRGGBB
  std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    std::string reason = std::string("PNG data refused: ") + image.message;
    png_image_free(&image);
    if (error) *error = reason;
    return false;
  }
  // The output is first touched here, after the last step that can be refused.
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  const unsigned char* p = buffer.data();
  for (auto& px : out.pixels) {
    // libpng delivers straight alpha in this format, so the colours are multiplied here; p[2] is
    // red and p[0] blue.
    px = premultiply(p[2], p[1], p[0], p[3]);
    p += 4;
  }
  png_image_free(&image);
  return true;
}

bool decode_bmp(const unsigned char* data, size_t size, decoded_image& out, std::string* error) {
  constexpr size_t kFileHeader = 14;
  // These 54 bytes cover all the fixed header fields read below, so those reads need no check of
  // their own.
  if (!data || size < kFileHeader + 40) return fail(error, "BMP data too short");
  if (data[0] != 'B' || data[1] != 'M') return fail(error, "BMP signature missing");
  const uint32_t fileSize = le32(data + 2);
  const uint32_t pixelOffset = le32(data + 10);
  // Some writers leave the file size 0; a larger one than we hold is a truncated file.
  if (fileSize != 0 && fileSize > size) return fail(error, "BMP file truncated");

  const unsigned char* info = data + kFileHeader;
  const uint32_t infoSize = le32(info);
  // The subtraction cannot wrap after the length check above, and it keeps tablesEnd within the
  // data.
  if (infoSize < 40 || infoSize > size - kFileHeader) return fail(error, "BMP info header size");
  const int64_t width = static_cast<int32_t>(le32(info + 4));
  // Read as signed, because a negative height means rows stored top first. The 64-bit type lets
  // even -2147483648 be negated.
  const int64_t rawHeight = static_cast<int32_t>(le32(info + 8));
  const uint16_t planes = le16(info + 12);
  const uint16_t bits = le16(info + 14);
  const uint32_t compression = le32(info + 16);
  uint32_t paletteCount = le32(info + 32);

  if (planes != 1) return fail(error, "BMP planes not 1");
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (!acceptable_size(width, height)) return fail(error, "BMP size out of range");

  // Channel shifts for 24/32 bits: default B, G, R in the low three bytes.
  int rs = 16, gs = 8, bs = 0, as = -1;
  // Marks the end of the tables read so far. It moves past any separate masks and the palette, and
  // the pixels may not start before it.
  size_t tablesEnd = kFileHeader + infoSize;
  if (compression == 0) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
      return fail(error, "BMP bit depth not supported");
  } else if (compression == 3 && bits == 32) {
    uint32_t masks[4] = {0, 0, 0, 0};
    // An info header of 52 bytes or more holds the colour masks itself, and from 56 bytes the
    // alpha mask too. A shorter one is followed by three masks and has no alpha.
    if (infoSize >= 52) {
      masks[0] = le32(info + 40);
      masks[1] = le32(info + 44);
      masks[2] = le32(info + 48);
      if (infoSize >= 56) masks[3] = le32(info + 52);
    } else {
      if (tablesEnd + 12 > size) return fail(error, "BMP bit fields truncated");
      masks[0] = le32(data + tablesEnd);
      masks[1] = le32(data + tablesEnd + 4);
      masks[2] = le32(data + tablesEnd + 8);
      tablesEnd += 12;
    }
    // Alpha may be absent, but red, green and blue must each have a mask.
    if (!mask_shift(masks[0], rs) || !mask_shift(masks[1], gs) || !mask_shift(masks[2], bs) ||
        !mask_shift(masks[3], as) || rs < 0 || gs < 0 || bs < 0)
      return fail(error, "BMP bit fields not supported");
  } else {
    return fail(error, "BMP compression not supported");
  }

  uint32_t palette[256];
  if (bits <= 8) {
    const uint32_t maxColours = 1u << bits;
    if (paletteCount == 0) paletteCount = maxColours;
    if (paletteCount > maxColours) return fail(error, "BMP palette too large");
    if (tablesEnd + static_cast<size_t>(paletteCount) * 4 > size)
      return fail(error, "BMP palette truncated");
    // Indexes beyond a short palette become opaque black: with 10 colours at 4 bits, a pixel of 12
    // reads a filled entry instead of an unset one.
    for (uint32_t i = 0; i < maxColours; ++i) palette[i] = 0xFF000000u;
    for (uint32_t i = 0; i < paletteCount; ++i) {
      const unsigned char* q = data + tablesEnd + i * 4;
      palette[i] = premultiply(q[2], q[1], q[0], 255);
    }
    tablesEnd += static_cast<size_t>(paletteCount) * 4;
  }

  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 is
  // 4, so a row takes 16 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  // The upper bound must be checked before the next line, whose subtraction would otherwise wrap.
  if (pixelOffset < tablesEnd || pixelOffset > size) return fail(error, "BMP pixel offset");
  if (pixelBytes > size - pixelOffset) return fail(error, "BMP pixel data truncated");

  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.pixels.assign(static_cast<size_t>(width * height), 0);
  for (int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const int64_t srcRow = topDown ? y : height - 1 - y;
    const unsigned char* row = data + pixelOffset + srcRow * stride;
    uint32_t* dst = out.pixels.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
          dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // Even columns take the high four bits, odd columns the low four.
          dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        case 8:
          dst[x] = palette[row[x]];
          break;
        case 24: {
          const unsigned char* p = row + x * 3;
          dst[x] = premultiply(p[2], p[1], p[0], 255);
          break;
        }
        default: {
          const uint32_t v = le32(row + x * 4);
          // Without an alpha mask the fourth byte is ignored and the pixel is opaque.
          const uint32_t a = as < 0 ? 255 : (v >> as) & 0xFF;
          dst[x] = premultiply((v >> rs) & 0xFF, (v >> gs) & 0xFF, (v >> bs) & 0xFF, a);
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace VSTGUI::detail
