// Creation, sizing and release of real-FFT specs (dispatch rows 17 to 19).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bulk_kernels.h"
#include "dispatch.h"
#include "memory.h"
#include "rfft_spec.h"

namespace {

// Builds real-FFT specs: one block holding a header and the tables that a transform of 2^order
// points needs at one processor level. Creation first computes the byte counts, then allocates,
// then fills the block, and releases the temporary buffer that held the sine table. Sizing and
// set-up walk the same size classes and the same recursion separately, so a change to a table's
// length or to the scratch size must be made in both. The per-level parameters and the split and
// group tables steer both walks. Work-size queries and destruction rely only on the header and its
// tag.
constexpr int32_t kMaxOrder = 27;

// Rounds an address up to a multiple of 32: 0x1004 becomes 0x1020, and 0x1020 stays. It can skip
// up to 31 bytes, which is why the sizes below carry an extra 32.
template <class T>
T* align32(T* p) {
  return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t{31});
}
constexpr int64_t round32(int64_t v) { return (v + 31) & ~int64_t{31}; }

// The header and the room to align the block: what the 32-bit layout calls 128 bytes.
constexpr int64_t kHeaderRegion = round32(sizeof(dsp_rfft_spec)) + 32;
// A spec without tables.
constexpr int64_t kSmallSpecBytes = sizeof(dsp_rfft_spec) + 32;

// Row index is the level, and the fields follow dsp_rfft_level_params by position. For SSE2: real
// kernels up to order 4, medium up to m = 14, radix-4 at m = 15, large from 16, tiled from 17, and
// rows recurse above r = 15.
constexpr dsp_rfft_level_params kParams[DSP_LEVEL_COUNT] = {
    {5, 5, 0, 6, 11, 0, 10},     // generic
    {4, 4, 14, 15, 16, 17, 15},  // SSE2
    {4, 4, 15, 16, 17, 18, 16},  // SSE3
    {4, 4, 16, 17, 18, 19, 17},  // SSSE3
    {4, 4, 16, 17, 18, 19, 17},  // SSE4.1 slot
};

}  // namespace

// Rows are m = 0..30; columns the table's m = 11..26, then 27..30 repeat 26.
#define DSP_SPLIT_SIMD {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 4, 4, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8}
// Group bits G count rows and columns together: a group is 2^(G - s) columns of 2^s rows. At m =
// 17, G = 9 and s = 3 give 64 columns of 8 rows.
#define DSP_GROUP_SIMD {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 10, 10, 13, 15, 15, 15, 15, 15, 15, 15, 15, 15}
// Each size a level treats as large needs a nonzero split here, except at level 0, where 0 selects
// the flat path (m = 11 and 12).
const int32_t dsp_large_split_bits[DSP_LEVEL_COUNT][31] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 8, 8, 10, 10, 10, 10, 8, 8, 10, 10, 10, 10, 10, 10},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 5, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    DSP_SPLIT_SIMD, DSP_SPLIT_SIMD, DSP_SPLIT_SIMD};
// The generic row stays zero because the level-0 code works on four columns at a time and does not
// read group bits.
const int32_t dsp_large_group_bits[DSP_LEVEL_COUNT][31] = {
    {0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 10, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 14},
    DSP_GROUP_SIMD, DSP_GROUP_SIMD, DSP_GROUP_SIMD};
#undef DSP_SPLIT_SIMD
#undef DSP_GROUP_SIMD

const dsp_rfft_level_params& dsp_rfft_params(int level) { return kParams[level]; }

// The tests run from small to large, so each one relies on the earlier ones having failed. At
// SSE2, orders 0 to 4 are real kernels, 5 and 6 complex, 7 to 15 medium, 16 radix-4 and 17 up
// large. At level 0, medium_max is 0, so orders 7 to 11 go to radix-4 and 12 up to large.
dsp_rfft_class dsp_rfft_size_class(int level, int order) {
  const dsp_rfft_level_params& p = kParams[level];
  const int m = order - 1;
  if (order <= p.real_kernel_max) return DSP_RFFT_CLASS_REAL_KERNEL;
  if (m <= 5) return DSP_RFFT_CLASS_COMPLEX_KERNEL;
  if (p.medium_max && m <= p.medium_max) return DSP_RFFT_CLASS_MEDIUM;
  if (m < p.large_min) return DSP_RFFT_CLASS_RADIX4;
  return DSP_RFFT_CLASS_LARGE;
}

