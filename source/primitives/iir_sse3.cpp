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

DSP_IIR_SLOT(sse3, sse3, kLevel2)
