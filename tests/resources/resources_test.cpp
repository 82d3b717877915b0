// The editor's resource table: every picture present with its kind, each file well formed at
// the size the editor's layout is computed from, strips holding distinct frames, and the
// generator giving the same bytes on every run.

#include "tessary_resources.h"

#include <gtest/gtest.h>
#include <png.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Compares the compiled resource table with the artwork list below, then with what the generator
// writes. The list gives the ids, types and sizes; find fetches an entry and decode turns it into
// RGBA rows, on which the tests for size, colours, opacity and frames work. The Generator tests
// run the program at TESSARY_ARTGEN_PATH into temporary folders and compare the files byte for
// byte with each other and with the table. This variable hands the test's own environment to that
// child process.
extern char** environ;

namespace {

// The height is that of the whole strip, so one frame is height / frames high: picture 137 has
// 2470 / 65 = 38 rows in each.
struct expected {
  int id;
  const char* type;
  int width, height;
  int frames;  // images stacked vertically in the picture
};

// Kept in ascending id order, since the table is compared with it index by index.
const expected artwork[] = {
    {130, "PNG", 607, 383, 1},  {131, "PNG", 350, 100, 1},  {132, "BMP", 14, 28, 2},
    {133, "PNG", 40, 96, 3},    {134, "PNG", 40, 32, 1},    {135, "PNG", 40, 96, 3},
    {136, "PNG", 38, 2432, 64}, {137, "PNG", 38, 2470, 65}, {138, "PNG", 38, 2470, 65},
    {139, "PNG", 26, 1664, 64}, {140, "PNG", 32, 2080, 65}, {141, "PNG", 16, 64, 4},
    {142, "PNG", 16, 32, 2},    {143, "PNG", 16, 32, 2},    {144, "PNG", 20, 40, 2},
    {145, "PNG", 597, 197, 1},  {146, "BMP", 90, 12, 1},    {147, "PNG", 67, 32, 2},
    {148, "PNG", 22, 26, 2},    {149, "PNG", 599, 196, 1},  {150, "PNG", 599, 134, 1},
    {151, "PNG", 325, 99, 1},
};

// Copies the entries themselves; the bytes behind their data pointers still belong to the table.
std::vector<tessary_resource_entry> table() {
  size_t count = 0;
  const tessary_resource_entry* first = tessary_resources(&count);
  return {first, first + count};
}

// Returns a pointer into the table, or null when the id is absent. Tests that dereference the
// result directly depend on the id being there.
const tessary_resource_entry* find(int id) {
  size_t count = 0;
  const tessary_resource_entry* first = tessary_resources(&count);
  for (size_t i = 0; i < count; ++i)
    if (first[i].id == id) return &first[i];
  return nullptr;
}

// Both decoders return this form, four bytes a pixel without row padding, so the tests need not
// care about the file type. Width 0 means that decoding failed.
struct image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

// Decodes a whole PNG with libpng; a failure leaves width 0 and the message in error.
image decode_png(const unsigned char* data, size_t size, std::string* error) {
  image out;
  png_image png;
  // libpng requires the structure to be zeroed and its version set before reading begins.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    *error = png.message;
    return out;
  }
  // The format is set after the header is read and before the size is computed, because
  // PNG_IMAGE_SIZE depends on it. libpng then converts whatever the file holds to RGBA.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return out;
  }
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba = std::move(pixels);
  return out;
}

// The top byte is widened to unsigned before the shift, since a value of 128 or more would not fit
// a signed int. Bytes 36 00 00 00 in hexadecimal give 54.
uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A 24-bit bitmap file decoded to RGBA, after checking every header field.
image decode_bmp(const unsigned char* d, size_t size, std::string* error) {
  image out;
  // The size is tested first, so the header reads below stay within the 54 bytes.
  if (size < 54 || d[0] != 'B' || d[1] != 'M') {
    *error = "no BM file header";
    return out;
  }
  const int32_t w = static_cast<int32_t>(le32(d + 18)), h = static_cast<int32_t>(le32(d + 22));
  // Rows are padded to a multiple of 4 bytes: a width of 14 needs 42 and takes 44. Picture 132, 28
  // rows high, must therefore be 54 + 44 * 28 = 1286 bytes.
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  if (le32(d + 2) != size || le32(d + 10) != 54 || le32(d + 14) != 40 || w <= 0 || h <= 0 ||
      le16(d + 26) != 1 || le16(d + 28) != 24 || le32(d + 30) != 0 || le32(d + 34) != row * h ||
      size != 54 + static_cast<size_t>(row) * h) {
    *error = "inconsistent header";
    return out;
  }
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The file stores its bottom row first, so output row 0 comes from file row h - 1. Colours
      // lie in blue, green, red order and are swapped below.
      const unsigned char* p = d + 54 + static_cast<size_t>(h - 1 - y) * row + x * 3;
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
      o[3] = 255;
    }
  return out;
}

// A type other than PNG goes to the bitmap reader, which rejects data without the BM mark through
// error.
image decode(const tessary_resource_entry& e, std::string* error) {
  return std::string(e.type) == "PNG" ? decode_png(e.data, e.size, error) : decode_bmp(e.data, e.size, error);
}

TEST(ResourceTable, HoldsEveryPictureOnceWithItsType) {
  const std::vector<tessary_resource_entry> all = table();
  // Must stop the test on a mismatch, because the loop indexes both lists with one counter.
  ASSERT_EQ(all.size(), std::size(artwork));
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].id);
    EXPECT_EQ(all[i].id, artwork[i].id) << "entries are sorted by id, one per picture";
    EXPECT_STREQ(all[i].type, artwork[i].type);
    ASSERT_NE(all[i].data, nullptr);
    EXPECT_GT(all[i].size, 0u);
  }
  // 129 and 152 lie just outside the range of ids, at either end.
  EXPECT_EQ(find(129), nullptr);
  EXPECT_EQ(find(152), nullptr);
  size_t count = 12345;
  // A null count pointer is accepted and returns the same table. The odd start value of count
  // shows that the other call fills it in.
  EXPECT_EQ(tessary_resources(nullptr), tessary_resources(&count));
  EXPECT_EQ(count, std::size(artwork));
}

