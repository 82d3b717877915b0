// Level 0 IIR filter objects: taps normalised and the recursion run on the x87 unit in
// double precision; only what is stored (outputs, taps, delay values) is rounded.
#include <cstring>

#include "bulk_kernels.h"
#include "iir.h"
#include "memory.h"
#include "vector.h"
#include "x87_precision.h"

namespace {

using ext = long double;  // an x87 register, at the precision x87_double_precision sets

// The buffer may start at any byte offset: samples go through memcpy, which any alignment
// allows.
inline float ld(const float* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void st(float* p, ext v) {
  const float f = static_cast<float>(v);
  std::memcpy(p, &f, 4);
}

dsp_status set_taps_arbitrary(const float* taps, dsp_iir_state* s) {
  const int32_t n = s->order;
  const ext a0 = taps[n + 1];
  if (a0 == 0.0L) return DSP_ERR_ZERO_DIVISOR;  // -0 too; NaN and infinity go through
  const ext r = 1.0L / a0;
  float* t = s->taps;
  for (int32_t k = 0; k <= n; ++k) t[k] = static_cast<float>(taps[k] * r);
  for (int32_t k = 1; k <= n; ++k) t[n + k] = static_cast<float>(taps[n + 1 + k] * r);
  return DSP_OK;
}

void load_delay_line(dsp_iir_state* s, const float* values) {
  if (values)
    dsp_vec_copy_generic(values, s->delay_line, s->order);
  else
    dsp_vec_zero_generic(s->delay_line, s->order);
}

// Transposed direct form II; b_k = t[k], a_k = t[n + k]. Each input is read before the
// output that replaces it is written.
void run_arbitrary(float* buf, int32_t len, dsp_iir_state* s) {
  const int32_t n = s->order;
  const float* t = s->taps;
  float* d = s->delay_line;
  if (n <= 0) {
    const ext b0 = t[0];
    for (int32_t i = 0; i < len; ++i) st(buf + i, b0 * ld(buf + i));
    return;
  }
  const float* a = t + n;  // a[k] = a_k for k >= 1
  if (n == 1) {
    const ext b0 = t[0], b1 = t[1], a1 = a[1];
    for (int32_t i = 0; i < len; ++i) {
      const ext x = ld(buf + i);
      const ext y = b0 * x + d[0];
      d[0] = static_cast<float>(b1 * x - a1 * y);
      st(buf + i, y);
    }
    return;
  }
  int32_t i = 0;
  // Pairs: y0 enters y1 and the delay values unrounded.
  for (; i + 2 <= len; i += 2) {
    const ext x0 = ld(buf + i), x1 = ld(buf + i + 1);
    const ext y0 = t[0] * x0 + d[0];
    const ext y1 = (t[1] * x0 + (t[0] * x1 + d[1])) - a[1] * y0;
    for (int32_t k = 0; k <= n - 2; ++k)
      d[k] = static_cast<float>(
          (((t[k + 1] * x1 - a[k + 1] * y1) + t[k + 2] * x0) - a[k + 2] * y0) + d[k + 2]);
    d[n - 1] = static_cast<float>(t[n] * x1 - a[n] * y1);
    st(buf + i, y0);
    st(buf + i + 1, y1);
  }
  if (i < len) {
    const ext x = ld(buf + i);
    const ext y = t[0] * x + d[0];
    for (int32_t k = 0; k < n; ++k)
      d[k] = static_cast<float>((t[k + 1] * x - a[k + 1] * y) + d[k + 1]);
    st(buf + i, y);
  }
}

}  // namespace

dsp_status dsp_iir_create_generic(dsp_iir_state** out, const float* taps, int32_t order,
                                  const float* delay) {
  if (!out || !taps) return DSP_ERR_NULL;
  if (order <= 0) return DSP_ERR_FILTER_ORDER;
  const int32_t size = dsp_iir_layout_size(order, DSP_IIR_ARBITRARY, false);
  void* block = size > 0 ? dsp_alloc_bytes(size) : nullptr;
  if (!block) return DSP_ERR_NO_MEMORY;
  dsp_iir_state* s = dsp_iir_layout(block, order, DSP_IIR_ARBITRARY, false);
  *out = s;
  load_delay_line(s, delay);
  x87_double_precision precision;
  const dsp_status st = set_taps_arbitrary(taps, s);
  s->owned = 1;
  if (st != DSP_OK) {
    dsp_free_generic(block);
    *out = nullptr;  // never leave the caller a pointer into the released block
  }
  return st;
}

dsp_status dsp_iir_set_taps_generic(const float* taps, dsp_iir_state* s) {
  if (!s || !taps) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  x87_double_precision precision;
  if (s->tag == DSP_IIR_ARBITRARY) return set_taps_arbitrary(taps, s);
  // The direct-form-I setter of this level tests a0 only.
  return dsp_iir_set_section_taps(taps, s, s->tag == DSP_IIR_BIQUAD_TDF2);
}

dsp_status dsp_iir_set_delay_line_generic(dsp_iir_state* s, const float* values) {
  if (!s) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  if (s->order > 0) load_delay_line(s, values);
  return DSP_OK;
}

dsp_status dsp_iir_filter_inplace_generic(float* buf, int32_t len, dsp_iir_state* s) {
  if (!s || !buf) return DSP_ERR_NULL;
  if (len < 1) return DSP_ERR_LENGTH;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  x87_double_precision precision;
  if (s->tag == DSP_IIR_ARBITRARY)
    run_arbitrary(buf, len, s);
  else
    dsp_iir_run_sections(buf, len, s);
  return DSP_OK;
}

dsp_status dsp_iir_destroy_generic(dsp_iir_state* s) {
  if (!s) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  // The state sits at the start of its block: the allocator's blocks are 32-byte aligned.
  if (s->owned) dsp_free_generic(s);
  return DSP_OK;
}
