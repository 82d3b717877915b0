// Straight-line kernels at level 3 (SSSE3); the 4-point real kernels also serve level 4.
#define TESSARY_LEVEL_NS kernels_ssse3
// Every scalar operation now rounds to float, so the real kernels can differ from level 0 in the
// last bits. The vector kernels do not use this type, but they do read the cosine table that comes
// with it.
#define TESSARY_KERNEL_REAL float
#include "kernels_impl.h"
#include "kernels_simd_impl.h"
#include "fft_kernels_list.h"

// The real kernels are the scalar templates, odd part included, so they have no alignment test and
// no vector path.
[[gnu::flatten]] void dsp_rfft_kernel_fwd_4_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<4, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_4_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<4, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_8_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<8, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_8_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<8, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_16_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<16, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_16_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<16, false, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_32_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<32, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_fwd_32_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<32, false, 1>(s, d, f); }
// The input is two vectors, (z0, z1) and (z2, z3). Four points need only additions, swaps and sign
// flips, no multiplication, and always use unaligned loads.
[[gnu::flatten]] void dsp_cfft_kernel_fwd_4_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<4, false, 0>(s, d, 1.0f); }
// Mode 2 multiplies the finished outputs, while the level-0 kernel of this size scales its first
// stage; equal in exact arithmetic, the two may round differently. complex_kernel_simd tests only
// that the mode is not zero.
[[gnu::flatten]] void dsp_cfft_kernel_fwd_4_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<4, false, 2>(s, d, f); }
// One radix-4 stage leaves each quarter as a single vector, finished by the 2-point case. The
// twiddle pairs are (W^0, W^1), (W^0, W^2) and (W^0, W^3) of W_8.
[[gnu::flatten]] void dsp_cfft_kernel_fwd_8_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<8, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_8_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<8, false, 2>(s, d, f); }
// The addresses are ORed, so one misaligned buffer sends both down the unaligned path: 0x1000 and
// 0x1008 leave 8 in the low four bits.
[[gnu::flatten]] void dsp_cfft_kernel_fwd_16_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<16, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_16_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<16, false, 2>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_32_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<32, false, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_fwd_32_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<32, false, 2>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_4_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<4, true, 0>(s, d, 1.0f); }
// With f = 0.25, (10, -2, -2, 2) gives u = (2, 3) and scaled doublings (-1, -1), hence (1, 2, 3,
// 4). Both halves must carry f before they are combined.
[[gnu::flatten]] void dsp_rfft_kernel_inv_4_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<4, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_8_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<8, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_8_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<8, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_16_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<16, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_16_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<16, true, 1>(s, d, f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_32_ssse3(const float* s, float* d) { kernels_ssse3::real_kernel<32, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_rfft_kernel_inv_32_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::real_kernel<32, true, 1>(s, d, f); }
// Only the sign mask differs from the forward kernel: it turns D into +iD instead of -iD.
[[gnu::flatten]] void dsp_cfft_kernel_inv_4_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<4, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_4_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<4, true, 2>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_8_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<8, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_8_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<8, true, 2>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_16_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<16, true, 0>(s, d, 1.0f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_16_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<16, true, 2>(s, d, f); }
[[gnu::flatten]] void dsp_cfft_kernel_inv_32_ssse3(const float* s, float* d) { kernels_ssse3::complex_kernel_simd<32, true, 0>(s, d, 1.0f); }
// The factor is spread over a vector and applied just before the stores, in the aligned and the
// unaligned path alike; 1/32 undoes the unscaled forward kernel up to rounding.
[[gnu::flatten]] void dsp_cfft_kernel_inv_32_scaled_ssse3(const float* s, float* d, float f) { kernels_ssse3::complex_kernel_simd<32, true, 2>(s, d, f); }
