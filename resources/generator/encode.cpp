/*
 * Serialises RGBA pixels into complete PNG or BMP files held in memory. For PNG, encode_png builds
 * the row pointers and write_png drives libpng, whose output comes back through append into the
 * result vector. For BMP, encode_bmp writes the headers and rows itself with the little-endian
 * helpers. Both expect width * height * 4 bytes of input and do not check its size.
 */
#include "encode.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace art {

namespace {

// libpng calls this repeatedly with successive pieces of the file; the io pointer is the vector
// given to png_set_write_fn.
void append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// Kept free of C++ objects with destructors between setjmp and any longjmp.
bool write_png(std::vector<uint8_t>* out, png_bytepp rows, int width, int height, bool opaque) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in the calls below jumps back here with a nonzero value, so both structs are
  // freed and the failure becomes a plain false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append, no_flush);
  // Fixed settings and no time chunk: the same picture always gives the same bytes.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  // Rows always hold four bytes a pixel; for an opaque picture this transform drops the fourth,
  // matching the RGB type in the header. The row memory must stay alive until this call returns.
  png_write_png(png, info, opaque ? PNG_TRANSFORM_STRIP_FILLER_AFTER : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Low byte first, as BMP requires on any host: put32 of 0x12345678 appends 78 56 34 12.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

}  // namespace

std::vector<uint8_t> encode_png(const std::vector<uint8_t>& pixels, int width, int height, bool opaque) {
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  std::vector<uint8_t> copy(pixels);  // libpng wants non-const rows
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = copy.data() + static_cast<size_t>(y) * width * 4;
  std::vector<uint8_t> out;
  if (!write_png(&out, rows.data(), width, height, opaque))
    throw std::runtime_error("libpng failed to write");
  return out;
}

std::vector<uint8_t> encode_bmp(const std::vector<uint8_t>& pixels, int width, int height) {
  // Rounds up to a multiple of four: width 13 needs 39 bytes and gets 40, so each row ends in one
  // padding byte.
  const uint32_t row_bytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(height);
  const uint32_t offset = 14 + 40;
  std::vector<uint8_t> b;
  b.reserve(offset + image_bytes);
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + image_bytes);
  put32(b, 0);  // two reserved words
  put32(b, offset);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(width));
  put32(b, static_cast<uint32_t>(height));  // positive: rows bottom to top
  put16(b, 1);                              // planes
  put16(b, 24);
  put32(b, 0);  // BI_RGB
  put32(b, image_bytes);
  put32(b, 2835);  // 72 dpi
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* p = pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      // BMP stores blue, green, red, the reverse of the input.
      b.push_back(p[2]);
      b.push_back(p[1]);
      b.push_back(p[0]);
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < row_bytes; ++pad) b.push_back(0);
  }
  return b;
}

}  // namespace art