dsp_status dsp_zero_bytes_checked_at(int level, void* dst, int32_t bytes) {
  if (!dst) return DSP_ERR_NULL;
  if (bytes <= 0) return DSP_ERR_LENGTH;
  // The four SIMD levels share the SSE2 routine.
  if (level == DSP_LEVEL_GENERIC)
    dsp_zero_bytes_generic(dst, bytes);
  else
    dsp_zero_bytes_sse2(dst, bytes);
  return DSP_OK;
}

namespace {

struct sizes {
  int64_t spec = 0, buffer = 0, work = 0;
};

// The large decomposition's share, for 2^M points at one depth.
void large_sizes(int level, int32_t M, int depth, sizes* z) {
  // Table bytes add up over the recursion, while scratch is a maximum, the largest need of any one
  // step.
  const dsp_rfft_level_params& p = kParams[level];
  const int32_t s = dsp_large_split_bits[level][M];
  const int32_t r = M - s;
  if (level == DSP_LEVEL_GENERIC) {
    if (s == 0) {  // the flat path: 1024-point blocks joined by radix-2 passes
      // 8224 is the radix-4 allowance for 1024 points, 8 * 2^10 + 32. The 2 * 2^M bytes hold the
      // 2^M / 4 complex join twiddles.
      z->spec += 2 * (int64_t{1} << M) + 8224;
      return;
    }
    // Three cases for the rows at level 0: M = 20 leaves r = 10, a plain radix-4 table; M = 21
    // leaves r = 11, the flat path; M = 23 leaves r = 15, which splits again.
    if (r <= 10)
      z->spec += 8 * (int64_t{1} << r) + 32;
    else if (dsp_large_split_bits[level][r])
      large_sizes(level, r, depth + 1, z);
    else
      z->spec += 2 * (int64_t{1} << r) + 8224;
    // The column FFT's radix-4 table, then the twiddle matrix with one 8-byte complex value per
    // point.
    z->spec += 8 * (int64_t{1} << s) + 32 + 8 * (int64_t{1} << M);
    z->buffer += (int64_t{1} << s) + 32 + 32 * (int64_t{1} << s);
    // Four columns of 2^s complex values at 8 bytes each.
    z->work = std::max<int64_t>(z->work, 32 * (int64_t{1} << s));
    return;
  }
  // At SSE2, M = 26 splits off 8 bits and leaves r = 18, above 15, so the rows recurse; the second
  // split of 4 leaves 14 and ends it.
  if (r <= p.row_recursion) {
    z->spec += 8 * (int64_t{1} << r) + 32;
    z->work = std::max<int64_t>(z->work, round32(8 * (int64_t{1} << r)));
  } else {
    large_sizes(level, r, depth + 1, z);
  }
  z->spec += 8 * (int64_t{1} << M);
  // One column group of 2^G complex values; at SSE2, M = 16 has G = 9, so 4096 bytes.
  z->work = std::max<int64_t>(z->work, 8 * (int64_t{1} << dsp_large_group_bits[level][M]));
  // Only the outermost depth is tested here, as the inner rows do not get a tiled bit reversal of
  // their own.
  if (depth == 0 && M >= p.tiled_min) z->work = std::max<int64_t>(z->work, 65536);
}

// The order of tests decides which error wins: order 31 with a bad flag reports the order, but
// order 28 with a bad flag reports the flag.
dsp_status check_order_and_flag(int32_t order, int32_t flag) {
  if (order < 0 || order > 30) return DSP_ERR_TRANSFORM_ORDER;
  if (flag != DSP_RFFT_SCALE_FORWARD && flag != DSP_RFFT_SCALE_INVERSE && flag != DSP_RFFT_SCALE_SQRT &&
      flag != DSP_RFFT_SCALE_NONE)
    return DSP_ERR_SCALE_MODE;
  if (order > kMaxOrder) return DSP_ERR_TRANSFORM_ORDER;  // 2^order above 0x0FFFFFFF
  return DSP_OK;
}

}  // namespace

