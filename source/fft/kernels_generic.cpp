// Straight-line kernels at level 0, on the x87 unit at the precision that the level-0
// driver sets (x87_precision.h).
#define TESSARY_LEVEL_NS kernels_generic
// kernels_impl.h reads this as its arithmetic type, so it must be defined before that include.
// Inputs widen on load and outputs round to float only at the final store; the cosine constants
// are floats, merely widened.
#define TESSARY_KERNEL_REAL long double
#include "kernels_impl.h"
#include "fft_kernels_list.h"

// flatten asks the compiler to inline the whole template recursion into the wrapper. One unscaled
// point is a 4-byte memcpy, so the 1.0f goes unused and a NaN keeps its payload.
[[gnu::flatten]] void dsp_rfft_kernel_1_generic(const float* s, float* d) { kernels_generic::real_kernel<1, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_1_generic(const float* s, float* d) { kernels_generic::complex_kernel<1, false, 0>(s, d, 1.0f); }
// Sizes 1 and 2 need no direction: sum and difference undo themselves up to a factor of two. (3,
// 5) gives (8, -2), which gives (6, 10).
[[gnu::flatten]] void dsp_rfft_kernel_2_generic(const float* s, float* d) { kernels_generic::real_kernel<2, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_1_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<1, false, 2>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_2_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<2, false, 2>(s, d, f); }
// The twiddle of two points is -1, its own conjugate, so one kernel fits both directions: (1+2i,
// 3+4i) gives (4+6i, -2-2i).
[[gnu::flatten]] void dsp_cfft_kernel_2_generic(const float* s, float* d) { kernels_generic::complex_kernel<2, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_1_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<1, false, 2>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_2_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<2, false, 2>(s, d, f); }
// Samples (1, 2, 3, 4) give sums (4, 6) and differences (-2, -2), hence (10, -2, -2, 2): X0, X2,
// then X1 = -2+2i.
[[gnu::flatten]] void dsp_rfft_kernel_fwd_4_generic(const float* s, float* d) { kernels_generic::real_kernel<4, false, 0>(s, d, 1.0f); }
// Mode 1 multiplies the first sums and differences by f; the recursion below runs with scaling
// off, so the factor is not applied twice.
[[gnu::flatten]] void dsp_rfft_kernel_fwd_4_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<4, false, 1>(s, d, f); }
// The odd part yields bins 1 and 5. Bin 5 lies past N/2, so its conjugate is stored as bin 3, in
// d[6] and d[7].
[[gnu::flatten]] void dsp_rfft_kernel_fwd_8_generic(const float* s, float* d) { kernels_generic::real_kernel<8, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_8_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<8, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_16_generic(const float* s, float* d) { kernels_generic::real_kernel<16, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_16_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<16, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_32_generic(const float* s, float* d) { kernels_generic::real_kernel<32, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_32_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<32, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_4_generic(const float* s, float* d) { kernels_generic::complex_kernel<4, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_4_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<4, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_8_generic(const float* s, float* d) { kernels_generic::complex_kernel<8, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_8_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<8, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_16_generic(const float* s, float* d) { kernels_generic::complex_kernel<16, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_16_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<16, false, 1>(s, d, f); }
// 32 = 4 * 4 * 2, so two radix-4 stages end in a radix-2 one. All inputs are copied to locals
// before the first store, which is why s may equal d.
[[gnu::flatten]] void dsp_cfft_kernel_fwd_32_generic(const float* s, float* d) { kernels_generic::complex_kernel<32, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_32_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<32, false, 1>(s, d, f); }
// The forward example (10, -2, -2, 2) comes back as (4, 8, 12, 16), four times the samples.
[[gnu::flatten]] void dsp_rfft_kernel_inv_4_generic(const float* s, float* d) { kernels_generic::real_kernel<4, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_4_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<4, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_8_generic(const float* s, float* d) { kernels_generic::real_kernel<8, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_8_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<8, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_16_generic(const float* s, float* d) { kernels_generic::real_kernel<16, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_16_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<16, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_32_generic(const float* s, float* d) { kernels_generic::real_kernel<32, true, 0>(s, d, 1.0f); }
// Each halving of the even chain has its own odd part, so f is applied in every one of those
// complex transforms, in the 4-point doublings and in the last 2-point step. Leaving one out would
// scale some bins and not others.
[[gnu::flatten]] void dsp_rfft_kernel_inv_32_scaled_generic(const float* s, float* d, float f) { kernels_generic::real_kernel<32, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_4_generic(const float* s, float* d) { kernels_generic::complex_kernel<4, true, 0>(s, d, 1.0f); }
// The same flow as forward with conjugated twiddles; f = 0.25 here undoes the unscaled forward
// kernel up to rounding.
[[gnu::flatten]] void dsp_cfft_kernel_inv_4_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<4, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_8_generic(const float* s, float* d) { kernels_generic::complex_kernel<8, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_8_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<8, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_16_generic(const float* s, float* d) { kernels_generic::complex_kernel<16, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_16_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<16, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_32_generic(const float* s, float* d) { kernels_generic::complex_kernel<32, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_32_scaled_generic(const float* s, float* d, float f) { kernels_generic::complex_kernel<32, true, 1>(s, d, f); }
