// The body of the real transforms' drivers. A level file defines TESSARY_LEVEL_NS and
// includes this file, then instantiates the body with its own routines through
// DSP_RFFT_LEVEL: rfft_transform_generic.cpp for level 0 (on the x87 unit), and
// rfft_transform_sse2.cpp for the four SIMD levels. So the driver's own arithmetic, the
// fold of Z0 into X0 and X(N/2), runs where the rest of its level's arithmetic runs, and
// a level only ever calls code of its own level.
#include <cstdint>

#include "cfft.h"
#include "cfft_large_routines.h"
#include "cfft_medium_routines.h"
#include "fft_kernels.h"
#include "memory.h"
#include "rfft_spec.h"
#include "rfft_transform_drivers.h"
#include "vector.h"

namespace TESSARY_LEVEL_NS {
namespace {

using medium_fn = void(const dsp_complex*, dsp_complex*, int32_t, const float*, const int32_t*, dsp_complex*);
using bitrev_inplace_fn = void(dsp_complex*, int32_t, const int32_t*);
using bitrev_copy_fn = void(const dsp_complex*, dsp_complex*, int32_t, const int32_t*);
using radix4_simd_fn = void(dsp_complex*, int32_t, const float*, dsp_complex*, int32_t);
using radix4_generic_fn = void(dsp_complex*, int32_t, const float*);
using large_fn = void(const dsp_rfft_spec*, const dsp_complex*, dsp_complex*, int32_t, dsp_complex*);
using split_fwd_fn = void(float*, int32_t, const float*);
using split_inv_fn = void(const float*, float*, int32_t, const float*);
using scale_fn = dsp_status(float, float*, int32_t);

// One level's routines, in both directions.
struct level_routines {
  int level;
  medium_fn* medium_fwd;  // null at level 0
  medium_fn* medium_inv;
  bitrev_inplace_fn* bitrev_inplace;
  bitrev_copy_fn* bitrev_copy;
  radix4_simd_fn* radix4_fwd;  // levels 1 to 4
  radix4_simd_fn* radix4_inv;
  radix4_generic_fn* radix4_fwd_generic;  // level 0
  radix4_generic_fn* radix4_inv_generic;
  large_fn* large_fwd;
  large_fn* large_inv;
  split_fwd_fn* split_fwd;
  split_inv_fn* split_inv;
  scale_fn* scale;
};

// The work area of one call: the caller's from its 32-byte boundary, or a block of
// our own. No area when the spec needs none.
class work_area {
 public:
  dsp_status acquire(const dsp_rfft_spec* spec, uint8_t* caller) {
    if (spec->work_bytes <= 0) return DSP_OK;
    if (caller) {
      area_ = reinterpret_cast<dsp_complex*>((reinterpret_cast<uintptr_t>(caller) + 31) & ~uintptr_t{31});
      return DSP_OK;
    }
    owned_ = dsp_alloc_bytes(spec->work_bytes);
    if (!owned_) return DSP_ERR_NO_MEMORY;
    area_ = static_cast<dsp_complex*>(owned_);
    return DSP_OK;
  }
  ~work_area() {
    if (owned_) dsp_free_generic(owned_);
  }
  dsp_complex* get() const { return area_; }

