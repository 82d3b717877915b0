// Builders of the real FFT's tables. Every twiddle comes from one quarter-wave sine
// table, read with a stride; other quadrants follow by exact symmetries, so no
// table ever needs a longer sine table than the one the spec was built from.
#include <cmath>
#include <cstdint>
#include <vector>

#include "rfft_spec.h"

namespace {

// Fills caller-provided buffers with the sines, twiddles and bit-reversal indices of the FFT
// passes. The sine table must be built first, because the split and radix-4 builders read it
// through dsp_fft_sine_table_lookup; the index builders need only bit counts. Each table builder
// returns the first 32-byte boundary past its own table, so tables can be laid end to end, but
// none aligns the dst it is given. Layouts depend on the level, so a table fits only passes of the
// level it was built for.
template <class T>
T* align32(T* p) {
  return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t{31});
}

// rev_b of every k < 2^b by the reverse-carry increment.
std::vector<int32_t> reversed_indices(int32_t bits) {
  const int32_t q = int32_t{1} << bits;
  std::vector<int32_t> rev(q, 0);
  int32_t j = 0;
  for (int32_t k = 1; k < q; ++k) {
    // Set bits of j are cleared from the top down, then the first clear bit is set. With bits = 3,
    // j = 4 drops 4 and gains 2, so rev[2] = 2; the next round gives rev[3] = 6.
    int32_t b = q / 2;
    while (b >= 1 && b <= j) {
      j -= b;
      b /= 2;
    }
    j += b;
    rev[k] = j;
  }
  return rev;
}

// W_(2^a)^x as (re, im) = (cos, -sin).
inline void twiddle(const float* S, int32_t e, int32_t a, int64_t x, float* re, float* im) {
  float c, s;
  dsp_fft_sine_table_lookup(S, e, a, x, &c, &s);
  *re = c;
  *im = -s;
}

}  // namespace

// Gives cos and sin of 2*pi*j / 2^a from a quarter wave sampled at 2^e points per turn, both ends
// included. Needs 2 <= a <= e: a smaller a makes quarter zero, a larger one a negative shift.
void dsp_fft_sine_table_lookup(const float* S, int32_t e, int32_t a, int64_t j, float* c,
                               float* s) {
  const int64_t len = int64_t{1} << a;
  const int64_t quarter = len / 4;
  const int64_t g = int64_t{1} << (e - a);
  j &= len - 1;
  const int64_t q = j / quarter, rj = j % quarter;
  const float c0 = S[g * (quarter - rj)], s0 = S[g * rj];
  // With e = 5, a = 4, j = 5: g = 2, q = 1, rj = 1, so cos = -S[2] and sin = S[6], the values at
  // 112.5 degrees.
  switch (q) {
    case 0: *c = c0; *s = s0; break;
    case 1: *c = -s0; *s = c0; break;
    case 2: *c = -c0; *s = -s0; break;
    default: *c = s0; *s = -c0; break;
  }
}

float* dsp_fft_make_sine_table(int32_t order, float* dst) {
  const int64_t n = int64_t{1} << order;
  const double step = 6.283185307179586 / static_cast<double>(n);
  for (int64_t k = 0; k <= n / 8; ++k) dst[k] = static_cast<float>(std::sin(k * step));
  // Using the complement's cosine keeps the argument below pi/4 and makes the last entry exactly
  // 1.
  for (int64_t k = n / 8 + 1; k <= n / 4; ++k)
    dst[k] = static_cast<float>(std::cos((n / 4 - k) * step));
  return align32(dst + n / 4 + 1);
}

namespace {

using split_value = void (*)(float c, float s, float* C, float* A);

float* make_split(int level, int32_t order, const float* S, int32_t e, float* dst, split_value f) {
  const int64_t n = int64_t{1} << order;
  auto entry = [&](int64_t k, float* C, float* A) {
    float c, s;
    dsp_fft_sine_table_lookup(S, e, order, k, &c, &s);
    f(c, s, C, A);
  };
  if (level == DSP_LEVEL_GENERIC) {
    for (int64_t k = 0; k < n / 4; ++k) entry(k, &dst[2 * k], &dst[2 * k + 1]);
  } else {
    // The vector passes take bins 4t+1..4t+4 as two pairs in swapped order.
    static constexpr int kOrder[4] = {2, 1, 4, 3};
    // Bin 0 is left out and bin n/4 included: order 5 gives two blocks, bins 2, 1, 4, 3 and 6, 5,
    // 8, 7, each as four C then four A.
    for (int64_t t = 0; t < n / 16; ++t) {
      float* block = dst + 8 * t;
      for (int l = 0; l < 4; ++l) entry(4 * t + kOrder[l], &block[l], &block[4 + l]);
    }
  }
  return align32(dst + n / 2);
}

}  // namespace

float* dsp_rfft_make_split_twiddles_fwd(int level, int32_t order, const float* S, int32_t e,
                                        float* dst) {
  return make_split(level, order, S, e, dst, [](float c, float s, float* C, float* A) {
    *C = 0.5f * c;
    *A = static_cast<float>(0.5 - 0.5 * static_cast<double>(s));
  });
}

