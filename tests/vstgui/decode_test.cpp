// The resource decoders: good bitmaps and PNGs load with their pixels, malformed
// data is refused without reading outside it, and CBitmap finds resources by id.
#include <gtest/gtest.h>

#include <tuple>

#include "image_decode.h"
#include "image_fixtures.h"
#include "toolkit_internal.h"

using namespace VSTGUI;
using namespace vstgui_test;
using detail::decoded_image;

namespace {

// Feeds the decoders images built in memory, then compares the pixels or expects a refusal. A good
// file is made first and damaged in a copy, so each failure comes from one known change. The size
// tests rewrite a PNG header together with its checksum, which lets the size check be reached
// rather than the checksum check. The last test goes through CBitmap instead, with resources
// registered before the bitmaps that look them up.
CColor pattern(int x, int y) {
  return CColor{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 50), static_cast<uint8_t>(200 - x), 255};
}

// Pixels lie row by row from the top without padding, so (x, y) is at y * width + x; the cast
// makes the product size_t rather than int.
CColor pixelOf(const decoded_image& img, int x, int y) {
  return unpackPixel(img.pixels[static_cast<size_t>(y) * img.width + x]);
}

}  // namespace

// Rows are padded to a multiple of 4 bytes: at 24 bits, width 5 takes 15 bytes and 1 of padding,
// width 3 takes 9 and 3. At 32 bits there is none.
TEST(BmpDecoder, ReadsUncompressedLayouts) {
  struct Case {
    int bits;
    bool topDown;
    int w;
  };
  // Widths 5 and 3 leave row padding at 24 bits.
  for (const Case c : {Case{24, false, 5}, Case{24, true, 3}, Case{32, false, 5}, Case{32, true, 4}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown << ", width " << c.w);
    const auto bytes = make_bmp(c.w, 3, c.bits, c.topDown, pattern);
    decoded_image img;
    std::string error;
    ASSERT_TRUE(detail::decode_bmp(bytes.data(), bytes.size(), img, &error)) << error;
    // The sizes are asserted, not just expected, because the loops below index the pixels by them.
    ASSERT_EQ(img.width, c.w);
    ASSERT_EQ(img.height, 3);
    // The pattern differs by column in red and by row in green, so flipped rows, swapped axes or
    // exchanged channels all show: pixel (2, 1) must be 80, 50, 198.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(pixelOf(img, x, y), pattern(x, y)) << x << "," << y;
  }
}

