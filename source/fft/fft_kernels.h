// Straight-line kernels of the smallest transforms, reached through
// dsp_fft_kernel_tables.
//
// Real kernels take 2^o real samples to their folded_spectrum (X0, X(N/2), Re X1,
// Im X1, ...) or back; complex kernels transform 2^o interleaved complex values in
// natural order. None divides by the size; a scaled kernel also multiplies by its
// factor. src and dst are the same buffer or do not overlap, with any float
// alignment; a kernel keeps no state, calls nothing and cannot fail.
#pragma once

#include <cstdint>

#include "dsp.h"

using dsp_fft_kernel_fn = void(const float* src, float* dst);
using dsp_fft_scaled_kernel_fn = void(const float* src, float* dst, float factor);

// One direction at one level; entry o of a group is the kernel for 2^o points.
struct dsp_fft_kernel_table {
  dsp_fft_kernel_fn* real[6];
  dsp_fft_scaled_kernel_fn* real_scaled[6];
  dsp_fft_kernel_fn* complex[6];
  dsp_fft_scaled_kernel_fn* complex_scaled[6];
};

// Inverse at levels 4, 3, 2, 1, 0, then forward in the same level order.
extern const dsp_fft_kernel_table dsp_fft_kernel_tables[10];

inline const dsp_fft_kernel_table& dsp_fft_kernels(bool forward, int level) {
  return dsp_fft_kernel_tables[(forward ? 5 : 0) + (DSP_LEVEL_SSE41 - level)];
}
