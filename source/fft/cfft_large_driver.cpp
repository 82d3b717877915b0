// The large decomposition at levels 1 to 4: bit reversal (tiled for the largest
// orders), rows, then column groups gathered into the work area.
//
// The driver only sequences calls; the arithmetic is the level's radix-4 passes and
// the shared column stages, so one body serves the three level instances.
#include <cstdint>

#include "bulk_kernels.h"
#include "cfft.h"
#include "cfft_large_routines.h"
#include "rfft_spec.h"
#include "vector.h"

namespace {

using radix4_fn = void(dsp_complex*, int32_t, const float*, dsp_complex*, int32_t);
using scale_fn = dsp_status(float, float*, int32_t);
using copy_fn = void*(const void*, void*, int32_t);

// Ties a level number to that level's routines. The number also selects the split and group rows,
// the parameters and the byte copy, so the functions listed here must belong to the same level as
// the tables in the spec they are given.
struct large_level {
  int level;
  int32_t gather_min, gather_max;  // out-of-place orders whose tiles come from the source
  radix4_fn* radix4_fwd;
  radix4_fn* radix4_inv;
  scale_fn* scale;
};

constexpr large_level kSse2{DSP_LEVEL_SSE2, 17, 18, dsp_cfft_radix4_fwd_sse2, dsp_cfft_radix4_inv_sse2,
                            dsp_vec_scale_inplace_sse2};
// The range 1 to 0 is empty, so no order passes the gather test, and a tiled out-of-place
// transform at this level copies first and then reverses in place.
constexpr large_level kSse3{DSP_LEVEL_SSE3, 1, 0, dsp_cfft_radix4_fwd_sse3, dsp_cfft_radix4_inv_sse3,
                            dsp_vec_scale_inplace_sse3};
constexpr large_level kSsse3{DSP_LEVEL_SSSE3, 19, 20, dsp_cfft_radix4_fwd_ssse3, dsp_cfft_radix4_inv_ssse3,
                             dsp_vec_scale_inplace_ssse3};

constexpr int32_t kTileBits = 6;
constexpr int32_t kTile = 1 << kTileBits;         // 64 x 64 points
constexpr int32_t kTilePoints = kTile * kTile;    // 4096 points, 32 KB

// Tile i is the 64 rows of 64 points at offset 64*i, row stride 2^(m-6): its index
// bits are the top 6 (row), the middle m-12 (i) and the low 6 (column). Reversal
// moves it to tile rev(i) and reverses the 12 bits of each position inside it.
void tiled_bitrev_inplace(dsp_complex* x, int32_t m, const int32_t* table, dsp_complex* work) {
  // m = 17 gives 32 tiles and a stride of 2048 points, which the tile offsets 0, 64, ..., 1984
  // fill exactly. m must be at least 12, or the shift count goes negative.
  const int32_t tiles = 1 << (m - 2 * kTileBits);
  // The table opens with one entry per tile, the point offset 64*rev(i) of its partner; the swap
  // list for the 12-bit reversal inside a tile follows.
  const int32_t* pairs = table + tiles;
  const int32_t stride = 1 << (m - kTileBits);
  dsp_complex* t0 = work;
  // Two tiles are held at once, so the in-place walk needs 8192 points of work.
  dsp_complex* t1 = work + kTilePoints;
  for (int32_t i = 0; i < tiles; ++i) {
    const int32_t own = kTile * i, other = table[i];
    if (own > other) continue;  // swapped when the walk met the other tile
    dsp_fft_tile_gather_sse2(x + own, t0, stride, kTile, kTile);
    dsp_fft_swap_pairs_sse2(t0, kTilePoints, pairs);
    // The own tile is already in t0, so its place can be overwritten here. When own equals other
    // this block is skipped, and the last scatter puts the tile back where it came from.
    if (own < other) {
      dsp_fft_tile_gather_sse2(x + other, t1, stride, kTile, kTile);
      dsp_fft_swap_pairs_sse2(t1, kTilePoints, pairs);
      dsp_fft_tile_scatter_sse2(x + own, t1, stride, kTile, kTile, 0);
    }
    dsp_fft_tile_scatter_sse2(x + other, t0, stride, kTile, kTile, 0);
  }
}

// Reversal is its own inverse, so the tile that belongs at position i is fetched from table[i] and
// written once, with no partner to track. One tile of work is enough. src and dst must not
// overlap, because a tile written early may still be needed as input.
void tiled_bitrev_gather(const dsp_complex* src, dsp_complex* dst, int32_t m, const int32_t* table,
                         dsp_complex* work) {
  const int32_t tiles = 1 << (m - 2 * kTileBits);
  const int32_t* pairs = table + tiles;
  const int32_t stride = 1 << (m - kTileBits);
  for (int32_t i = 0; i < tiles; ++i) {
    dsp_fft_tile_gather_sse2(src + table[i], work, stride, kTile, kTile);
    dsp_fft_swap_pairs_sse2(work, kTilePoints, pairs);
    dsp_fft_tile_scatter_sse2(dst + kTile * i, work, stride, kTile, kTile, 0);
  }
}

// Transforms 2^M bit-reversed points: first the 2^s rows of 2^r points, directly or by recursion,
// then the columns across them. A nested call can share work because the rows are finished before
// this call gathers its first column group.
template <bool Inv>
void step(const large_level& L, const dsp_rfft_spec* spec, dsp_complex* buf, int32_t M, int32_t depth,
          dsp_complex* work) {
  const dsp_rfft_level_params& P = dsp_rfft_params(L.level);
  const int32_t s = dsp_large_split_bits[L.level][M];
  const int32_t r = M - s;
  const int32_t b = 1 << r;
  const int32_t rows = 1 << s;
  // The group bits cover a whole column group, so C * rows is 2^group_bits, the number of points
  // that work must hold for one group.
  const int32_t C = 1 << (dsp_large_group_bits[L.level][M] - s);
  const bool scale = (Inv ? spec->scale_inverse : spec->scale_forward) == 1;
  for (int32_t j = 0; j < rows; ++j) {
    dsp_complex* row = buf + static_cast<int64_t>(j) * b;
    if (r <= P.row_recursion || depth >= 2) {  // the tables hold three depths
      (Inv ? L.radix4_inv : L.radix4_fwd)(row, b, spec->radix4_twiddles, work, 0);
      // Only leaf rows are scaled, so each point is multiplied once however deep the recursion
      // goes. The length counts floats, two per point.
      if (scale) L.scale(spec->scale_factor, reinterpret_cast<float*>(row), 2 * b);
    } else {
      step<Inv>(L, spec, row, r, depth + 1, work);
    }
  }
  // t is not reset between groups: the table holds the groups one after another, each taking 2 *
  // (rows - 1) * C floats.
  const float* t = spec->column_twiddles[depth];
  for (int32_t c0 = 0; c0 < b; c0 += C) {
    dsp_fft_tile_gather_sse2(buf + c0, work, b, rows, C);
    // The span grows fourfold per stage while the block count shrinks to match. For s = 5 the
    // stages run 8 blocks at a = C and 2 blocks at a = 4C, 32C points each time.
    for (int32_t p = 0; p < s / 2; ++p) {
      const int32_t a = C << (2 * p);
      (Inv ? dsp_cfft_column_radix4_inv_sse2 : dsp_cfft_column_radix4_fwd_sse2)(work, work, a, rows / (4 * (a / C)),
                                                                                 t);
      t += 6 * a;
    }
    // An odd s leaves one factor of two. For s = 5 that is a single block with a = 16C.
    if (s & 1) {
      const int32_t a = C << (s - 1);
      (Inv ? dsp_cfft_column_radix2_inv_sse2 : dsp_cfft_column_radix2_fwd_sse2)(work, work, a, 1, t);
      t += 2 * a;
    }
    // Only the outermost step passes 1. A nested result is still a row that the enclosing step
    // gathers in the same way as a radix-4 row, so both must have the same layout.
    dsp_fft_tile_scatter_sse2(buf + c0, work, b, rows, C, depth == 0 ? 1 : 0);
  }
}

template <bool Inv>
void large(const large_level& L, const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst,
           int32_t m, dsp_complex* work) {
  const dsp_rfft_level_params& P = dsp_rfft_params(L.level);
  const int32_t n = 1 << m;
  // This limit also decides how bitrev_table is read: as one swap list below it, as tile offsets
  // followed by a swap list from it upwards. The table must have been built with the same limit.
  if (m < P.tiled_min) {
    if (src != dst) dsp_copy_bytes_checked_at(L.level, src, dst, 8 * n);
    dsp_cfft_bitrev_inplace_sse2(dst, n, spec->bitrev_table);
  } else if (src == dst) {
    tiled_bitrev_inplace(dst, m, spec->bitrev_table, work);
  } else if (m >= L.gather_min && m <= L.gather_max) {
    tiled_bitrev_gather(src, dst, m, spec->bitrev_table, work);
  } else {
    dsp_copy_bytes_checked_at(L.level, src, dst, 8 * n);
    tiled_bitrev_inplace(dst, m, spec->bitrev_table, work);
  }
  step<Inv>(L, spec, dst, m, 0, work);
}

}  // namespace