 private:
  void* owned_ = nullptr;
  dsp_complex* area_ = nullptr;
};

dsp_status check(const dsp_rfft_spec* spec, const float* src, const float* dst) {
  if (!spec) return DSP_ERR_NULL;
  if (spec->tag != DSP_RFFT_TAG) return DSP_ERR_TAG_MISMATCH;
  if (!src || !dst) return DSP_ERR_NULL;
  return DSP_OK;
}

dsp_status forward(const level_routines& L, const float* x, float* y, const dsp_rfft_spec* spec,
                   uint8_t* caller_work) {
  if (dsp_status st = check(spec, x, y); st != DSP_OK) return st;
  const int32_t order = spec->order;
  const int64_t N = int64_t{1} << order;
  const dsp_rfft_level_params& P = dsp_rfft_params(L.level);
  const dsp_fft_kernel_table& K = dsp_fft_kernels(true, L.level);
  const bool scale = spec->scale_forward == 1;
  if (order <= P.real_kernel_max) {
    scale ? K.real_scaled[order](x, y, spec->scale_factor) : K.real[order](x, y);
  } else {
    work_area work;
    if (dsp_status st = work.acquire(spec, caller_work); st != DSP_OK) return st;
    const int32_t m = order - 1;
    const int32_t n = static_cast<int32_t>(N / 2);
    const auto* cx = reinterpret_cast<const dsp_complex*>(x);
    auto* cy = reinterpret_cast<dsp_complex*>(y);
    bool scale_after = false;
    switch (dsp_rfft_size_class(L.level, order)) {
      case DSP_RFFT_CLASS_COMPLEX_KERNEL:
        scale ? K.complex_scaled[m](x, y, spec->scale_factor) : K.complex[m](x, y);
        break;
      case DSP_RFFT_CLASS_MEDIUM:
        L.medium_fwd(cx, cy, n, spec->radix4_twiddles, spec->bitrev_table, work.get());
        scale_after = scale;
        break;
      case DSP_RFFT_CLASS_RADIX4:
        if (x == y)
          L.bitrev_inplace(cy, n, spec->bitrev_table);
        else
          L.bitrev_copy(cx, cy, n, spec->bitrev_table);
        if (L.radix4_fwd)
          L.radix4_fwd(cy, n, spec->radix4_twiddles, work.get(), 1);
        else
          L.radix4_fwd_generic(cy, n, spec->radix4_twiddles);
        scale_after = scale;
        break;
      default:  // the large decomposition scales by itself
        L.large_fwd(spec, cx, cy, m, work.get());
        break;
    }
    if (scale_after) L.scale(spec->scale_factor, y, static_cast<int32_t>(N));
    const float a = y[0], b = y[1];
    y[0] = a + b;  // X0
    y[1] = a - b;  // X(N/2)
    L.split_fwd(y, n, spec->split_twiddles_fwd);
  }
  // folded_spectrum to half_spectrum.
  if (N >= 2) {
    y[N] = y[1];
    y[N + 1] = 0.0f;
  }
  y[1] = 0.0f;
  return DSP_OK;
}

dsp_status inverse(const level_routines& L, const float* s, float* y, const dsp_rfft_spec* spec,
                   uint8_t* caller_work) {
  if (dsp_status st = check(spec, s, y); st != DSP_OK) return st;
  const int32_t order = spec->order;
  const int64_t N = int64_t{1} << order;
  const dsp_rfft_level_params& P = dsp_rfft_params(L.level);
  const dsp_fft_kernel_table& K = dsp_fft_kernels(false, L.level);
  const bool scale = spec->scale_inverse == 1;
  if (order <= P.real_kernel_max) {
    // half_spectrum to folded_spectrum; floats N and N + 1 stay as they were.
    y[0] = s[0];
    if (N >= 2) {
      y[1] = s[N];
      if (s != y)
        for (int64_t j = 2; j < N; ++j) y[j] = s[j];
    }
    scale ? K.real_scaled[order](y, y, spec->scale_factor) : K.real[order](y, y);
    return DSP_OK;
  }
  work_area work;
  if (dsp_status st = work.acquire(spec, caller_work); st != DSP_OK) return st;
  const int32_t m = order - 1;
  const int32_t n = static_cast<int32_t>(N / 2);
  const float x0 = s[0], xh = s[N];
  y[0] = x0 + xh;
  y[1] = x0 - xh;
  L.split_inv(s, y, n, spec->split_twiddles_inv);
  auto* cy = reinterpret_cast<dsp_complex*>(y);
  bool scale_after = false;
  switch (dsp_rfft_size_class(L.level, order)) {
    case DSP_RFFT_CLASS_COMPLEX_KERNEL:
      scale ? K.complex_scaled[m](y, y, spec->scale_factor) : K.complex[m](y, y);
      break;
    case DSP_RFFT_CLASS_MEDIUM:
      L.medium_inv(cy, cy, n, spec->radix4_twiddles, spec->bitrev_table, work.get());
      scale_after = scale;
      break;
    case DSP_RFFT_CLASS_RADIX4:
      L.bitrev_inplace(cy, n, spec->bitrev_table);
      if (L.radix4_inv)
        L.radix4_inv(cy, n, spec->radix4_twiddles, work.get(), 1);
      else
        L.radix4_inv_generic(cy, n, spec->radix4_twiddles);
      scale_after = scale;
      break;
    default:
      L.large_inv(spec, cy, cy, m, work.get());
      break;
  }
  if (scale_after) L.scale(spec->scale_factor, y, static_cast<int32_t>(N));
  return DSP_OK;
}

}  // namespace
}  // namespace TESSARY_LEVEL_NS

// The four drivers of one level. enter is a declaration that holds for each call's run
// (level 0 sets the x87 unit's precision there), or nothing.
#define DSP_RFFT_LEVEL(suffix, routines, enter)                                                      \
  dsp_status dsp_rfft_forward_##suffix(const float* src, float* dst, const dsp_rfft_spec* spec,     \
                                       uint8_t* work) {                                              \
    enter;                                                                                           \
    return TESSARY_LEVEL_NS::forward(routines, src, dst, spec, work);                                \
  }                                                                                                  \
  dsp_status dsp_rfft_inverse_##suffix(const float* src, float* dst, const dsp_rfft_spec* spec,     \
                                       uint8_t* work) {                                              \
    enter;                                                                                           \
    return TESSARY_LEVEL_NS::inverse(routines, src, dst, spec, work);                                \
  }                                                                                                  \
  dsp_status dsp_rfft_forward_inplace_##suffix(float* src_dst, const dsp_rfft_spec* spec, uint8_t* work) { \
    return dsp_rfft_forward_##suffix(src_dst, src_dst, spec, work);                                  \
  }                                                                                                  \
  dsp_status dsp_rfft_inverse_inplace_##suffix(float* src_dst, const dsp_rfft_spec* spec, uint8_t* work) { \
    return dsp_rfft_inverse_##suffix(src_dst, src_dst, spec, work);                                  \
  }