TEST(ResourceTable, EveryPictureDecodesAtTheSizeOfTheLayout) {
  for (const expected& x : artwork) {
    SCOPED_TRACE(x.id);
    const tessary_resource_entry* e = find(x.id);
    ASSERT_NE(e, nullptr);
    if (std::string(x.type) == "PNG") {
      ASSERT_TRUE(e->size >= 8 && png_sig_cmp(e->data, 0, 8) == 0) << "PNG signature";
    }
    std::string error;
    const image img = decode(*e, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(img.width, x.width);
    EXPECT_EQ(img.height, x.height);
  }
}

// A picture drawn in one flat colour (or left empty) would pass the size checks; the editor's
// pictures all carry drawing.
TEST(ResourceTable, NoPictureIsBlank) {
  for (const expected& x : artwork) {
    SCOPED_TRACE(x.id);
    std::string error;
    const image img = decode(*find(x.id), &error);
    ASSERT_TRUE(error.empty()) << error;
    std::map<uint32_t, int> colours;
    // Stops at the eighth distinct colour, which is enough for the check and keeps the map small.
    // Alpha is part of the key.
    for (size_t i = 0; i < img.rgba.size() && colours.size() < 8; i += 4) {
      uint32_t v;
      std::memcpy(&v, &img.rgba[i], 4);
      ++colours[v];
    }
    EXPECT_GE(colours.size(), 8u);
  }
}

// Backgrounds cover their whole view: a transparent pixel there would show whatever lies below.
TEST(ResourceTable, BackgroundsAreOpaque) {
  for (int id : {130, 131, 132, 145, 146, 149, 150, 151}) {
    SCOPED_TRACE(id);
    std::string error;
    const image img = decode(*find(id), &error);
    ASSERT_TRUE(error.empty()) << error;
    size_t transparent = 0;
    // Alpha is the fourth byte of each pixel, so the scan starts at 3 and steps by 4.
    for (size_t i = 3; i < img.rgba.size(); i += 4) transparent += img.rgba[i] != 255;
    EXPECT_EQ(transparent, 0u);
  }
}

// Knob strips turn frame by frame, switches show one image per position and buttons, lamps and
// tabs differ between their states: no two neighbouring frames may be identical.
TEST(ResourceTable, StackedFramesAllDiffer) {
  for (const expected& x : artwork) {
    if (x.frames < 2) continue;
    SCOPED_TRACE(x.id);
    std::string error;
    const image img = decode(*find(x.id), &error);
    ASSERT_TRUE(error.empty()) << error;
    // Without an exact division, the equal slices below would cut through the rows.
    ASSERT_EQ(img.height % x.frames, 0);
    const size_t frame_bytes = img.rgba.size() / x.frames;
    auto frame = [&](int i) {
      return std::vector<uint8_t>(img.rgba.begin() + i * frame_bytes,
                                  img.rgba.begin() + (i + 1) * frame_bytes);
    };
    for (int i = 1; i < x.frames; ++i)
      EXPECT_NE(frame(i - 1), frame(i)) << "frames " << i - 1 << " and " << i;
    // Also compares the two ends of the strip, which the neighbour checks miss when there are more
    // than two frames.
    EXPECT_NE(frame(0), frame(x.frames - 1));
  }
}

// ---- the generator ------------------------------------------------------------------------

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened yields an empty vector, so callers check for emptiness before
  // comparing.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the generator's exit code, or -1 when it could not be started, could not be waited for
// or did not exit normally.
int run_generator(const std::string& folder) {
  char* argv[] = {const_cast<char*>(TESSARY_ARTGEN_PATH), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, TESSARY_ARTGEN_PATH, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test its own temporary folder and removes it with its contents afterwards.
class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-artwork-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path once the call
    // succeeds.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // root_ is still empty if the folder was never made. The error code version keeps a failed
    // removal from throwing.
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
};

TEST_F(Generator, DrawsTheSameBytesEveryRunAndTheTableHoldsThem) {
  const std::filesystem::path a = root_ / "a", b = root_ / "b";
  // Both folders have to exist before the runs, as the generator refuses a missing one.
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  ASSERT_EQ(run_generator(a.string()), 0);
  ASSERT_EQ(run_generator(b.string()), 0);

  for (const expected& x : artwork) {
    SCOPED_TRACE(x.id);
    const std::string name = std::to_string(x.id) + (std::string(x.type) == "PNG" ? ".png" : ".bmp");
    const std::vector<uint8_t> first = read_file(a / name);
    // Two missing files would both read as empty and compare equal, so the first must have
    // content.
    ASSERT_FALSE(first.empty()) << name << " written";
    EXPECT_EQ(first, read_file(b / name));
    const tessary_resource_entry* e = find(x.id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(first, std::vector<uint8_t>(e->data, e->data + e->size))
        << "the compiled table is this run's file";
  }
  const std::vector<uint8_t> source = read_file(a / "tessary_resources_data.cpp");
  EXPECT_FALSE(source.empty());
  EXPECT_EQ(source, read_file(b / "tessary_resources_data.cpp"));
}

TEST_F(Generator, RefusesAMissingFolder) {
  // Several levels are missing, so creating just the last folder would not be enough to make this
  // path usable.
  EXPECT_NE(run_generator((root_ / "no" / "such" / "folder").string()), 0);
}

}  // namespace
