// Images built in memory for the toolkit's tests: Windows bitmaps of any layout
// and PNGs through libpng, plus a resource table that tests fill.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vstgui.h"

namespace vstgui_test {

using Pixel = std::function<VSTGUI::CColor(int x, int y)>;

// Stores the low 16 bits of x least significant byte first, the byte order of a bitmap header; at
// + 1 must already lie inside v.
inline void put16(std::vector<unsigned char>& v, size_t at, uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
// Same order over four bytes, so the header size 40 becomes 28 00 00 00 in hex.
inline void put32(std::vector<unsigned char>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// An uncompressed bitmap of 24 or 32 bits, bottom-up unless topDown.
inline std::vector<unsigned char> make_bmp(int w, int h, int bits, bool topDown, const Pixel& px) {
  // Rows are padded to a multiple of four bytes. With w = 3 and 24 bits, (72 + 31) / 32 is 3, so
  // the stride is 12: nine bytes of pixels and three of padding that stay zero.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t offset = 14 + 40;
  std::vector<unsigned char> v(offset + stride * h, 0);
  v[0] = 'B';
  v[1] = 'M';
  put32(v, 2, static_cast<uint32_t>(v.size()));
  put32(v, 10, static_cast<uint32_t>(offset));
  put32(v, 14, 40);
  put32(v, 18, static_cast<uint32_t>(w));
  // A negative height marks a top-down bitmap; the cast keeps its two's complement bits.
  put32(v, 22, static_cast<uint32_t>(topDown ? -h : h));
  put16(v, 26, 1);
  put16(v, 28, static_cast<uint32_t>(bits));
  put32(v, 30, 0);
  put32(v, 34, static_cast<uint32_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    // px sees y counted from the top in both layouts. For h = 4 and bottom-up, y = 0 lands in
    // stored row 3.
    const int row = topDown ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const VSTGUI::CColor c = px(x, y);
      unsigned char* p = &v[offset + row * stride + static_cast<size_t>(x) * (bits / 8)];
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
      // The fourth byte is written as zero whatever alpha px returned.
      if (bits == 32) p[3] = 0;
    }
  }
  return v;
}

inline std::vector<unsigned char> make_png(int w, int h, const Pixel& px) {
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const VSTGUI::CColor c = px(x, y);
      unsigned char* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = c.red;
      o[1] = c.green;
      o[2] = c.blue;
      o[3] = c.alpha;
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Given no buffer, libpng only reports the size it needs; the second call then encodes into a
  // buffer of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<unsigned char> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  png_image_free(&image);
  return out;
}

inline VSTGUI::CColor solid(VSTGUI::CColor c) { return c; }

// A resource table owned by the test; installed while it lives.
class Resources {
 public:
  void add(int id, const char* type, std::vector<unsigned char> bytes) {
    blobs.push_back(std::move(bytes));
    types.push_back(type);
    ids.push_back(id);
    install();
  }
  ~Resources() { vstgui_set_resources(nullptr, 0); }

 private:
  void install() {
    // Rebuilt in full on every add: when the vectors grow, short strings move together with their
    // characters, so earlier c_str() pointers may no longer hold.
    table.clear();
    for (size_t i = 0; i < blobs.size(); ++i)
      table.push_back(vstgui_resource{ids[i], types[i].c_str(), blobs[i].data(), blobs[i].size()});
    vstgui_set_resources(table.data(), table.size());
  }
  std::vector<std::vector<unsigned char>> blobs;
  std::vector<std::string> types;
  std::vector<int> ids;
  std::vector<vstgui_resource> table;
};

// A vertical strip of n images of w x h, image i filled with grey level 10 * i.
inline std::vector<unsigned char> make_strip(int w, int h, int n) {
  return make_png(w, h * n, [h](int, int y) {
    // The level is cut to eight bits: image 25 gets 250, image 26 gets 260 - 256 = 4.
    const uint8_t g = static_cast<uint8_t>(10 * (y / h));
    return VSTGUI::CColor{g, g, g, 255};
  });
}

}  // namespace vstgui_test