TEST(BmpDecoder, RefusesMalformedFiles) {
  const auto good = make_bmp(4, 4, 24, false, pattern);
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  // The numbers are byte offsets in the BMP headers, such as 18 for the width, 22 for the height
  // and 28 for the bits per pixel. The most negative height has no positive counterpart in 32
  // bits, and the largest pixel offset would wrap if a size were added to it in 32 bits. The
  // truncation case also zeroes the file size, so that the missing byte has to be noticed from the
  // pixel data itself.
  const Case cases[] = {
      {"empty", [](auto& v) { v.clear(); }},
      {"header only", [](auto& v) { v.resize(20); }},
      {"signature", [](auto& v) { v[0] = 'X'; }},
      {"file size beyond the data", [](auto& v) { put32(v, 2, static_cast<uint32_t>(v.size() + 1)); }},
      {"info header size too small", [](auto& v) { put32(v, 14, 12); }},
      {"info header size beyond the data", [](auto& v) { put32(v, 14, 0x7FFFFFFF); }},
      {"zero width", [](auto& v) { put32(v, 18, 0); }},
      {"negative width", [](auto& v) { put32(v, 18, static_cast<uint32_t>(-4)); }},
      {"zero height", [](auto& v) { put32(v, 22, 0); }},
      {"most negative height", [](auto& v) { put32(v, 22, 0x80000000u); }},
      {"huge width", [](auto& v) { put32(v, 18, 0x40000000); }},
      {"width beyond the pixel data", [](auto& v) { put32(v, 18, 4000); }},
      {"planes", [](auto& v) { put16(v, 26, 2); }},
      {"16 bits", [](auto& v) { put16(v, 28, 16); }},
      {"run-length compression", [](auto& v) { put32(v, 30, 1); }},
      {"pixel offset beyond the data", [](auto& v) { put32(v, 10, 0xFFFFFFF0u); }},
      {"pixel offset inside the header", [](auto& v) { put32(v, 10, 20); }},
      {"pixel data truncated", [](auto& v) { v.pop_back(); put32(v, 2, 0); }},
      {"palette beyond the data", [](auto& v) { put16(v, 28, 8); put32(v, 46, 256); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damage from adding up.
    auto bytes = good;
    c.damage(bytes);
    decoded_image img;
    std::string error;
    EXPECT_FALSE(detail::decode_bmp(bytes.data(), bytes.size(), img, &error));
    EXPECT_FALSE(error.empty());
  }
  // A null pointer is refused even with a nonzero size, and the error string may be left out.
  decoded_image img;
  EXPECT_FALSE(detail::decode_bmp(nullptr, 100, img, nullptr));
}

TEST(BmpDecoder, EveryTruncationIsRefused) {
  const auto good = make_bmp(7, 5, 24, false, pattern);
  for (bool sizeKnown : {true, false}) {
    // The loop stops one short of the full size, since the whole file is valid.
    for (size_t n = 0; n < good.size(); ++n) {
      // A copy of exactly n bytes, so the sanitizer sees any read past the end.
      std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
      // With the size field zeroed, the declared length no longer gives the cut away and the later
      // checks must find it. Below 6 bytes the field at 2..5 is not complete, so writing it would
      // run past the copy.
      if (!sizeKnown && n >= 6) put32(cut, 2, 0);  // writers that leave the file size 0
      decoded_image img;
      EXPECT_FALSE(detail::decode_bmp(cut.data(), cut.size(), img, nullptr)) << n;
    }
  }
}

TEST(PngDecoder, ReadsPixelsAndAlpha) {
  const auto bytes = make_png(6, 4, [](int x, int y) {
    return CColor{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 7, static_cast<uint8_t>(x == 0 ? 0 : 255)};
  });
  decoded_image img;
  std::string error;
  ASSERT_TRUE(detail::decode_png(bytes.data(), bytes.size(), img, &error)) << error;
  EXPECT_EQ(img.width, 6);
  EXPECT_EQ(img.height, 4);
  // 3 x 40 and 2 x 60 both give 120.
  EXPECT_EQ(pixelOf(img, 3, 2), (CColor{120, 120, 7, 255}));
  EXPECT_EQ(pixelOf(img, 0, 1).alpha, 0);
}

TEST(PngDecoder, RefusesDamagedData) {
  const auto good = make_png(8, 8, [](int, int) { return kRedCColor; });
  // The lengths cut at different depths: nothing at all, inside the 8-byte signature, inside the
  // header's checksum at 29..32, in the middle, and 13 from the end, which takes the 12-byte end
  // chunk and one byte before it.
  for (size_t n : {size_t{0}, size_t{7}, size_t{30}, good.size() / 2, good.size() - 13}) {
    std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    decoded_image img;
    std::string error;
    EXPECT_FALSE(detail::decode_png(cut.data(), cut.size(), img, &error)) << n;
  }
  auto flipped = good;
  flipped[40] ^= 0xFF;  // inside the image data: its checksum fails
  decoded_image img;
  EXPECT_FALSE(detail::decode_png(flipped.data(), flipped.size(), img, nullptr));
}

// A PNG whose header claims another size: its IHDR fields and their checksum rewritten.
std::vector<unsigned char> with_declared_size(std::vector<unsigned char> png, uint32_t w, uint32_t h) {
  // PNG numbers are stored with the highest byte first: 383 becomes 0, 0, 1, 127.
  auto put_be32 = [&png](size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(x >> (24 - 8 * i));
  };
  put_be32(16, w);
  put_be32(20, h);
  uint32_t crc = 0xFFFFFFFFu;  // over the chunk type and data, bytes 12..28
  for (size_t i = 12; i < 29; ++i) {
    crc ^= png[i];
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The checksum is stored inverted, right after the 13 header bytes.
  put_be32(29, ~crc);
  return png;
}

// The decoders take no image larger than the artwork needs, so no input makes them allocate more: a file
// of a few dozen bytes that claims 16384 x 16384 pixels, or a small file that packs a large image, is
// refused on its header's size, before any pixel memory is taken.
TEST(PngDecoder, RefusesSizesBeyondTheArtworks) {
  const auto tiny = make_png(1, 1, [](int, int) { return kRedCColor; });
  // The accepted and refused pairs enclose two limits. 512 x 512 and 16384 x 16 are both 262144
  // pixels and pass, while 513 x 512 is 262656 and fails. 16385 x 1 has few pixels but one side
  // too long.
  const struct {
    int w, h;
    bool accepted;
  } cases[] = {{607, 383, true},    {38, 2470, true},   {512, 512, true},      {16384, 16, true},
               {513, 512, false},   {16384, 17, false}, {2048, 2048, false},   {16385, 1, false},
               {16384, 16384, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    decoded_image img;
    std::string error;
    const auto claimed = with_declared_size(tiny, static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h));
    // Even an accepted size fails here, because the data still holds a single pixel; the message
    // tells which check refused it.
    EXPECT_FALSE(detail::decode_png(claimed.data(), claimed.size(), img, &error));
    EXPECT_EQ(error == "PNG size out of range", !c.accepted) << error;  // accepted sizes fail on the data
    // Of these cases only 16384 x 16384 is skipped; 2048 x 2048 equals the bound and is still
    // built.
    if (static_cast<int64_t>(c.w) * c.h > 2048 * 2048) continue;  // only its header is worth building
    const auto whole = make_png(c.w, c.h, [](int, int) { return kBlueCColor; });
    // img has already been through a failed decode, so this also shows that it can be used again.
    EXPECT_EQ(detail::decode_png(whole.data(), whole.size(), img, &error), c.accepted) << error;
    if (c.accepted) {
      EXPECT_EQ(img.pixels.size(), static_cast<size_t>(c.w) * c.h);
    }
  }
  EXPECT_LT(tiny.size(), 100u);
}

TEST(BmpDecoder, RefusesSizesBeyondTheArtworks) {
  // 512 x 513 is 262656 pixels, one row more than 512 x 512.
  for (const auto& [w, h, accepted] : {std::tuple{607, 383, true}, std::tuple{512, 513, false}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const auto bytes = make_bmp(w, h, 24, false, pattern);
    decoded_image img;
    std::string error;
    EXPECT_EQ(detail::decode_bmp(bytes.data(), bytes.size(), img, &error), accepted);
    EXPECT_EQ(error == "BMP size out of range", !accepted) << error;
  }
}

TEST(BitmapResources, PngFirstThenBitmap) {
  Resources res;
  // The two images under id 130 differ in size and colour, so the checks tell which one was
  // loaded.
  res.add(130, "PNG", make_png(10, 6, [](int, int) { return kGreenCColor; }));
  res.add(130, "BMP", make_bmp(3, 3, 24, false, [](int, int) { return kBlueCColor; }));
  res.add(146, "BMP", make_bmp(90, 12, 24, false, [](int, int) { return kBlueCColor; }));
  res.add(147, "PNG", std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

  auto* png = new CBitmap(130);
  EXPECT_TRUE(png->isLoaded());
  EXPECT_EQ(png->getWidth(), 10);
  EXPECT_EQ(png->getHeight(), 6);
  EXPECT_EQ(png->getPixel(4, 4), kGreenCColor);
  png->forget();

  auto* bmp = new CBitmap(146);
  EXPECT_EQ(bmp->getWidth(), 90);
  EXPECT_EQ(bmp->getHeight(), 12);
  EXPECT_EQ(bmp->getPixel(89, 11), kBlueCColor);
  bmp->forget();

  // 147 has data that is no PNG and 999 has no resource; both give an unloaded bitmap of size zero
  // that is still released as usual.
  for (int id : {147, 999}) {
    auto* missing = new CBitmap(id);
    EXPECT_FALSE(missing->isLoaded()) << id;
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    missing->forget();
  }
}
