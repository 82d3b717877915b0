// Complex FFT core at level 0: scalar code on the x87 unit, so the SSE control flags
// never touch it, at the precision that the level-0 driver sets (x87_precision.h).
#include <cstdint>

#include "cfft.h"

namespace {

using real = long double;

inline void swap_points(dsp_complex* x, int32_t a, int32_t b) {
  const dsp_complex t = x[a];
  x[a] = x[b];
  x[b] = t;
}

struct cx {
  real re, im;
};
inline cx load(const dsp_complex& p) { return {p.re, p.im}; }
inline void store(dsp_complex& p, cx v) {
  p.re = static_cast<float>(v.re);
  p.im = static_cast<float>(v.im);
}
inline cx add(cx a, cx b) { return {a.re + b.re, a.im + b.im}; }
inline cx sub(cx a, cx b) { return {a.re - b.re, a.im - b.im}; }
// a - s*i*b with s = +1 (forward) or -1 (inverse).
template <bool Inv>
inline cx sub_i(cx a, cx b) {
  return Inv ? cx{a.re - b.im, a.im + b.re} : cx{a.re + b.im, a.im - b.re};
}
template <bool Inv>
inline cx add_i(cx a, cx b) {
  return Inv ? cx{a.re + b.im, a.im - b.re} : cx{a.re - b.im, a.im + b.re};
}
template <bool Inv>
inline cx mul(cx x, real wr, real wi) {
  if (Inv) wi = -wi;
  return {x.re * wr - x.im * wi, x.re * wi + x.im * wr};
}

template <bool Inv>
inline void butterfly4(dsp_complex* x, int32_t q, cx a, cx t2, cx t1, cx t3) {
  const cx s = add(a, t2), d = sub(a, t2), u = add(t1, t3), v = sub(t1, t3);
  store(x[0], add(s, u));
  store(x[q], sub_i<Inv>(d, v));
  store(x[2 * q], sub(s, u));
  store(x[3 * q], add_i<Inv>(d, v));
}

// One radix-4 stage of quarter Q over n points; the twiddles of index j come from
// entry j*n/(4Q) of the n-point table.
template <bool Inv, int32_t Q>
void stage(dsp_complex* x, int32_t n, const float* tw) {
  const int32_t stride = n / (4 * Q);
  for (int32_t b = 0; b < n; b += 4 * Q) {
    for (int32_t j = 0; j < Q; ++j) {
      const float* w = tw + 6 * j * stride;
      dsp_complex* p = x + b + j;
      butterfly4<Inv>(p, Q, load(p[0]), mul<Inv>(load(p[Q]), w[2], w[3]),
                      mul<Inv>(load(p[2 * Q]), w[0], w[1]), mul<Inv>(load(p[3 * Q]), w[4], w[5]));
    }
  }
}

template <bool Inv>
void radix4(dsp_complex* x, int32_t n, const float* tw) {
  if (n < 4) return;
  for (int32_t b = 0; b < n; b += 4)
    butterfly4<Inv>(x + b, 1, load(x[b]), load(x[b + 1]), load(x[b + 2]), load(x[b + 3]));
  int32_t m = 0;
  while ((int32_t{1} << m) < n) ++m;
  if (m & 1) {
    if (n < 8) return;
    // Radix-2 step of span 8: W_8^0 = 1 and W_8^2 = -i exactly; W_8^1 = c(1 - i) and
    // W_8^3 = d(1 + i) from the table's entry n/8.
    const real c = tw[6 * (n / 8)], d = tw[6 * (n / 8) + 1];
    for (int32_t b = 0; b < n; b += 8) {
      dsp_complex* p = x + b;
      for (int32_t j = 0; j < 4; ++j) {
        const cx e = load(p[j]), o = load(p[j + 4]);
        cx t;
        switch (j) {
          case 0: t = o; break;
          case 1: t = mul<Inv>(o, c, -c); break;
          case 2: t = Inv ? cx{-o.im, o.re} : cx{o.im, -o.re}; break;
          default: t = mul<Inv>(o, d, d); break;
        }
        store(p[j], add(e, t));
        store(p[j + 4], sub(e, t));
      }
    }
  }
  // Each stage size has its own loop; the spans run up to 4096 points.
  if (m & 1) {
    if (n >= 32) stage<Inv, 8>(x, n, tw);
    if (n >= 128) stage<Inv, 32>(x, n, tw);
    if (n >= 512) stage<Inv, 128>(x, n, tw);
    if (n >= 2048) stage<Inv, 512>(x, n, tw);
  } else {
    if (n >= 16) stage<Inv, 4>(x, n, tw);
    if (n >= 64) stage<Inv, 16>(x, n, tw);
    if (n >= 256) stage<Inv, 64>(x, n, tw);
    if (n >= 1024) stage<Inv, 256>(x, n, tw);
    if (n >= 4096) stage<Inv, 1024>(x, n, tw);
  }
}

}  // namespace

void dsp_cfft_bitrev_inplace_generic(dsp_complex* x, int32_t n, const int32_t* t) {
  if (n < 4) return;
  const int32_t h = n / 2;
  int32_t i = 0;
  for (; t[i] / 2 > 0; i += 2) {
    const int32_t c = t[i] / 2, a = t[i + 1] / 2;
    swap_points(x, c, a);
    swap_points(x, c + 1, h + a);
    swap_points(x, h + c, a + 1);
    swap_points(x, h + c + 1, h + a + 1);
  }
  // The word that ended the pairs is the fixed point 0; the fixed points follow it.
  do {
    const int32_t c = t[i] / 2;
    swap_points(x, c + 1, h + c);
    ++i;
  } while (t[i] / 2 > 0);
}

void dsp_cfft_bitrev_copy_generic(const dsp_complex* s, dsp_complex* d, int32_t n, const int32_t* t) {
  if (n < 8) {
    if (n < 1) return;
    d[0] = s[0];
    d[n - 1] = s[n - 1];
    if (n > 2) {
      d[1] = s[2];
      d[2] = s[1];
    }
    return;
  }
  const int32_t h = n / 2;
  int32_t i = 0;
  for (; t[i] / 2 > 0; i += 2) {
    const int32_t c = t[i] / 2, a = t[i + 1] / 2;
    d[a] = s[c];
    d[a + 1] = s[h + c];
    d[c] = s[a];
    d[c + 1] = s[h + a];
    d[h + a] = s[c + 1];
    d[h + a + 1] = s[h + c + 1];
    d[h + c] = s[a + 1];
    d[h + c + 1] = s[h + a + 1];
  }
  do {
    const int32_t c = t[i] / 2;
    d[c] = s[c];
    d[c + 1] = s[h + c];
    d[h + c] = s[c + 1];
    d[h + c + 1] = s[h + c + 1];
    ++i;
  } while (t[i] / 2 > 0);
}

void dsp_cfft_radix4_fwd_generic(dsp_complex* data, int32_t n, const float* tw) {
  radix4<false>(data, n, tw);
}
void dsp_cfft_radix4_inv_generic(dsp_complex* data, int32_t n, const float* tw) {
  radix4<true>(data, n, tw);
}
