// Level-independent parts of the IIR state: the block layout, the block method's tables,
// the single-precision taps normalisation and the section kinds' cascade. Plain scalar
// float code, which on x86-64 is SSE2 and so belongs to every SIMD level.
#include <cstring>

#include "iir.h"

namespace {

// Places an IIR state and its arrays in one block, fills the taps and block tables, and runs
// cascaded sections in place. Sizing and placement use the same region arithmetic, so they must
// change together. The block tables are derived from normalised taps, so they have to be rebuilt
// after the taps change.
constexpr int64_t round16(int64_t bytes) { return (bytes + 15) & ~int64_t{15}; }
constexpr int64_t kHeader = round16(sizeof(dsp_iir_state));

bool is_section_kind(dsp_iir_kind kind) { return kind != DSP_IIR_ARBITRARY; }

struct Regions {
  int64_t taps, delay, block_taps, block_feedback, scratch;
};

// Byte sizes, each a multiple of 16 so that every region starts aligned. Order 2 gives 5 taps in
// 32 bytes, 3 delay values in 16, and with simd 48 bytes of block taps and 80 of feedback rows.
// The 64-bit order keeps the products from overflowing.
Regions regions(int64_t n, dsp_iir_kind kind, bool simd) {
  Regions r{};
  r.taps = round16((2 * n + 1) * 4);
  r.delay = round16((n + 1) * 4);
  if (simd) {
    r.block_taps = 16 * (n + 1);
    r.block_feedback = 16 * (n + 3);
    r.scratch = int64_t{4} * DSP_IIR_CHUNK * (is_section_kind(kind) ? 2 : 1);
  }
  return r;
}

}  // namespace

int32_t dsp_iir_layout_size(int32_t order, dsp_iir_kind kind, bool simd) {
  if (order < 0) return -1;
  const Regions r = regions(order, kind, simd);
  // 32 bytes of room for placing the state on a 32-byte boundary.
  const int64_t total =
      kHeader + r.taps + r.delay + r.block_taps + r.block_feedback + r.scratch + 32;
  return total > INT32_MAX ? -1 : static_cast<int32_t>(total);
}