// The outputs are written only on success. The work size, when not zero, includes 32 spare bytes
// so that the caller's scratch can be aligned.
dsp_status dsp_rfft_spec_sizes_at(int level, int32_t order, int32_t flag, int32_t* spec_bytes,
                                  int32_t* buffer_bytes, int32_t* work_bytes) {
  // Tested ahead of the pointers, so a bad order is reported even when an output pointer is null.
  if (order < 0 || order > 30) return DSP_ERR_TRANSFORM_ORDER;
  if (!spec_bytes || !buffer_bytes || !work_bytes) return DSP_ERR_NULL;
  if (dsp_status st = check_order_and_flag(order, flag); st != DSP_OK) return st;
  const dsp_rfft_level_params& p = kParams[level];
  sizes z;
  if (order <= p.real_kernel_max) {
    z.spec = kSmallSpecBytes;
  } else {
    const int64_t N = int64_t{1} << order;
    const int32_t m = order - 1;
    const int64_t n = N / 2;
    // Two split tables of N/4 complex values, 2 * N bytes each.
    z.spec = kHeaderRegion + 2 * (2 * N);
    // Room for the bit-reversal table: n/4 + 1 four-byte entries take n + 4 bytes, and the rest
    // covers alignment. Complex kernels (m up to 5) have no such table.
    if (m >= 6) z.spec += n + 32;
    switch (dsp_rfft_size_class(level, order)) {
      case DSP_RFFT_CLASS_MEDIUM:
      case DSP_RFFT_CLASS_RADIX4:
        z.spec += 8 * n + 32;
        // Scratch for all n complex points; level 0 asks for none in these classes.
        if (level != DSP_LEVEL_GENERIC) z.work = round32(8 * n);
        break;
      case DSP_RFFT_CLASS_LARGE:
        large_sizes(level, m, 0, &z);
        break;
      default:
        break;
    }
    // The temporary sine table: N/4 + 1 floats are N + 4 bytes, plus alignment room. Order 11 asks
    // for 2112 bytes before any large share. Up to order 10 the constant 1024-point table serves
    // instead.
    if (order > 10) z.buffer += N + 32 + 32;
  }
  *spec_bytes = static_cast<int32_t>(z.spec);
  *buffer_bytes = static_cast<int32_t>(z.buffer);
  *work_bytes = z.work > 0 ? static_cast<int32_t>(z.work + 32) : 0;
  return DSP_OK;
}

// The unnamed third parameter is the caller's hint, which has no effect on the sizes.
#define DSP_SIZES_MEMBER(suffix, level)                                                         \
  dsp_status dsp_rfft_spec_sizes_##suffix(int32_t order, int32_t flag, int32_t, int32_t* spec, \
                                          int32_t* buffer, int32_t* work) {                    \
    return dsp_rfft_spec_sizes_at(level, order, flag, spec, buffer, work);                     \
  }
DSP_SIZES_MEMBER(generic, DSP_LEVEL_GENERIC)
DSP_SIZES_MEMBER(sse2, DSP_LEVEL_SSE2)
DSP_SIZES_MEMBER(sse3, DSP_LEVEL_SSE3)
DSP_SIZES_MEMBER(ssse3, DSP_LEVEL_SSSE3)
DSP_SIZES_MEMBER(sse41, DSP_LEVEL_SSE41)
#undef DSP_SIZES_MEMBER

