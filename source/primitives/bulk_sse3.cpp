// Level placeholder: forwards to the level-0 kernels until the SIMD kernels land.
#include "bulk_kernels.h"

void* dsp_copy_bytes_sse3(const void* src, void* dst, int32_t bytes) { return dsp_copy_bytes_generic(src, dst, bytes); }
dsp_status dsp_vec_zero_sse3(float* dst, int32_t len) { return dsp_vec_zero_generic(dst, len); }