// Expects a block of at least dsp_iir_layout_size bytes for the same arguments. Only the header is
// cleared; taps, delay values and tables are left for the caller to fill, and section_count starts
// at 0.
dsp_iir_state* dsp_iir_layout(void* block, int32_t order, dsp_iir_kind kind, bool simd) {
  const auto base = (reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t{31};
  auto* s = reinterpret_cast<dsp_iir_state*>(base);
  auto* p = reinterpret_cast<unsigned char*>(base) + kHeader;
  const Regions r = regions(order, kind, simd);
  std::memset(s, 0, sizeof *s);
  s->tag = kind;
  s->order = order;
  s->taps = reinterpret_cast<float*>(p);
  p += r.taps;
  s->delay_line = reinterpret_cast<float*>(p);
  p += r.delay;
  // One extra slot past the delay values stays zero, so the recursion can read d[k + 1] or d[k +
  // 2] at the last k without a special case.
  s->delay_line[order] = 0.0f;
  if (simd) {
    s->block_taps = reinterpret_cast<float*>(p);
    p += r.block_taps;
    s->block_feedback = reinterpret_cast<float*>(p);
    p += r.block_feedback;
    s->scratch = reinterpret_cast<float*>(p);
    s->scratch2 = is_section_kind(kind) ? s->scratch + DSP_IIR_CHUNK : nullptr;
  }
  return s;
}

dsp_status dsp_iir_normalise_taps_single(const float* taps, dsp_iir_state* s) {
  const int32_t n = s->order;
  const float a0 = taps[n + 1];
  // Tested before anything is written, so a refused call keeps the old taps.
  if (a0 == 0.0f) return DSP_ERR_ZERO_DIVISOR;
  const float r = 1.0f / a0;
  float* t = s->taps;
  for (int32_t k = 0; k <= n; ++k) t[k] = taps[k] * r;
  // a0 is dropped: for order 2, {2, 4, 6, 2, 1, 3} is stored as {1, 2, 3, 0.5, 1.5}.
  for (int32_t k = 1; k <= n; ++k) t[n + k] = taps[n + 1 + k] * r;
  return DSP_OK;
}

void dsp_iir_build_block_tables(dsp_iir_state* s, bool unit_diagonal) {
  const int32_t n = s->order;
  const float* t = s->taps;
  float* bt = s->block_taps;
  for (int32_t k = 0; k <= n; ++k)
    for (int j = 0; j < 4; ++j) bt[4 * k + j] = t[k];
  // c_k = -a(k+1), taken as 0 past the order.
  auto c = [&](int32_t k) { return k < n ? -t[n + 1 + k] : 0.0f; };
  const float c0 = c(0), c1 = c(1), c2 = c(2);
  float* f = s->block_feedback;
  // Row i holds the weights of the output i + 1 samples back on the next four outputs, found by
  // substituting each new output into the later ones. Order 1 with a1 = -0.5 gives 0.5, 0.25,
  // 0.125, 0.0625.
  for (int32_t i = 0; i < n; ++i) {
    float* row = f + 4 * i;
    row[0] = c(i);
    row[1] = c0 * row[0];
    if (i < n - 1) row[1] += c(i + 1);
    row[2] = row[1] * c0 + c1 * row[0];
    if (i < n - 2) row[2] += c(i + 2);
    row[3] = (row[2] * c0 + c1 * row[1]) + c2 * row[0];
    if (i < n - 3) row[3] += c(i + 3);
  }
  const float f00 = f[0], f01 = f[1], f02 = f[2];
  const float one = unit_diagonal ? 1.0f : 0.0f;
  float* ff = f + 4 * n;
  // Weights of the group's first three sums on its four outputs; the fourth sum reaches only the
  // last output. A zero diagonal suits a kernel that adds the whole vector of sums itself.
  const float rows[3][4] = {{one, f00, f01, f02}, {0.0f, one, f00, f01}, {0.0f, 0.0f, one, f00}};
  std::memcpy(ff, rows, sizeof rows);
}

dsp_status dsp_iir_set_section_taps(const float* taps, dsp_iir_state* s, bool refuse_zero_b0) {
  for (int32_t q = 0; q < s->section_count; ++q) {
    const float* in = taps + 6 * q;
    // Sections are checked and stored one by one, so those before a refused section already hold
    // their new taps.
    if (in[3] == 0.0f || (refuse_zero_b0 && in[0] == 0.0f)) return DSP_ERR_ZERO_DIVISOR;
    const float r = 1.0f / in[3];
    float* out = s->taps + 5 * q;
    out[0] = in[0] * r, out[1] = in[1] * r, out[2] = in[2] * r;
    out[3] = in[4] * r, out[4] = in[5] * r;
  }
  return DSP_OK;
}

void dsp_iir_run_sections(float* buf, int32_t len, dsp_iir_state* s) {
  for (int32_t q = 0; q < s->section_count; ++q) {
    const float* c = s->taps + 5 * q;
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    if (s->tag == DSP_IIR_BIQUAD_TDF2) {
      float* d = s->delay_line + 2 * q;
      for (int32_t i = 0; i < len; ++i) {
        float x;
        std::memcpy(&x, buf + i, 4);  // any byte offset
        const float y = b0 * x + d[0];
        // d[0] takes the old d[1], so it must be updated first.
        d[0] = (b1 * x + d[1]) - a1 * y;
        d[1] = b2 * x - a2 * y;
        std::memcpy(buf + i, &y, 4);
      }
    } else {
      // x[n-2], x[n-1], y[n-2], y[n-1]
      float* m = s->delay_line + 4 * q;
      for (int32_t i = 0; i < len; ++i) {
        float x;
        std::memcpy(&x, buf + i, 4);
        const float y = b0 * x + b1 * m[1] + b2 * m[0] - a1 * m[3] - a2 * m[2];
        m[0] = m[1], m[1] = x, m[2] = m[3], m[3] = y;
        std::memcpy(buf + i, &y, 4);
      }
    }
  }
}