namespace {

// S and e belong together: S is the quarter-wave sine table of order e, and no twiddle order
// looked up through it may exceed e.
struct setup_ctx {
  int level;
  dsp_rfft_spec* spec;
  const float* S;
  int32_t e;
};

// Column twiddles of levels 1 to 4, in the order the column passes read them.
float* simd_column_twiddles(const setup_ctx& c, int32_t M, float* p) {
  const int32_t s = dsp_large_split_bits[c.level][M];
  const int32_t r = M - s;
  const int64_t b = int64_t{1} << r;
  // Columns per group; it must be a multiple of 4, since the loops below step by quads.
  const int64_t C = int64_t{1} << (dsp_large_group_bits[c.level][M] - s);
  // Eight floats: re x4, im x4 of W_(2^log_a)^(mult*(x+l)), l = 0..3.
  auto unit = [&](int32_t log_a, int64_t x, int mult) {
    for (int l = 0; l < 4; ++l) {
      float cs, sn;
      dsp_fft_sine_table_lookup(c.S, c.e, log_a, mult * (x + l), &cs, &sn);
      p[l] = cs;
      // The sine is negated because W_L = exp(-2*pi*i/L), while the lookup returns the positive
      // angle.
      p[4 + l] = -sn;
    }
    p += 8;
  };
  for (int64_t g = 0; g < b / C; ++g) {
    for (int32_t stage = 0; stage < s / 2; ++stage) {
      // Each radix-4 stage spans four times the previous one, the first 2^(r+2). With M = 17, s =
      // 3 and r = 14 there is one stage of span 2^16, and the radix-2 step below completes 2^17.
      const int32_t log_a = r + 2 + 2 * stage;
      for (int64_t j = 0; j < (int64_t{1} << (2 * stage)); ++j)
        for (int64_t u = 0; u < C / 4; ++u) {
          const int64_t x = g * C + 4 * u + b * j;
          for (int mult = 1; mult <= 3; ++mult) unit(log_a, x, mult);
        }
    }
    // An odd split leaves one radix-2 stage, which needs a single twiddle per point instead of
    // three.
    if (s & 1) {
      for (int64_t j = 0; j < (int64_t{1} << (2 * (s / 2))); ++j)
        for (int64_t u = 0; u < C / 4; ++u) unit(M, g * C + 4 * u + b * j, 1);
    }
  }
  return p;
}

// Fills the block from the inside out: the deepest rows' radix-4 table first, then the column
// tables from the deepest depth back to 0.
float* simd_large_setup(const setup_ctx& c, int32_t M, int depth, float* cur) {
  const dsp_rfft_level_params& p = kParams[c.level];
  const int32_t s = dsp_large_split_bits[c.level][M];
  const int32_t r = M - s;
  if (r <= p.row_recursion) {
    c.spec->radix4_twiddles = cur;
    cur = dsp_cfft_make_radix4_twiddles(c.level, r, c.S, c.e, cur);
    // A plain assignment works here because the deepest rows are set up first; the outer depths
    // only raise the value.
    c.spec->work_bytes = static_cast<int32_t>(round32(8 * (int64_t{1} << r)));
  } else {
    cur = simd_large_setup(c, r, depth + 1, cur);
  }
  c.spec->column_twiddles[depth] = cur;
  simd_column_twiddles(c, M, cur);
  // The advance is the full space the sizing counted, not what was written: the stages fill 2 *
  // (2^M - 2^r) floats, for example 229376 of 262144 at M = 17, r = 14.
  cur += 2 * (int64_t{1} << M);
  c.spec->work_bytes = std::max<int32_t>(c.spec->work_bytes, 8 << dsp_large_group_bits[c.level][M]);
  if (depth == 0 && M >= p.tiled_min) c.spec->work_bytes = std::max<int32_t>(c.spec->work_bytes, 65536);
  return cur;
}

// Used for 2^11 and 2^12 points, either as the whole half-length FFT or as the rows of a split
// one.
float* generic_flat_setup(const setup_ctx& c, int32_t M, float* cur) {
  c.spec->radix4_twiddles = cur;
  cur = dsp_cfft_make_radix4_twiddles(DSP_LEVEL_GENERIC, 10, c.S, c.e, cur);
  c.spec->join_twiddles = cur;
  const int64_t L = int64_t{1} << M;
  // A quarter turn is stored, L/4 complex values: 512 of them for M = 11.
  for (int64_t k = 0; k < L / 4; ++k) {
    float cs, sn;
    dsp_fft_sine_table_lookup(c.S, c.e, M, k, &cs, &sn);
    cur[2 * k] = cs;
    cur[2 * k + 1] = -sn;
  }
  return align32(cur + L / 2);
}

// The level-0 counterpart of simd_large_setup, also writing rows before columns. For M = 26 the
// first split leaves r = 16, and the second, at depth 1, leaves r = 8 with an ordinary radix-4
// table.
float* generic_large_setup(const setup_ctx& c, int32_t M, int depth, float* cur) {
  const int32_t s = dsp_large_split_bits[DSP_LEVEL_GENERIC][M];
  if (s == 0) return generic_flat_setup(c, M, cur);
  const int32_t r = M - s;
  if (r <= 10) {
    c.spec->radix4_twiddles = cur;
    cur = dsp_cfft_make_radix4_twiddles(DSP_LEVEL_GENERIC, r, c.S, c.e, cur);
  } else if (dsp_large_split_bits[DSP_LEVEL_GENERIC][r]) {
    cur = generic_large_setup(c, r, depth + 1, cur);
  } else {
    cur = generic_flat_setup(c, r, cur);
  }
  c.spec->column_fft_twiddles[depth] = cur;
  cur = dsp_cfft_make_radix4_twiddles(DSP_LEVEL_GENERIC, s, c.S, c.e, cur);
  c.spec->column_twiddles[depth] = cur;
  // The twiddle matrix: rows in bit-reversed order, four columns per row.
  const int64_t rows = int64_t{1} << s;
  int64_t rev_j = 0;
  float* p = cur;
  for (int64_t c0 = 0; c0 < (int64_t{1} << r); c0 += 4) {
    for (int64_t j = 0; j < rows; ++j) {
      rev_j = 0;
      // Reverses the low s bits of j: with s = 5, j = 3 (00011) gives 24 (11000).
      for (int32_t bit = 0; bit < s; ++bit) rev_j |= ((j >> bit) & 1) << (s - 1 - bit);
      for (int64_t l = 0; l < 4; ++l) {
        float cs, sn;
        // The exponent is the reversed row times the column, so row 0 and column 0 get the value
        // 1.
        dsp_fft_sine_table_lookup(c.S, c.e, M, rev_j * (c0 + l), &cs, &sn);
        p[0] = cs;
        p[1] = -sn;
        p += 2;
      }
    }
  }
  cur += 2 * (int64_t{1} << M);
  // Four columns of 2^s complex values, the same figure as in large_sizes.
  c.spec->work_bytes = std::max<int32_t>(c.spec->work_bytes, 32 << s);
  return cur;
}

}  // namespace

