// Level placeholder: forwards to the level-0 kernels until the SIMD kernels land.
#include "bulk_kernels.h"

void* dsp_copy_bytes_sse2(const void* src, void* dst, int32_t bytes) { return dsp_copy_bytes_generic(src, dst, bytes); }
void* dsp_vec_fill_kernel_sse2(uint32_t value, void* dst, int32_t count) { return dsp_vec_fill_kernel_generic(value, dst, count); }
void* dsp_zero_bytes_sse2(void* dst, int32_t bytes) { return dsp_zero_bytes_generic(dst, bytes); }
dsp_status dsp_vec_zero_sse2(float* dst, int32_t len) { return dsp_vec_zero_generic(dst, len); }
