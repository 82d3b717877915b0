// The SIMD levels' complex kernels of 4 to 32 points: two complex values per
// four-float vector. Included by a SIMD level's kernel file after kernels_impl.h,
// inside that level's namespace.
//
// A twiddle pair is held as (cos a, cos a, cos b, cos b) and (sin a, -sin a, sin b,
// -sin b); products by +-i are a swap of re and im and a sign mask. Every operation
// is mirrored exactly between the directions, so the inverse of z is bit for bit the
// conjugate of the forward of conj(z).
#include <emmintrin.h>

#include <utility>

namespace TESSARY_LEVEL_NS {
namespace {

// cos and sin of k*pi/16 for any k, by exact quadrant symmetries of the table.
constexpr float cos16(int k) {
  k = ((k % 32) + 32) % 32;
  if (k <= 8) return kCos16[k];
  if (k <= 16) return -kCos16[16 - k];
  if (k <= 24) return -kCos16[k - 16];
  return kCos16[32 - k];
}
constexpr float sin16(int k) { return cos16(k - 8); }

inline __m128 sign_mask(bool l0, bool l1, bool l2, bool l3) {
  return _mm_castsi128_ps(_mm_set_epi32(l3 ? INT32_MIN : 0, l2 ? INT32_MIN : 0, l1 ? INT32_MIN : 0,
                                        l0 ? INT32_MIN : 0));
}
inline __m128 swap_re_im(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

// -i*v (forward) or +i*v (inverse) for both values.
template <bool Inv>
inline __m128 times_minus_i(__m128 v) {
  return _mm_xor_ps(swap_re_im(v), Inv ? sign_mask(true, false, true, false) : sign_mask(false, true, false, true));
}
template <bool Inv>
inline __m128 times_plus_i(__m128 v) {
  return times_minus_i<!Inv>(v);
}

// v times (W_M^j0, W_M^j1), conjugated in the inverse.
template <int M, int J0, int J1, bool Inv>
inline __m128 twiddle2(__m128 v) {
  constexpr int k0 = 32 * J0 / M, k1 = 32 * J1 / M;
  const __m128 c = _mm_setr_ps(cos16(k0), cos16(k0), cos16(k1), cos16(k1));
  const __m128 s = Inv ? _mm_setr_ps(-sin16(k0), sin16(k0), -sin16(k1), sin16(k1))
                       : _mm_setr_ps(sin16(k0), -sin16(k0), sin16(k1), -sin16(k1));
  return _mm_add_ps(_mm_mul_ps(v, c), _mm_mul_ps(swap_re_im(v), s));
}

inline __m128 lo_pair(__m128 a, __m128 b) { return _mm_movelh_ps(a, b); }  // (a0, b0)
inline __m128 hi_pair(__m128 a, __m128 b) { return _mm_movehl_ps(b, a); }  // (a1, b1)

// M points in M/2 vectors of consecutive pairs, to the same layout in natural order.
template <int M, bool Inv>
inline void cfft_vec(const __m128* v, __m128* out) {
  if constexpr (M == 2) {
    const __m128 x = _mm_movelh_ps(v[0], v[0]);
    const __m128 y = _mm_xor_ps(_mm_movehl_ps(v[0], v[0]), sign_mask(false, false, true, true));
    out[0] = _mm_add_ps(x, y);
  } else if constexpr (M == 4) {
    const __m128 s = _mm_add_ps(v[0], v[1]);  // (A, B)
    const __m128 d = _mm_sub_ps(v[0], v[1]);  // (C, D)
    const __m128 t1 = lo_pair(s, d);          // (A, C)
    __m128 t2 = hi_pair(s, d);                // (B, D)
    // (B, -iD) forward, (B, +iD) inverse.
    t2 = _mm_xor_ps(_mm_shuffle_ps(t2, t2, _MM_SHUFFLE(2, 3, 1, 0)),
                    Inv ? sign_mask(false, false, true, false) : sign_mask(false, false, false, true));
    out[0] = _mm_add_ps(t1, t2);  // (Z0, Z1)
    out[1] = _mm_sub_ps(t1, t2);  // (Z2, Z3)
  } else {
    constexpr int Q = M / 4, P = Q / 2;  // P vectors per quarter
    __m128 E[P], F[P], G[P], H[P];
    [&]<int... p>(std::integer_sequence<int, p...>) {
      ((
           [&] {
             const __m128 A = _mm_add_ps(v[p], v[p + 2 * P]), B = _mm_add_ps(v[p + P], v[p + 3 * P]);
             const __m128 C = _mm_sub_ps(v[p], v[p + 2 * P]), D = _mm_sub_ps(v[p + P], v[p + 3 * P]);
             const __m128 iD = times_minus_i<Inv>(D);
             E[p] = _mm_add_ps(A, B);
             F[p] = twiddle2<M, 2 * p, 2 * p + 1, Inv>(_mm_add_ps(C, iD));
             G[p] = twiddle2<M, 4 * p, 4 * p + 2, Inv>(_mm_sub_ps(A, B));
             H[p] = twiddle2<M, 6 * p, 6 * p + 3, Inv>(_mm_sub_ps(C, iD));
           }()),
       ...);
    }(std::make_integer_sequence<int, P>{});
    __m128 e[P], f[P], g[P], h[P];
    cfft_vec<Q, Inv>(E, e);
    cfft_vec<Q, Inv>(F, f);
    cfft_vec<Q, Inv>(G, g);
    cfft_vec<Q, Inv>(H, h);
    // Z(4k), Z(4k+1), Z(4k+2), Z(4k+3) = e_k, f_k, g_k, h_k.
    TESSARY_UNROLL
    for (int p = 0; p < P; ++p) {
      out[4 * p] = lo_pair(e[p], f[p]);
      out[4 * p + 1] = lo_pair(g[p], h[p]);
      out[4 * p + 2] = hi_pair(e[p], f[p]);
      out[4 * p + 3] = hi_pair(g[p], h[p]);
    }
  }
}

template <int M, bool Inv, bool Scaled, bool Aligned>
inline void complex_kernel_vec(const float* src, float* dst, float factor) {
  __m128 v[M / 2], out[M / 2];
  TESSARY_UNROLL
  for (int p = 0; p < M / 2; ++p) v[p] = Aligned ? _mm_load_ps(src + 4 * p) : _mm_loadu_ps(src + 4 * p);
  cfft_vec<M, Inv>(v, out);
  if constexpr (Scaled) {
    const __m128 f = _mm_set1_ps(factor);
    TESSARY_UNROLL
    for (int p = 0; p < M / 2; ++p) out[p] = _mm_mul_ps(out[p], f);
  }
  TESSARY_UNROLL
  for (int p = 0; p < M / 2; ++p) {
    if constexpr (Aligned)
      _mm_store_ps(dst + 4 * p, out[p]);
    else
      _mm_storeu_ps(dst + 4 * p, out[p]);
  }
}

// The 16- and 32-point kernels take a fully aligned path when both buffers are
// 16-byte aligned; both paths give the same bits. (Their files are compiled with
// -fno-crossjumping: the compiler would otherwise fold the aligned path into the
// unaligned one, whose instructions differ from it only in alignment.)
template <int M, bool Inv, int Scale>
inline void complex_kernel_simd(const float* src, float* dst, float factor) {
  if constexpr (M >= 16) {
    if (((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) & 15) == 0) {
      complex_kernel_vec<M, Inv, Scale != 0, true>(src, dst, factor);
      return;
    }
  }
  complex_kernel_vec<M, Inv, Scale != 0, false>(src, dst, factor);
}

}  // namespace
}  // namespace TESSARY_LEVEL_NS