// The block must have the size given for the same level and order. The buffer is used only during
// this call, since the finished tables hold computed values and no pointer into it. *out is set
// only on success.
dsp_status dsp_rfft_spec_init_at(int level, dsp_rfft_spec** out, int32_t order, int32_t flag,
                                 int32_t hint, void* block, void* buffer) {
  if (!out) return DSP_ERR_NULL;
  if (order < 0 || order > kMaxOrder) return DSP_ERR_TRANSFORM_ORDER;
  if (!block) return DSP_ERR_NULL;
  auto* spec = align32(static_cast<dsp_rfft_spec*>(block));
  // Zeroing makes the pointers a size class does not use null, and leaves both scale flags and the
  // factor at 0 for DSP_RFFT_SCALE_NONE.
  dsp_zero_bytes_checked_at(level, spec, sizeof *spec);
  spec->owned = 0;
  spec->order = order;
  spec->caller_hint = hint;
  const int64_t N = int64_t{1} << order;
  switch (flag) {
    case DSP_RFFT_SCALE_FORWARD: spec->scale_forward = 1; spec->scale_factor = 1.0f / N; break;
    case DSP_RFFT_SCALE_INVERSE: spec->scale_inverse = 1; spec->scale_factor = 1.0f / N; break;
    case DSP_RFFT_SCALE_SQRT:
      spec->scale_forward = spec->scale_inverse = 1;
      // For odd orders 1/sqrt(N) is not a power of two, so it is computed in double and rounded
      // once; 1/N above is exact.
      spec->scale_factor = static_cast<float>(1.0 / std::sqrt(static_cast<double>(N)));
      break;
    case DSP_RFFT_SCALE_NONE: break;
    default: spec->tag = 0; return DSP_ERR_SCALE_MODE;
  }
  spec->tag = DSP_RFFT_TAG;
  const dsp_rfft_level_params& p = kParams[level];
  // Real kernels need the header alone, which is all that kSmallSpecBytes provides.
  if (order <= p.real_kernel_max) {
    spec->work_bytes = 0;
    *out = spec;
    return DSP_OK;
  }
  // Orders up to 10 read their angles from the constant table, whose order 10 is at least as fine
  // as any they need.
  setup_ctx c{level, spec, dsp_sine_table_1024, 10};
  if (order > 10) {
    if (!buffer) return DSP_ERR_NULL;
    float* S = align32(static_cast<float*>(buffer));
    dsp_fft_make_sine_table(order, S);
    c.S = S;
    c.e = order;
  }
  const int32_t m = order - 1;
  const int64_t n = N / 2;
  char* behind_header = reinterpret_cast<char*>(spec + 1);
  // Start of the float tables when no bit-reversal table comes first. The other classes place that
  // table directly behind the header and move cur past it.
  float* cur = align32(reinterpret_cast<float*>(behind_header));
  switch (dsp_rfft_size_class(level, order)) {
    case DSP_RFFT_CLASS_COMPLEX_KERNEL:
      spec->work_bytes = 0;
      break;
    case DSP_RFFT_CLASS_MEDIUM:
    case DSP_RFFT_CLASS_RADIX4: {
      int32_t* t = reinterpret_cast<int32_t*>(behind_header);
      spec->bitrev_table = t;
      cur = reinterpret_cast<float*>(dsp_cfft_make_bitrev_table(level, m, t));
      spec->radix4_twiddles = cur;
      cur = dsp_cfft_make_radix4_twiddles(level, m, c.S, c.e, cur);
      spec->work_bytes = level == DSP_LEVEL_GENERIC ? 0 : static_cast<int32_t>(round32(8 * n));
      break;
    }
    case DSP_RFFT_CLASS_LARGE: {
      int32_t* t = reinterpret_cast<int32_t*>(behind_header);
      spec->bitrev_table = t;
      // Large SIMD sizes from tiled_min on store a tile table and a 12-bit pair list in place of
      // the full table.
      if (level != DSP_LEVEL_GENERIC && m >= p.tiled_min)
        dsp_cfft_make_tile_bitrev_table(m, 6, t);
      else
        dsp_cfft_make_bitrev_table(level, m, t);
      // Skips the n + 32 bytes the sizing reserved, so the next table's place does not depend on
      // which of the two layouts was written.
      cur = align32(reinterpret_cast<float*>(behind_header + n + 32));
      spec->work_bytes = 0;
      cur = level == DSP_LEVEL_GENERIC ? generic_large_setup(c, m, 0, cur)
                                       : simd_large_setup(c, m, 0, cur);
      break;
    }
    default:
      break;
  }
  // The split tables come last in each class, and they use the full order rather than m, as they
  // belong to the real transform.
  spec->split_twiddles_fwd = cur;
  cur = dsp_rfft_make_split_twiddles_fwd(level, order, c.S, c.e, cur);
  spec->split_twiddles_inv = cur;
  dsp_rfft_make_split_twiddles_inv(level, order, c.S, c.e, cur);
  *out = spec;
  return DSP_OK;
}