// Null pointers are reported before a bad length. level indexes the table directly, so it must be
// a valid level number.
dsp_status dsp_copy_bytes_checked_at(int level, const void* src, void* dst, int32_t bytes) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (bytes <= 0) return DSP_ERR_LENGTH;
  static copy_fn* const kCopy[DSP_LEVEL_COUNT] = {dsp_copy_bytes_generic, dsp_copy_bytes_sse2,
                                                  dsp_copy_bytes_sse3, dsp_copy_bytes_ssse3,
                                                  dsp_copy_bytes_sse41};
  kCopy[level](src, dst, bytes);
  return DSP_OK;
}

#define DSP_CFFT_LARGE_LEVEL(suffix, params)                                                               \
  void dsp_cfft_large_fwd_##suffix(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst,    \
                                   int32_t m, dsp_complex* work) {                                         \
    large<false>(params, spec, src, dst, m, work);                                                         \
  }                                                                                                        \
  void dsp_cfft_large_inv_##suffix(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst,    \
                                   int32_t m, dsp_complex* work) {                                         \
    large<true>(params, spec, src, dst, m, work);                                                          \
  }
DSP_CFFT_LARGE_LEVEL(sse2, kSse2)
DSP_CFFT_LARGE_LEVEL(sse3, kSse3)
DSP_CFFT_LARGE_LEVEL(ssse3, kSsse3)
#undef DSP_CFFT_LARGE_LEVEL
