// Split passes of level 0, in x87 extended precision, one pair of bins at a time.
#include <cstdint>

#include "rfft_transform_drivers.h"

namespace {
using ld = long double;
}

void dsp_rfft_split_fwd_generic(float* y, int32_t n, const float* tw) {
  for (int32_t k = 1; k < n / 2; ++k) {
    float* p = y + 2 * k;
    float* q = y + 2 * (n - k);
    const ld b = p[0], e = p[1], c = q[0], d = q[1];
    const ld C = tw[2 * k], A = tw[2 * k + 1];
    const ld bc = b - c, ed = e + d;
    const ld g = bc * A + ed * C;
    const ld f = ed * A - bc * C;
    p[0] = static_cast<float>(c + g);
    p[1] = static_cast<float>(f - d);
    q[0] = static_cast<float>(b - g);
    q[1] = static_cast<float>(f - e);
  }
  y[n + 1] = -y[n + 1];  // the middle bin pairs with itself
}

void dsp_rfft_split_inv_generic(const float* s, float* y, int32_t n, const float* tw) {
  for (int32_t k = 1; k < n / 2; ++k) {
    const float* p = s + 2 * k;
    const float* q = s + 2 * (n - k);
    const ld c = p[0], e = p[1], d = q[0], f = q[1];
    const ld C = tw[2 * k], A = tw[2 * k + 1];
    const ld cd = c - d, ef = e + f, sum = c + d, dif = e - f;
    const ld h = cd * A - ef * C;
    const ld g = cd * C + ef * A;
    y[2 * k] = static_cast<float>(sum + h);
    y[2 * k + 1] = static_cast<float>(dif + g);
    y[2 * (n - k)] = static_cast<float>(sum - h);
    y[2 * (n - k) + 1] = static_cast<float>(g - dif);
  }
  const float re = s[n], im = s[n + 1];
  y[n] = 2.0f * re;
  y[n + 1] = -2.0f * im;
}
