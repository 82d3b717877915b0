// Plain scalar loops, written as anyone would write them first.
#include "plain_loops.h"

#include <cmath>

// Scalar float loops that work on caller-owned arrays, mostly in place; the complex ones take
// interleaved pairs and count n in pairs. The filter carries its two delay values in d, so a
// signal can be split over successive calls.
void plain_tdf2_order2(float* buf, int32_t n, const float* c, float* d) {
  const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
  float d0 = d[0], d1 = d[1];
  for (int32_t i = 0; i < n; ++i) {
    const float x = buf[i];
    const float y = b0 * x + d0;
    // Must come before d1 is updated, as it needs the previous sample's d1.
    d0 = b1 * x - a1 * y + d1;
    d1 = b2 * x - a2 * y;
    buf[i] = y;
  }
  d[0] = d0;
  d[1] = d1;
}

void plain_mul(const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] *= src[i];
}

void plain_add(const float* src, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] += src[i];
}

void plain_scale(float v, float* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] *= v;
}

void plain_reverse(float* p, int32_t n) {
  // Stops at the middle: n = 5 swaps 0 with 4 and 1 with 3, leaving element 2.
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const float t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

void plain_cmul(const float* a, const float* b, float* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
    d[2 * i] = ar * br - ai * bi;
    d[2 * i + 1] = ar * bi + ai * br;
  }
}

void plain_cmul_acc(const float* a, const float* b, float* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
    d[2 * i] += ar * br - ai * bi;
    d[2 * i + 1] += ar * bi + ai * br;
  }
}

void plain_hann(float* p, int32_t n) {
  // Symmetric window, so n must be at least 2: n = 5 gives factors 0, 0.5, 1, 0.5, 0.
  for (int32_t k = 0; k < n; ++k)
    p[k] *= static_cast<float>(0.5 * (1.0 - std::cos(2.0 * M_PI * k / (n - 1))));
}
