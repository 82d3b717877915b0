// The ten kernel tables: inverse at levels 4 to 0, then forward.
#include "fft_kernels_list.h"

// Lists the fixed-size FFT kernels by direction and processor level, purely by position. The
// inverse table of level L is entry 4 - L and the forward one entry 9 - L, so SSE2 (level 1) has
// entries 3 and 8. Inside a table the rows are real, real scaled, complex and complex scaled, and
// the column is log2 of the size: column 3 is 8 points. Sizes 1 and 2 use the same function in
// both directions. A level may borrow from a lower one: the SSE4.1 tables hold the SSSE3 real
// 4-point kernels. Moving a row or column would silently select another kernel.
const dsp_fft_kernel_table dsp_fft_kernel_tables[10] = {
    // inverse, sse41
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_inv_4_ssse3, dsp_rfft_kernel_inv_8_sse41, dsp_rfft_kernel_inv_16_sse41, dsp_rfft_kernel_inv_32_sse41},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_inv_4_scaled_ssse3, dsp_rfft_kernel_inv_8_scaled_sse41, dsp_rfft_kernel_inv_16_scaled_sse41, dsp_rfft_kernel_inv_32_scaled_sse41},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_inv_4_sse41, dsp_cfft_kernel_inv_8_sse41, dsp_cfft_kernel_inv_16_sse41, dsp_cfft_kernel_inv_32_sse41},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_inv_4_scaled_sse41, dsp_cfft_kernel_inv_8_scaled_sse41, dsp_cfft_kernel_inv_16_scaled_sse41, dsp_cfft_kernel_inv_32_scaled_sse41}},
    // inverse, ssse3
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_inv_4_ssse3, dsp_rfft_kernel_inv_8_ssse3, dsp_rfft_kernel_inv_16_ssse3, dsp_rfft_kernel_inv_32_ssse3},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_inv_4_scaled_ssse3, dsp_rfft_kernel_inv_8_scaled_ssse3, dsp_rfft_kernel_inv_16_scaled_ssse3, dsp_rfft_kernel_inv_32_scaled_ssse3},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_inv_4_ssse3, dsp_cfft_kernel_inv_8_ssse3, dsp_cfft_kernel_inv_16_ssse3, dsp_cfft_kernel_inv_32_ssse3},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_inv_4_scaled_ssse3, dsp_cfft_kernel_inv_8_scaled_ssse3, dsp_cfft_kernel_inv_16_scaled_ssse3, dsp_cfft_kernel_inv_32_scaled_ssse3}},
    // inverse, sse3
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_inv_4_sse3, dsp_rfft_kernel_inv_8_sse3, dsp_rfft_kernel_inv_16_sse3, dsp_rfft_kernel_inv_32_sse3},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_inv_4_scaled_sse3, dsp_rfft_kernel_inv_8_scaled_sse3, dsp_rfft_kernel_inv_16_scaled_sse3, dsp_rfft_kernel_inv_32_scaled_sse3},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_inv_4_sse3, dsp_cfft_kernel_inv_8_sse3, dsp_cfft_kernel_inv_16_sse3, dsp_cfft_kernel_inv_32_sse3},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_inv_4_scaled_sse3, dsp_cfft_kernel_inv_8_scaled_sse3, dsp_cfft_kernel_inv_16_scaled_sse3, dsp_cfft_kernel_inv_32_scaled_sse3}},
    // inverse, sse2
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_inv_4_sse2, dsp_rfft_kernel_inv_8_sse2, dsp_rfft_kernel_inv_16_sse2, dsp_rfft_kernel_inv_32_sse2},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_inv_4_scaled_sse2, dsp_rfft_kernel_inv_8_scaled_sse2, dsp_rfft_kernel_inv_16_scaled_sse2, dsp_rfft_kernel_inv_32_scaled_sse2},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_inv_4_sse2, dsp_cfft_kernel_inv_8_sse2, dsp_cfft_kernel_inv_16_sse2, dsp_cfft_kernel_inv_32_sse2},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_inv_4_scaled_sse2, dsp_cfft_kernel_inv_8_scaled_sse2, dsp_cfft_kernel_inv_16_scaled_sse2, dsp_cfft_kernel_inv_32_scaled_sse2}},
    // inverse, generic
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_generic, dsp_rfft_kernel_inv_4_generic, dsp_rfft_kernel_inv_8_generic, dsp_rfft_kernel_inv_16_generic, dsp_rfft_kernel_inv_32_generic},
     {dsp_rfft_kernel_1_scaled_generic, dsp_rfft_kernel_2_scaled_generic, dsp_rfft_kernel_inv_4_scaled_generic, dsp_rfft_kernel_inv_8_scaled_generic, dsp_rfft_kernel_inv_16_scaled_generic, dsp_rfft_kernel_inv_32_scaled_generic},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_generic, dsp_cfft_kernel_inv_4_generic, dsp_cfft_kernel_inv_8_generic, dsp_cfft_kernel_inv_16_generic, dsp_cfft_kernel_inv_32_generic},
     {dsp_cfft_kernel_1_scaled_generic, dsp_cfft_kernel_2_scaled_generic, dsp_cfft_kernel_inv_4_scaled_generic, dsp_cfft_kernel_inv_8_scaled_generic, dsp_cfft_kernel_inv_16_scaled_generic, dsp_cfft_kernel_inv_32_scaled_generic}},
    // forward, sse41
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_fwd_4_ssse3, dsp_rfft_kernel_fwd_8_sse41, dsp_rfft_kernel_fwd_16_sse41, dsp_rfft_kernel_fwd_32_sse41},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_fwd_4_scaled_ssse3, dsp_rfft_kernel_fwd_8_scaled_sse41, dsp_rfft_kernel_fwd_16_scaled_sse41, dsp_rfft_kernel_fwd_32_scaled_sse41},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_fwd_4_sse41, dsp_cfft_kernel_fwd_8_sse41, dsp_cfft_kernel_fwd_16_sse41, dsp_cfft_kernel_fwd_32_sse41},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_fwd_4_scaled_sse41, dsp_cfft_kernel_fwd_8_scaled_sse41, dsp_cfft_kernel_fwd_16_scaled_sse41, dsp_cfft_kernel_fwd_32_scaled_sse41}},
    // forward, ssse3
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_fwd_4_ssse3, dsp_rfft_kernel_fwd_8_ssse3, dsp_rfft_kernel_fwd_16_ssse3, dsp_rfft_kernel_fwd_32_ssse3},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_fwd_4_scaled_ssse3, dsp_rfft_kernel_fwd_8_scaled_ssse3, dsp_rfft_kernel_fwd_16_scaled_ssse3, dsp_rfft_kernel_fwd_32_scaled_ssse3},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_fwd_4_ssse3, dsp_cfft_kernel_fwd_8_ssse3, dsp_cfft_kernel_fwd_16_ssse3, dsp_cfft_kernel_fwd_32_ssse3},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_fwd_4_scaled_ssse3, dsp_cfft_kernel_fwd_8_scaled_ssse3, dsp_cfft_kernel_fwd_16_scaled_ssse3, dsp_cfft_kernel_fwd_32_scaled_ssse3}},
    // forward, sse3
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_fwd_4_sse3, dsp_rfft_kernel_fwd_8_sse3, dsp_rfft_kernel_fwd_16_sse3, dsp_rfft_kernel_fwd_32_sse3},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_fwd_4_scaled_sse3, dsp_rfft_kernel_fwd_8_scaled_sse3, dsp_rfft_kernel_fwd_16_scaled_sse3, dsp_rfft_kernel_fwd_32_scaled_sse3},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_fwd_4_sse3, dsp_cfft_kernel_fwd_8_sse3, dsp_cfft_kernel_fwd_16_sse3, dsp_cfft_kernel_fwd_32_sse3},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_fwd_4_scaled_sse3, dsp_cfft_kernel_fwd_8_scaled_sse3, dsp_cfft_kernel_fwd_16_scaled_sse3, dsp_cfft_kernel_fwd_32_scaled_sse3}},
    // forward, sse2
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_sse2, dsp_rfft_kernel_fwd_4_sse2, dsp_rfft_kernel_fwd_8_sse2, dsp_rfft_kernel_fwd_16_sse2, dsp_rfft_kernel_fwd_32_sse2},
     {dsp_rfft_kernel_1_scaled_sse2, dsp_rfft_kernel_2_scaled_sse2, dsp_rfft_kernel_fwd_4_scaled_sse2, dsp_rfft_kernel_fwd_8_scaled_sse2, dsp_rfft_kernel_fwd_16_scaled_sse2, dsp_rfft_kernel_fwd_32_scaled_sse2},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_sse2, dsp_cfft_kernel_fwd_4_sse2, dsp_cfft_kernel_fwd_8_sse2, dsp_cfft_kernel_fwd_16_sse2, dsp_cfft_kernel_fwd_32_sse2},
     {dsp_cfft_kernel_1_scaled_sse2, dsp_cfft_kernel_2_scaled_sse2, dsp_cfft_kernel_fwd_4_scaled_sse2, dsp_cfft_kernel_fwd_8_scaled_sse2, dsp_cfft_kernel_fwd_16_scaled_sse2, dsp_cfft_kernel_fwd_32_scaled_sse2}},
    // forward, generic
    {{dsp_rfft_kernel_1_generic, dsp_rfft_kernel_2_generic, dsp_rfft_kernel_fwd_4_generic, dsp_rfft_kernel_fwd_8_generic, dsp_rfft_kernel_fwd_16_generic, dsp_rfft_kernel_fwd_32_generic},
     {dsp_rfft_kernel_1_scaled_generic, dsp_rfft_kernel_2_scaled_generic, dsp_rfft_kernel_fwd_4_scaled_generic, dsp_rfft_kernel_fwd_8_scaled_generic, dsp_rfft_kernel_fwd_16_scaled_generic, dsp_rfft_kernel_fwd_32_scaled_generic},
     {dsp_cfft_kernel_1_generic, dsp_cfft_kernel_2_generic, dsp_cfft_kernel_fwd_4_generic, dsp_cfft_kernel_fwd_8_generic, dsp_cfft_kernel_fwd_16_generic, dsp_cfft_kernel_fwd_32_generic},
     {dsp_cfft_kernel_1_scaled_generic, dsp_cfft_kernel_2_scaled_generic, dsp_cfft_kernel_fwd_4_scaled_generic, dsp_cfft_kernel_fwd_8_scaled_generic, dsp_cfft_kernel_fwd_16_scaled_generic, dsp_cfft_kernel_fwd_32_scaled_generic}},
};