// Each level also gets its checked zero here, so the two member families stay in step.
#define DSP_INIT_MEMBER(suffix, level)                                                          \
  dsp_status dsp_rfft_spec_init_##suffix(dsp_rfft_spec** spec, int32_t order, int32_t flag,      \
                                         int32_t hint, void* block, void* buffer) {              \
    return dsp_rfft_spec_init_at(level, spec, order, flag, hint, block, buffer);                 \
  }                                                                                              \
  dsp_status dsp_zero_bytes_checked_##suffix(void* dst, int32_t bytes) {                         \
    return dsp_zero_bytes_checked_at(level, dst, bytes);                                         \
  }
DSP_INIT_MEMBER(generic, DSP_LEVEL_GENERIC)
DSP_INIT_MEMBER(sse2, DSP_LEVEL_SSE2)
DSP_INIT_MEMBER(sse3, DSP_LEVEL_SSE3)
DSP_INIT_MEMBER(ssse3, DSP_LEVEL_SSSE3)
DSP_INIT_MEMBER(sse41, DSP_LEVEL_SSE41)
#undef DSP_INIT_MEMBER

namespace {

// Sizes, allocates and initialises in turn. Failure at any step releases what was allocated so far
// and leaves *out untouched.
dsp_status create_at(int level, dsp_rfft_spec** out, int32_t order, int32_t flag, int32_t hint) {
  if (!out) return DSP_ERR_NULL;
  int32_t spec_bytes = 0, buffer_bytes = 0, work = 0;
  if (dsp_status st = dsp_rfft_spec_sizes_at(level, order, flag, &spec_bytes, &buffer_bytes, &work);
      st != DSP_OK)
    return st;
  void* block = dsp_alloc_bytes(spec_bytes);
  if (!block) return DSP_ERR_NO_MEMORY;
  void* buffer = nullptr;
  if (buffer_bytes > 0) {
    buffer = dsp_alloc_bytes(buffer_bytes);
    if (!buffer) {
      dsp_free_generic(block);
      return DSP_ERR_NO_MEMORY;
    }
  }
  dsp_rfft_spec* spec = nullptr;
  const dsp_status st = dsp_rfft_spec_init_at(level, &spec, order, flag, hint, block, buffer);
  // Released on success and failure alike, as the spec does not refer to the sine table.
  dsp_free_generic(buffer);
  if (st != DSP_OK) {
    dsp_free_generic(block);
    return st;
  }
  // The allocator returns 32-byte-aligned blocks, so the spec is the block itself
  // and dsp_rfft_destroy can free it by its own address.
  spec->owned = 1;
  *out = spec;
  return DSP_OK;
}

}  // namespace

