// Level 2 (SSE3) IIR filter objects: a chunk loop of its own around the step and the
// kernels it shares with level 1.
#include <pmmintrin.h>

#include <cstring>

#include "bulk_kernels.h"
#include "iir.h"
#include "memory.h"
#include "vector.h"

namespace sse3 {
namespace {

#include "iir_block_body.h"

const Level kLevel2 = {dsp_vec_copy_sse3,
                       dsp_vec_zero_sse3,
                       dsp_vec_scale_to_checked_sse3,
                       dsp_iir_step_samples_sse2,
                       dsp_iir_block_feedforward_sse2,
                       dsp_iir_block_feedback_sse2,
                       true};

}  // namespace
}  // namespace sse3

using sse3::kLevel2;

dsp_status dsp_iir_filter_inplace_sse3(float* buf, int32_t len, dsp_iir_state* s) {
  return sse3::filter(kLevel2, buf, len, s);
}
dsp_status dsp_iir_set_delay_line_sse3(dsp_iir_state* s, const float* values) {
  return sse3::set_delay_line(kLevel2, s, values);
}
dsp_status dsp_iir_set_taps_sse3(const float* taps, dsp_iir_state* s) {
  return sse3::set_taps(kLevel2, taps, s);
}
dsp_status dsp_iir_create_sse3(dsp_iir_state** out, const float* taps, int32_t order,
                               const float* delay) {
  return sse3::create(kLevel2, out, taps, order, delay);
}
