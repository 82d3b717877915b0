// The real transforms' per-level drivers and split passes.
//
// The in-place entry points (dispatch rows 12 and 15) call their level's driver
// with the caller's buffer as both source and destination. A driver picks the
// means by the order (straight-line real kernel, complex kernel, medium routine,
// bit reversal + radix-4 passes, or the large decomposition), runs the split pass
// that turns the half-length complex FFT into the real one, packs the spectrum and
// applies the spec's scaling. The buffer holds N + 2 floats (half_spectrum:
// Re X0, 0, Re X1, Im X1, ..., Re X(N/2), 0); the inverse ignores floats 1 and N + 1
// and leaves floats N and N + 1 as they were.
//
// Drivers are re-entrant: they write only the destination and the work area (the
// caller's, used from its first 32-byte boundary, or one of their own when the
// caller passes null) and read the spec, which must come from the same level.
#pragma once

#include <cstdint>

#include "dsp.h"

struct dsp_rfft_spec;

#define DSP_RFFT_DRIVERS(suffix)                                                                  \
  dsp_status dsp_rfft_forward_##suffix(const float* src, float* dst, const dsp_rfft_spec* spec,  \
                                       uint8_t* work);                                            \
  dsp_status dsp_rfft_inverse_##suffix(const float* src, float* dst, const dsp_rfft_spec* spec,  \
                                       uint8_t* work);                                            \
  dsp_status dsp_rfft_forward_inplace_##suffix(float* src_dst, const dsp_rfft_spec* spec,        \
                                               uint8_t* work);                                    \
  dsp_status dsp_rfft_inverse_inplace_##suffix(float* src_dst, const dsp_rfft_spec* spec,        \
                                               uint8_t* work);
DSP_RFFT_DRIVERS(generic)
DSP_RFFT_DRIVERS(sse2)
DSP_RFFT_DRIVERS(sse3)
DSP_RFFT_DRIVERS(ssse3)
DSP_RFFT_DRIVERS(sse41)
#undef DSP_RFFT_DRIVERS

// Split post-pass (forward): buf holds Z, the n-point FFT of the interleaved
// samples, with floats 0 and 1 already turned into X0 and X(N/2); the pass writes
// X1 .. X(n-1) over Z1 .. Z(n-1). tw is the spec's split_twiddles_fwd.
void dsp_rfft_split_fwd_generic(float* buf, int32_t n, const float* tw);
void dsp_rfft_split_fwd_sse2(float* buf, int32_t n, const float* tw);  // levels 1 to 4
// Split pre-pass (inverse): reads bins 1 .. n-1 of the half_spectrum src and
// writes floats 2 .. N-1 of dst (2*Z of the interleaved samples); src may be dst.
void dsp_rfft_split_inv_generic(const float* src, float* dst, int32_t n, const float* tw);
void dsp_rfft_split_inv_sse2(const float* src, float* dst, int32_t n, const float* tw);  // levels 1 to 4
