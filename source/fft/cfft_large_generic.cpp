// The large decomposition at level 0, on the x87 unit at the precision that the level-0
// driver sets (x87_precision.h): rows of at most 1024 points (or 2048/4096-point rows on
// the flat path), then the column FFTs four columns at a time, each element first
// multiplied by its twiddle.
#include <cstdint>

#include "cfft.h"
#include "cfft_large_routines.h"
#include "rfft_spec.h"
#include "vector.h"

namespace {

using ld = long double;

constexpr int32_t kFlatBlock = 1024;
// A run counts butterflies over both halves of a block, so 256 means 128 values of k.
constexpr int32_t kJoinRun = 256;

// x times w, or times conj(w) for the inverse.
template <bool Inv>
inline dsp_complex times(dsp_complex x, ld wr, ld wi) {
  if (Inv) wi = -wi;
  return {static_cast<float>(x.re * wr - x.im * wi), static_cast<float>(x.re * wi + x.im * wr)};
}

// Merges neighbouring transformed blocks of b0 points until one block of len is left; with len
// equal to b0 nothing happens. Each short run of k sweeps across all blocks before the next run
// starts, so the same few twiddles are reused. run must be at least 2, or span is 0 and k0 never
// advances.
template <bool Inv>
void join(dsp_complex* x, int32_t len, int32_t b0, const float* w, int32_t run) {
  const int32_t span = run / 2;
  for (int32_t B = b0; B <= len / 2; B *= 2) {
    // step maps W_(2B)^k onto the len-point table. For len = 4096 it is 2 at B = 1024 and 1 at B =
    // 2048. k stays below B/2, so only the first len/4 entries are read.
    const int32_t step = len / (2 * B), half = B / 2;
    for (int32_t k0 = 0; k0 < half; k0 += span) {
      const int32_t k1 = k0 + span < half ? k0 + span : half;
      for (int32_t base = 0; base < len; base += 2 * B) {
        dsp_complex* A = x + base;
        dsp_complex* Bk = A + B;
        for (int32_t k = k0; k < k1; ++k) {
          const ld wr = w[2 * k * step], wi = Inv ? -static_cast<ld>(w[2 * k * step + 1]) : w[2 * k * step + 1];
          // W_(2B)^k = w[k*len/(2B)] in the first half; -i times that in the second
          // (+i for the inverse, whose twiddles are conjugated).
          const ld wr2 = Inv ? -wi : wi, wi2 = Inv ? wr : -wr;
          for (int hpart = 0; hpart < 2; ++hpart) {
            const int32_t i = k + hpart * half;
            const ld tr = hpart ? wr2 : wr, ti = hpart ? wi2 : wi;
            // All four values are loaded before the stores, because Bk[i] needs the old A[i].
            const ld br = Bk[i].re, bi = Bk[i].im, ar = A[i].re, ai = A[i].im;
            const ld pr = br * tr - bi * ti, pi = br * ti + bi * tr;
            A[i] = {static_cast<float>(ar + pr), static_cast<float>(ai + pi)};
            Bk[i] = {static_cast<float>(ar - pr), static_cast<float>(ai - pi)};
          }
        }
      }
    }
  }
}

// M must be at least 10, since the loop transforms whole blocks of 1024 points. M = 12 runs four
// blocks, then joins at B = 1024 and B = 2048. Scaling before the joins gives the same factor
// because they are linear.
template <bool Inv>
void flat(const dsp_rfft_spec* spec, dsp_complex* x, int32_t M) {
  const int32_t len = 1 << M;
  const bool scale = (Inv ? spec->scale_inverse : spec->scale_forward) == 1;
  for (int32_t b = 0; b < len; b += kFlatBlock) {
    (Inv ? dsp_cfft_radix4_inv_generic : dsp_cfft_radix4_fwd_generic)(x + b, kFlatBlock, spec->radix4_twiddles);
    if (scale) dsp_vec_scale_inplace_generic(spec->scale_factor, reinterpret_cast<float*>(x + b), 2 * kFlatBlock);
  }
  (Inv ? dsp_cfft_join_radix2_inv_generic : dsp_cfft_join_radix2_fwd_generic)(x, len, kFlatBlock,
                                                                               spec->join_twiddles, kJoinRun);
}

template <bool Inv>
void step(const dsp_rfft_spec* spec, dsp_complex* x, int32_t M, int32_t depth, dsp_complex* work) {
  const int32_t* split = dsp_large_split_bits[DSP_LEVEL_GENERIC];
  const int32_t s = split[M], r = M - s;
  const int32_t b = 1 << r, rows = 1 << s;
  const bool scale = (Inv ? spec->scale_inverse : spec->scale_forward) == 1;
  for (int32_t j = 0; j < rows; ++j) {
    dsp_complex* row = x + static_cast<int64_t>(j) * b;
    // The radix-4 pass derives its twiddle stride from the length it is given, so radix4_twiddles
    // must have been built for b points on this branch and for 1024 in flat.
    if (r <= 10) {
      (Inv ? dsp_cfft_radix4_inv_generic : dsp_cfft_radix4_fwd_generic)(row, b, spec->radix4_twiddles);
      if (scale) dsp_vec_scale_inplace_generic(spec->scale_factor, reinterpret_cast<float*>(row), 2 * b);
    } else if (split[r] && depth < 2) {  // the tables hold three depths
      step<Inv>(spec, row, r, depth + 1, work);
    } else {
      flat<Inv>(spec, row, r);
    }
  }
  // t moves on by 8 floats, four complex factors, for each row of each column group and is never
  // rewound, so one depth uses 2 * rows * b floats.
  const float* t = spec->column_twiddles[depth];
  const float* column_tw = spec->column_fft_twiddles[depth];
  for (int32_t c0 = 0; c0 < b; c0 += 4) {
    for (int32_t j = 0; j < rows; ++j, t += 8) {
      const dsp_complex* p = x + static_cast<int64_t>(j) * b + c0;
      // Each column becomes a contiguous run of rows points, so work needs 4 * rows points. The
      // rows still stand in bit-reversed order from the reversal in large, which is the input
      // order the radix-4 pass expects.
      for (int l = 0; l < 4; ++l) work[l * rows + j] = times<Inv>(p[l], t[2 * l], t[2 * l + 1]);
    }
    for (int l = 0; l < 4; ++l)
      (Inv ? dsp_cfft_radix4_inv_generic : dsp_cfft_radix4_fwd_generic)(work + l * rows, rows, column_tw);
    // The column spectrum is in natural order, so bin q goes back to row q and no further
    // reordering is needed.
    for (int32_t q = 0; q < rows; ++q) {
      dsp_complex* p = x + static_cast<int64_t>(q) * b + c0;
      for (int l = 0; l < 4; ++l) p[l] = work[l * rows + q];
    }
  }
}

template <bool Inv>
void large(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst, int32_t m, dsp_complex* work) {
  // The copying reversal writes d[a] before it reads s[a], so it needs separate arrays; a shared
  // array takes the swapping version.
  if (src == dst)
    dsp_cfft_bitrev_inplace_generic(dst, 1 << m, spec->bitrev_table);
  else
    dsp_cfft_bitrev_copy_generic(src, dst, 1 << m, spec->bitrev_table);
  // A split of 0 marks an order handled as one flat block, which leaves work untouched.
  if (dsp_large_split_bits[DSP_LEVEL_GENERIC][m])
    step<Inv>(spec, dst, m, 0, work);
  else
    flat<Inv>(spec, dst, m);
}

}  // namespace

void dsp_cfft_join_radix2_fwd_generic(dsp_complex* x, int32_t len, int32_t b0, const float* w, int32_t run) {
  join<false>(x, len, b0, w, run);
}
void dsp_cfft_join_radix2_inv_generic(dsp_complex* x, int32_t len, int32_t b0, const float* w, int32_t run) {
  join<true>(x, len, b0, w, run);
}

void dsp_cfft_large_fwd_generic(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst, int32_t m,
                                dsp_complex* work) {
  large<false>(spec, src, dst, m, work);
}
void dsp_cfft_large_inv_generic(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst, int32_t m,
                                dsp_complex* work) {
  large<true>(spec, src, dst, m, work);
}
