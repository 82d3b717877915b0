// The real transforms at level 0, on the x87 unit: the drivers, and the split passes,
// which take one pair of bins at a time.
#include <cstdint>

#include "rfft_transform_drivers.h"
#include "x87_precision.h"

// Supplies the scalar split passes and binds them, with the other level 0 routines, to the shared
// drivers. The macro must precede the include, whose namespace takes its name. The forward driver
// runs its split pass after the half-length FFT, the inverse driver before it.
#define TESSARY_LEVEL_NS rfft_generic
#include "rfft_transform_body.h"

namespace {
using ld = long double;  // an x87 register, at the precision x87_double_precision sets
}  // namespace

// Needs an even n. All four floats of a pair are read before any is written, so the pass works in
// place. For n = 4, Z1 = (1, 0) and Z3 = 0: C = 0.354, A = 0.146, giving X1 = (0.146, -0.354) and
// X3 = (0.854, -0.354).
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

// Undoes the forward pass up to a factor of 2: the X1 and X3 of that example give back (2, 0) and
// 0. Floats 0 and 1 are left to the driver.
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

namespace {
// Initialisers follow the field order. The null radix4_fwd and radix4_inv steer the drivers to the
// generic pair; the medium pointers are called untested, so level 0 must never get the medium
// class.
constexpr rfft_generic::level_routines kGeneric{DSP_LEVEL_GENERIC,
                                                nullptr,
                                                nullptr,
                                                dsp_cfft_bitrev_inplace_generic,
                                                dsp_cfft_bitrev_copy_generic,
                                                nullptr,
                                                nullptr,
                                                dsp_cfft_radix4_fwd_generic,
                                                dsp_cfft_radix4_inv_generic,
                                                dsp_cfft_large_fwd_generic,
                                                dsp_cfft_large_inv_generic,
                                                dsp_rfft_split_fwd_generic,
                                                dsp_rfft_split_inv_generic,
                                                dsp_vec_scale_inplace_generic};
}  // namespace

// The named object lives until the driver returns, so it spans the split pass too.
DSP_RFFT_LEVEL(generic, kGeneric, x87_double_precision precision)
