// Levels 3 and 4 (SSSE3; the SSE4.1 slot runs the same code) vector and complex
// operations. Most of them run the kernels of the lower levels; the complex multiply has
// its own add-subtract kernel without streaming, and the scaled copy its own loop.
#include <pmmintrin.h>

#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"

namespace ssse3 {
namespace {

#include "vector_simd_body.h"

}  // namespace
}  // namespace ssse3

using namespace ssse3;

void dsp_cvec_mul_kernel_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                               int32_t len) {
  complex_kernel<false, false>(a, b, dst, len);
}

void dsp_vec_scale_to_ssse3(const float* src, float c, float* dst, int32_t len) {
  scale_to<16384>(src, c, dst, len);
}

namespace ssse3 {
namespace {

#include "vector_checked_body.h"

struct level3 {
  static constexpr auto window_hann = dsp_window_hann_steps_sse2;
  static constexpr auto fill_words = dsp_vec_fill_kernel_sse2;
  static constexpr auto copy_bytes = dsp_copy_bytes_ssse3;
  static constexpr auto zero_bytes = dsp_zero_bytes_sse2;
  static constexpr auto reverse = dsp_vec_reverse_kernel_sse2;
  static constexpr auto mul = dsp_vec_mul_kernel_sse2;
  static constexpr auto add = dsp_vec_add_kernel_sse2;
  static constexpr auto cmul_acc = dsp_cvec_mul_acc_kernel_sse3;
  static constexpr auto cmul = dsp_cvec_mul_kernel_ssse3;
  static constexpr auto scale = dsp_vec_scale_kernel_sse3;
  static constexpr auto scale_to = dsp_vec_scale_to_ssse3;
};

// Level 4: the level-3 kernels in a slot of its own, whose copy is its own slot's.
struct level4 : level3 {
  static constexpr auto copy_bytes = dsp_copy_bytes_sse41;
};

}  // namespace
}  // namespace ssse3

DSP_VECTOR_SLOT(ssse3, checked<level3>)
DSP_VECTOR_BINARY_SLOT(ssse3, checked<level3>)  // levels 3 and 4
DSP_VECTOR_SCALE_TO_SLOT(ssse3, checked<level3>)

DSP_VECTOR_SLOT(sse41, checked<level4>)
DSP_VECTOR_SCALE_TO_SLOT(sse41, checked<level4>)
