// Level 1 (SSE2) IIR filter objects, and the block method's step and kernels that levels
// 1 and 2 share: shifted inputs from unaligned loads, feed-forward rows with 1 on the
// diagonal and only the group's last sum added as it is.
#include <emmintrin.h>

#include <cstring>

#include "bulk_kernels.h"
#include "iir.h"
#include "memory.h"
#include "vector.h"

namespace sse2 {
namespace {

#include "iir_block_body.h"

}  // namespace
}  // namespace sse2

void dsp_iir_step_samples_sse2(float x, float* out, dsp_iir_state* s) {
  sse2::step_samples(x, out, s);
}

void dsp_iir_block_feedforward_sse2(const float* src, float* dst, int32_t count,
                                    const float* block_taps, int32_t order) {
  // Orders 1 to 3 take any source with unaligned loads; from order 4 on, a source off the
  // 4-byte grid is summed one output at a time.
  if ((reinterpret_cast<uintptr_t>(src) & 3) && order >= 4)
    sse2::feedforward_scalar(src, dst, count, block_taps, order, 0);
  else
    sse2::feedforward_unaligned(src, dst, count, block_taps, order, 0);
}

void dsp_iir_block_feedback_sse2(const float* sums, float* y, int32_t count,
                                 const float* block_feedback, int32_t order) {
  sse2::feedback<true>(sums, y, count, block_feedback, order);
}

namespace sse2 {
namespace {
const Level kLevel1 = {dsp_vec_copy_sse2,
                       dsp_vec_zero_sse2,
                       dsp_vec_scale_to_checked_sse2,
                       dsp_iir_step_samples_sse2,
                       dsp_iir_block_feedforward_sse2,
                       dsp_iir_block_feedback_sse2,
                       true};
}  // namespace
}  // namespace sse2

DSP_IIR_SLOT(sse2, sse2, kLevel1)

dsp_status dsp_iir_destroy_sse2(dsp_iir_state* s) {
  if (!s) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  // The state sits at the start of its block: the allocator's blocks are 32-byte aligned.
  if (s->owned) dsp_free_generic(s);
  return DSP_OK;
}