float* dsp_rfft_make_split_twiddles_inv(int level, int32_t order, const float* S, int32_t e,
                                        float* dst) {
  return make_split(level, order, S, e, dst, [](float c, float s, float* C, float* A) {
    *C = c;
    *A = -s;
  });
}

// Writes two zero-terminated lists: index pairs to swap, then the fixed points in descending
// order. Index 0 is itself a fixed point but is left out, so zero can end a list. For bits = 5: 4,
// 16, 12, 24, 0, 28, 20, 8, 0, which is q + 1 entries.
int32_t* dsp_cfft_make_swap_pairs(int32_t bits, int32_t* dst) {
  const int32_t q = int32_t{1} << (bits - 2);
  const std::vector<int32_t> rev = reversed_indices(bits - 2);
  int32_t* p = dst;
  for (int32_t k = 1; k < q; ++k) {
    if (k < rev[k]) {
      *p++ = 4 * k;
      *p++ = 4 * rev[k];
    }
  }
  *p++ = 0;
  for (int32_t k = q - 1; k >= 1; --k)
    if (rev[k] == k) *p++ = 4 * k;
  dst[q] = 0;
  return align32(dst + q + 1);
}

int32_t* dsp_cfft_make_bitrev_table(int level, int32_t bits, int32_t* dst) {
  if (level == DSP_LEVEL_GENERIC) return dsp_cfft_make_swap_pairs(bits, dst);
  const int32_t q = int32_t{1} << (bits - 2);
  const std::vector<int32_t> rev = reversed_indices(bits - 2);
  dst[0] = 0;
  for (int32_t k = 1; k < q; ++k) dst[k] = 2 * rev[k];
  dst[q] = 0;
  return align32(dst + q + 1);
}

// The tile offsets come first, then the swap pairs for 2 * tile_bits with no alignment gap, so
// that list starts exactly at dst + tiles. Needs bits >= 2 * tile_bits.
int32_t* dsp_cfft_make_tile_bitrev_table(int32_t bits, int32_t tile_bits, int32_t* dst) {
  const int32_t tiles_bits = bits - 2 * tile_bits;
  const int32_t tiles = int32_t{1} << tiles_bits;
  const std::vector<int32_t> rev = reversed_indices(tiles_bits);
  for (int32_t t = 0; t < tiles; ++t) dst[t] = (int32_t{1} << tile_bits) * rev[t];
  return dsp_cfft_make_swap_pairs(2 * tile_bits, dst + tiles);
}

namespace {

// One SIMD stage block: for each k = 4j..4j+3, re x4 / im x4 of W_h^k, W_h^2k, W_h^3k.
float* simd_stage(int32_t log_h, const float* S, int32_t e, float* p) {
  const int64_t h = int64_t{1} << log_h;
  for (int64_t j = 0; j < h / 16; ++j) {
    for (int mult = 1; mult <= 3; ++mult) {
      for (int l = 0; l < 4; ++l) twiddle(S, e, log_h, mult * (4 * j + l), &p[l], &p[4 + l]);
      p += 8;
    }
  }
  return p;
}

}  // namespace

float* dsp_cfft_make_radix4_twiddles(int level, int32_t bits, const float* S, int32_t e,
                                     float* dst) {
  const int64_t n = int64_t{1} << bits;
  if (level == DSP_LEVEL_GENERIC) {
    // The end i = n/4 is included, hence n/4 + 1 entries of six floats.
    for (int64_t i = 0; i <= n / 4; ++i)
      for (int mult = 1; mult <= 3; ++mult)
        twiddle(S, e, bits, mult * i, &dst[6 * i + 2 * (mult - 1)], &dst[6 * i + 2 * (mult - 1) + 1]);
    return align32(dst + 6 * (n / 4 + 1));
  }
  float* p = dst;
  if (level == DSP_LEVEL_SSE2 && (bits & 1)) {
    // The radix-8 first pass carries the radix-2 step, so the stages end at 2^bits.
    for (int32_t log_h = 5; log_h <= bits; log_h += 2) p = simd_stage(log_h, S, e, p);
  } else {
    // The bound rounds bits down to even: bits = 9 gives stages 4, 6 and 8, and the block below
    // adds the radix-2 twiddles of the full length.
    for (int32_t log_h = 4; log_h <= 2 * (bits / 2); log_h += 2) p = simd_stage(log_h, S, e, p);
    if (bits & 1) {
      for (int64_t k = 0; k < n / 2; k += 4) {
        for (int l = 0; l < 4; ++l) twiddle(S, e, bits, k + l, &p[l], &p[4 + l]);
        p += 8;
      }
    }
  }
  // The stages fill 2n - 8 floats, or 2n - 16 on the SSE2 odd path, so a fixed 2n covers every
  // case.
  return align32(dst + 2 * n);
}
