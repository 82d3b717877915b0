// The straight-line kernels, compiled once per level.
//
// A level file defines TESSARY_LEVEL_NS and TESSARY_KERNEL_REAL (the arithmetic
// type: long double on the x87 unit at level 0, float at the SIMD levels) and
// includes this file. Every size is a compile-time constant and every loop below
// runs over constants and is unrolled whole (TESSARY_UNROLL: GCC stops at 16 trips
// on its own), so each kernel is one straight run of arithmetic with its constants
// built in.
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#define TESSARY_UNROLL _Pragma("GCC unroll 64")

namespace TESSARY_LEVEL_NS {
namespace {

using real = TESSARY_KERNEL_REAL;

// cos(k*pi/16), k = 0..8, as the nearest floats; sines are cosines of the complement.
constexpr float kCos16[9] = {
    1.0f,
    std::bit_cast<float>(0x3F7B14BEu), std::bit_cast<float>(0x3F6C835Eu),
    std::bit_cast<float>(0x3F54DB31u), std::bit_cast<float>(0x3F3504F3u),
    std::bit_cast<float>(0x3F0E39DAu), std::bit_cast<float>(0x3EC3EF15u),
    std::bit_cast<float>(0x3E47C5C2u), 0.0f,
};

struct cx {
  real re, im;
};
inline cx add(cx a, cx b) { return {a.re + b.re, a.im + b.im}; }
inline cx sub(cx a, cx b) { return {a.re - b.re, a.im - b.im}; }
inline cx conj(cx a) { return {a.re, -a.im}; }
// a - i*b (forward) or a + i*b (inverse).
template <bool Inv>
inline cx sub_i(cx a, cx b) {
  return Inv ? cx{a.re - b.im, a.im + b.re} : cx{a.re + b.im, a.im - b.re};
}
template <bool Inv>
inline cx add_i(cx a, cx b) {
  return Inv ? cx{a.re + b.im, a.im - b.re} : cx{a.re - b.im, a.im + b.re};
}

// x times W_M^j (forward) or W_M^-j (inverse). The angle is reduced to the first
// quadrant; the quadrant's factor (-i)^q or i^q is exact.
template <int M, int J, bool Inv>
inline cx twiddle(cx x) {
  constexpr int j = J % M;
  constexpr int q = j / (M / 4 > 0 ? M / 4 : 1);
  constexpr int r = M >= 4 ? j - q * (M / 4) : 0;
  cx y = x;
  if constexpr (r != 0 && 8 * r == M) {
    const real c = kCos16[4];
    y = Inv ? cx{c * (x.re - x.im), c * (x.re + x.im)} : cx{c * (x.re + x.im), c * (x.im - x.re)};
  } else if constexpr (r != 0) {
    constexpr int k = 32 * r / M;
    const real c = kCos16[k], s = kCos16[8 - k];
    y = Inv ? cx{x.re * c - x.im * s, x.im * c + x.re * s} : cx{x.re * c + x.im * s, x.im * c - x.re * s};
  }
  if constexpr (M >= 4) {
    TESSARY_UNROLL
    for (int t = 0; t < q; ++t) y = Inv ? cx{-y.im, y.re} : cx{y.im, -y.re};
  }
  return y;
}

// Radix-4 decimation in frequency; z is consumed. Scale multiplies the first
// butterfly stage's values by f.
template <int M, bool Inv, bool ScaleFirst>
inline void cfft(cx* z, cx* out, real f) {
  if constexpr (M == 1) {
    out[0] = ScaleFirst ? cx{z[0].re * f, z[0].im * f} : z[0];
  } else if constexpr (M == 2) {
    cx a = add(z[0], z[1]), b = sub(z[0], z[1]);
    if constexpr (ScaleFirst) {
      a = {a.re * f, a.im * f};
      b = {b.re * f, b.im * f};
    }
    out[0] = a;
    out[1] = b;
  } else {
    constexpr int Q = M / 4;
    cx E[Q], F[Q], G[Q], H[Q];
    [&]<int... n>(std::integer_sequence<int, n...>) {
      ((
           [&] {
             cx A = add(z[n], z[n + M / 2]), B = add(z[n + M / 4], z[n + 3 * M / 4]);
             cx C = sub(z[n], z[n + M / 2]), D = sub(z[n + M / 4], z[n + 3 * M / 4]);
             if constexpr (ScaleFirst) {
               A = {A.re * f, A.im * f};
               B = {B.re * f, B.im * f};
               C = {C.re * f, C.im * f};
               D = {D.re * f, D.im * f};
             }
             E[n] = add(A, B);
             F[n] = twiddle<M, n, Inv>(sub_i<Inv>(C, D));
             G[n] = twiddle<M, 2 * n, Inv>(sub(A, B));
             H[n] = twiddle<M, 3 * n, Inv>(add_i<Inv>(C, D));
           }()),
       ...);
    }(std::make_integer_sequence<int, Q>{});
    cx e[Q], fo[Q], g[Q], h[Q];
    cfft<Q, Inv, false>(E, e, f);
    cfft<Q, Inv, false>(F, fo, f);
    cfft<Q, Inv, false>(G, g, f);
    cfft<Q, Inv, false>(H, h, f);
    TESSARY_UNROLL
    for (int k = 0; k < Q; ++k) {
      out[4 * k] = e[k];
      out[4 * k + 1] = fo[k];
      out[4 * k + 2] = g[k];
      out[4 * k + 3] = h[k];
    }
  }
}

// Forward real kernel, split radix in frequency: x (N values) to folded X (N values).
template <int N, bool ScaleFirst>
inline void rfwd(const real* x, real* X, real f) {
  if constexpr (N == 1) {
    X[0] = ScaleFirst ? x[0] * f : x[0];
  } else if constexpr (N == 2) {
    X[0] = x[0] + x[1];
    X[1] = x[0] - x[1];
    if constexpr (ScaleFirst) {
      X[0] = X[0] * f;
      X[1] = X[1] * f;
    }
  } else {
    real a[N / 2], b[N / 2];
    TESSARY_UNROLL
    for (int n = 0; n < N / 2; ++n) {
      a[n] = x[n] + x[n + N / 2];
      b[n] = x[n] - x[n + N / 2];
      if constexpr (ScaleFirst) {
        a[n] = a[n] * f;
        b[n] = b[n] * f;
      }
    }
    real even[N / 2];
    rfwd<N / 2, false>(a, even, f);
    cx y[N / 4], Y[N / 4];
    [&]<int... m>(std::integer_sequence<int, m...>) {
      ((y[m] = twiddle<N, m, false>(cx{b[m], -b[m + N / 4]})), ...);
    }(std::make_integer_sequence<int, N / 4>{});
    cfft<N / 4, false, false>(y, Y, f);
    X[0] = even[0];
    X[1] = even[1];
    TESSARY_UNROLL
    for (int k = 1; k < N / 4; ++k) {
      X[4 * k] = even[2 * k];
      X[4 * k + 1] = even[2 * k + 1];
    }
    TESSARY_UNROLL
    for (int k = 0; k < N / 4; ++k) {
      const int bin = 4 * k + 1 < N / 2 ? 4 * k + 1 : N - 4 * k - 1;
      const cx v = 4 * k + 1 < N / 2 ? Y[k] : conj(Y[k]);
      X[2 * bin] = v.re;
      X[2 * bin + 1] = v.im;
    }
  }
}

// Inverse real kernel, the transposed flow (decimation in time): folded X to x.
// ScaleFirst multiplies the values of the first butterfly stage by f: the first sums
// and differences of the even chain and of the odd part's complex transform, and at
// four points the doublings of the odd bin.
template <int N, bool ScaleFirst>
inline void rinv(const real* X, real* x, real f) {
  if constexpr (N == 1) {
    x[0] = X[0];
  } else if constexpr (N == 2) {
    x[0] = X[0] + X[1];
    x[1] = X[0] - X[1];
    if constexpr (ScaleFirst) {
      x[0] = x[0] * f;
      x[1] = x[1] * f;
    }
  } else {
    real e[N / 2], u[N / 2];
    e[0] = X[0];
    e[1] = X[1];
    TESSARY_UNROLL
    for (int k = 1; k < N / 4; ++k) {
      e[2 * k] = X[4 * k];
      e[2 * k + 1] = X[4 * k + 1];
    }
    rinv<N / 2, ScaleFirst>(e, u, f);
    cx Y[N / 4], y[N / 4];
    TESSARY_UNROLL
    for (int k = 0; k < N / 4; ++k) {
      const int bin = 4 * k + 1 < N / 2 ? 4 * k + 1 : N - 4 * k - 1;
      const cx v{X[2 * bin], X[2 * bin + 1]};
      Y[k] = 4 * k + 1 < N / 2 ? v : conj(v);
    }
    // At four points the odd part is X1 alone, and its doublings are the first stage.
    constexpr bool scale_doublings = ScaleFirst && N == 4;
    cfft<N / 4, true, ScaleFirst && !scale_doublings>(Y, y, f);
    real v[N / 2];
    [&]<int... m>(std::integer_sequence<int, m...>) {
      ((
           [&] {
             const cx w = twiddle<N, m, true>(y[m]);
             v[m] = w.re + w.re;
             v[m + N / 4] = -(w.im + w.im);
             if constexpr (scale_doublings) {
               v[m] = v[m] * f;
               v[m + N / 4] = v[m + N / 4] * f;
             }
           }()),
       ...);
    }(std::make_integer_sequence<int, N / 4>{});
    TESSARY_UNROLL
    for (int n = 0; n < N / 2; ++n) {
      x[n] = u[n] + v[n];
      x[n + N / 2] = u[n] - v[n];
    }
  }
}

// Scale modes: 0 none, 1 the first butterfly stage, 2 every output.
template <int N, bool Inv, int Scale>
inline void real_kernel(const float* src, float* dst, float factor) {
  if constexpr (N == 1 && Scale == 0) {
    std::memcpy(dst, src, 4);  // every bit pattern passes unchanged
  } else {
    real in[N], out[N];
    TESSARY_UNROLL
    for (int i = 0; i < N; ++i) in[i] = src[i];
    const real f = factor;
    if constexpr (N <= 2) {
      rfwd<N, false>(in, out, f);
      if constexpr (Scale != 0) {
        TESSARY_UNROLL
        for (int i = 0; i < N; ++i) out[i] = out[i] * f;
      }
    } else if constexpr (Inv) {
      rinv<N, Scale != 0>(in, out, f);
    } else {
      rfwd<N, Scale != 0>(in, out, f);
    }
    TESSARY_UNROLL
    for (int i = 0; i < N; ++i) dst[i] = static_cast<float>(out[i]);
  }
}

template <int M, bool Inv, int Scale>
inline void complex_kernel(const float* src, float* dst, float factor) {
  if constexpr (M == 1 && Scale == 0) {
    std::memcpy(dst, src, 8);
  } else {
    cx in[M], out[M];
    TESSARY_UNROLL
    for (int i = 0; i < M; ++i) in[i] = {src[2 * i], src[2 * i + 1]};
    const real f = factor;
    if constexpr (M <= 2) {
      cfft<M, Inv, false>(in, out, f);
    } else {
      cfft<M, Inv, Scale == 1>(in, out, f);
    }
    if constexpr (Scale == 2 || (M <= 2 && Scale != 0)) {
      TESSARY_UNROLL
      for (int i = 0; i < M; ++i) out[i] = {out[i].re * f, out[i].im * f};
    }
    TESSARY_UNROLL
    for (int i = 0; i < M; ++i) {
      dst[2 * i] = static_cast<float>(out[i].re);
      dst[2 * i + 1] = static_cast<float>(out[i].im);
    }
  }
}

}  // namespace
}  // namespace TESSARY_LEVEL_NS