// The level is fixed by the member, not read from the spec, because the table layout depends on
// it.
dsp_status dsp_rfft_create_generic(dsp_rfft_spec** s, int32_t o, int32_t f, int32_t h) {
  return create_at(DSP_LEVEL_GENERIC, s, o, f, h);
}
dsp_status dsp_rfft_create_sse2(dsp_rfft_spec** s, int32_t o, int32_t f, int32_t h) {
  return create_at(DSP_LEVEL_SSE2, s, o, f, h);
}
dsp_status dsp_rfft_create_sse3(dsp_rfft_spec** s, int32_t o, int32_t f, int32_t h) {
  return create_at(DSP_LEVEL_SSE3, s, o, f, h);
}
dsp_status dsp_rfft_create_ssse3(dsp_rfft_spec** s, int32_t o, int32_t f, int32_t h) {
  return create_at(DSP_LEVEL_SSSE3, s, o, f, h);
}
dsp_status dsp_rfft_create_sse41(dsp_rfft_spec** s, int32_t o, int32_t f, int32_t h) {
  return create_at(DSP_LEVEL_SSE41, s, o, f, h);
}

// Adds the same 32 alignment bytes as the sizing, so both report the same figure for one spec. A
// zero stays zero.
dsp_status dsp_rfft_work_size_generic(const dsp_rfft_spec* spec, int32_t* bytes) {
  if (!spec || !bytes) return DSP_ERR_NULL;
  if (spec->tag != DSP_RFFT_TAG) return DSP_ERR_TAG_MISMATCH;
  *bytes = spec->work_bytes > 0 ? spec->work_bytes + 32 : 0;
  return DSP_OK;
}

// The tag is cleared first, so a spec in a caller's own block (owned 0) is refused afterwards even
// though its memory stays with the caller.
dsp_status dsp_rfft_destroy_generic(dsp_rfft_spec* spec) {
  if (!spec) return DSP_ERR_NULL;
  if (spec->tag != DSP_RFFT_TAG) return DSP_ERR_TAG_MISMATCH;
  spec->tag = 0;
  if (spec->owned == 1) dsp_free(spec);
  return DSP_OK;
}

dsp_dispatch_row<dsp_rfft_work_size_fn> dsp_row_rfft_work_size = {
    dsp_rfft_work_size_generic, dsp_rfft_work_size_generic, dsp_rfft_work_size_generic,
    dsp_rfft_work_size_generic, dsp_rfft_work_size_generic};
// Creation differs per level, in the order generic to SSE4.1. Work size and destruction repeat one
// function because they read only header fields common to all levels.
dsp_dispatch_row<dsp_rfft_create_fn> dsp_row_rfft_create = {
    dsp_rfft_create_generic, dsp_rfft_create_sse2, dsp_rfft_create_sse3, dsp_rfft_create_ssse3,
    dsp_rfft_create_sse41};
dsp_dispatch_row<dsp_rfft_destroy_fn> dsp_row_rfft_destroy = {
    dsp_rfft_destroy_generic, dsp_rfft_destroy_generic, dsp_rfft_destroy_generic,
    dsp_rfft_destroy_generic, dsp_rfft_destroy_generic};

DSP_ENTRY_POINT(dsp_status, rfft_work_size, (const dsp_rfft_spec* spec, int32_t* bytes), (spec, bytes))
DSP_ENTRY_POINT(dsp_status, rfft_create, (dsp_rfft_spec** spec, int32_t order, int32_t flag, int32_t hint),
                (spec, order, flag, hint))
DSP_ENTRY_POINT(dsp_status, rfft_destroy, (dsp_rfft_spec* spec), (spec))
