// The IIR block method's level-independent pieces: the per-sample step, the four-step
// recursion kernel, the feed-forward pass on unaligned loads, the chunk loop and the
// state's entry points. Included inside each SIMD level's own anonymous namespace after
// <emmintrin.h> (or a later level's header), so each level compiles its own copy with its
// own flags and no inline helper can be merged across levels by the linker.
//
// Samples go through memcpy wherever they are read or written one at a time: the caller's
// buffer may start at any byte offset, and memcpy is the access that any alignment allows.
//
// No #pragma once and no includes: this file is a fragment, not a header.

inline float ld(const float* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void st(float* p, float v) { std::memcpy(p, &v, 4); }

template <int Lane>
inline __m128 bcast(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// One sample through the recursion in single precision; reads d(k+1) before it writes d_k,
// element N read as the 0 it always holds.
inline void step_samples(float x, float* out, dsp_iir_state* s) {
  const int32_t n = s->order;
  const float* t = s->taps;
  float* d = s->delay_line;
  if (n <= 0) {
    st(out, t[0] * x);
    return;
  }
  const float* a = t + n;
  const float y = t[0] * x + d[0];
  for (int32_t k = 0; k < n; ++k) d[k] = (t[k + 1] * x - a[k + 1] * y) + d[k + 1];
  st(out, y);
}

// dst[j] = b_N src[j] + b_(N-1) src[j+1] + ... + b_0 src[j+N], oldest input first. Reads
// src[0 .. count+N-1] only; dst is the 16-byte aligned scratch.
template <int N>
void feedforward_fixed_unaligned(const float* src, float* dst, int32_t count, const float* bt,
                                 int32_t j) {
  __m128 b[N + 1];
  for (int k = 0; k <= N; ++k) b[k] = _mm_load_ps(bt + 4 * k);
  auto group = [&](int32_t g) {
    __m128 acc = _mm_mul_ps(b[N], _mm_loadu_ps(src + g));
    for (int m = 1; m <= N; ++m)
      acc = _mm_add_ps(acc, _mm_mul_ps(b[N - m], _mm_loadu_ps(src + g + m)));
    _mm_storeu_ps(dst + g, acc);
  };
  // 16 outputs per pass for orders 0 and 1, 8 for orders 2 and 3, then groups of four.
  constexpr int32_t kPass = N <= 1 ? 16 : 8;
  for (; j + kPass <= count; j += kPass)
    for (int32_t g = 0; g < kPass; g += 4) group(j + g);
  for (; j + 4 <= count; j += 4) group(j);
  for (; j < count; ++j) {
    float s = bt[4 * N] * ld(src + j);
    for (int m = 1; m <= N; ++m) s += bt[4 * (N - m)] * ld(src + j + m);
    dst[j] = s;
  }
}

// Orders of 4 and more: an accumulator from 0 per group of four, oldest tap first.
inline void feedforward_general_unaligned(const float* src, float* dst, int32_t count,
                                          const float* bt, int32_t n, int32_t j) {
  for (; j + 4 <= count; j += 4) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t m = 0; m <= n; ++m)
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(bt + 4 * (n - m)), _mm_loadu_ps(src + j + m)));
    _mm_storeu_ps(dst + j, acc);
  }
  for (; j < count; ++j) {
    float s = 0.0f;
    for (int32_t m = 0; m <= n; ++m) s += bt[4 * (n - m)] * ld(src + j + m);
    dst[j] = s;
  }
}

// One output at a time, for a source that is not on a 4-byte boundary.
inline void feedforward_scalar(const float* src, float* dst, int32_t count, const float* bt,
                               int32_t n, int32_t j) {
  for (; j < count; ++j) {
    float s = 0.0f;
    for (int32_t m = 0; m <= n; ++m) s += bt[4 * (n - m)] * ld(src + j + m);
    dst[j] = s;
  }
}

inline void feedforward_unaligned(const float* src, float* dst, int32_t count, const float* bt,
                                  int32_t n, int32_t j) {
  switch (n) {
    case 0: return feedforward_fixed_unaligned<0>(src, dst, count, bt, j);
    case 1: return feedforward_fixed_unaligned<1>(src, dst, count, bt, j);
    case 2: return feedforward_fixed_unaligned<2>(src, dst, count, bt, j);
    case 3: return feedforward_fixed_unaligned<3>(src, dst, count, bt, j);
    default: return feedforward_general_unaligned(src, dst, count, bt, n, j);
  }
}

// y[N+j] = sums[j] + sum_k c_k y[N+j-1-k]; y[0..N-1] hold the chunk's first outputs. Row i
// of the table (i < N) weighs y[p-1-i] in the four outputs of the group at p; rows N..N+2
// weigh f[p], f[p+1], f[p+2]. Unit: those rows carry 1 on the diagonal and only f[p+3] is
// added as it is; otherwise the whole vector of sums is added.
template <bool Unit, int N>
void feedback_fixed(const float* f, float* y, int32_t count, const float* F) {
  float* yy = y + N;
  __m128 row[N];
  for (int i = 0; i < N; ++i) row[i] = _mm_load_ps(F + 4 * i);
  const __m128 r0 = _mm_load_ps(F + 4 * N), r1 = _mm_load_ps(F + 4 * N + 4),
               r2 = _mm_load_ps(F + 4 * N + 8);
  const __m128 lane3 = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  // Lane 3 - i holds y[p-1-i], so the group just stored is the next group's history.
  __m128 prev = _mm_set_ps(ld(yy - 1), N >= 2 ? ld(yy - 2) : 0.0f, N >= 3 ? ld(yy - 3) : 0.0f,
                           N >= 4 ? ld(yy - 4) : 0.0f);
  int32_t p = 0;
  for (; p + 4 <= count; p += 4) {
    const __m128 fv = _mm_load_ps(f + p);
    __m128 ff = _mm_add_ps(_mm_add_ps(_mm_mul_ps(bcast<0>(fv), r0), _mm_mul_ps(bcast<1>(fv), r1)),
                           _mm_mul_ps(bcast<2>(fv), r2));
    ff = _mm_add_ps(ff, Unit ? _mm_and_ps(fv, lane3) : fv);
    __m128 ys = _mm_mul_ps(bcast<3>(prev), row[0]);
    if constexpr (N >= 2) ys = _mm_add_ps(ys, _mm_mul_ps(bcast<2>(prev), row[1]));
    if constexpr (N >= 3) ys = _mm_add_ps(ys, _mm_mul_ps(bcast<1>(prev), row[2]));
    if constexpr (N >= 4) ys = _mm_add_ps(ys, _mm_mul_ps(bcast<0>(prev), row[3]));
    prev = _mm_add_ps(ff, ys);
    _mm_storeu_ps(yy + p, prev);
  }
  for (; p < count; ++p) {
    float s = f[p];
    for (int k = N - 1; k >= 1; --k) s += F[4 * k] * ld(yy + p - 1 - k);
    st(yy + p, F[0] * ld(yy + p - 1) + s);
  }
}

template <bool Unit>
void feedback_general(const float* f, float* y, int32_t count, const float* F, int32_t n) {
  float* yy = y + n;
  const __m128 r0 = _mm_load_ps(F + 4 * n), r1 = _mm_load_ps(F + 4 * n + 4),
               r2 = _mm_load_ps(F + 4 * n + 8);
  const __m128 lane3 = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  int32_t p = 0;
  for (; p + 4 <= count; p += 4) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t q = 0; q < n; ++q)  // oldest output first
      acc = _mm_add_ps(
          acc, _mm_mul_ps(_mm_set1_ps(ld(yy + p - n + q)), _mm_load_ps(F + 4 * (n - 1 - q))));
    const __m128 fv = _mm_load_ps(f + p);
    acc = _mm_add_ps(acc, _mm_mul_ps(bcast<0>(fv), r0));
    acc = _mm_add_ps(acc, _mm_mul_ps(bcast<1>(fv), r1));
    acc = _mm_add_ps(acc, _mm_mul_ps(bcast<2>(fv), r2));
    acc = _mm_add_ps(acc, Unit ? _mm_and_ps(fv, lane3) : fv);
    _mm_storeu_ps(yy + p, acc);
  }
  for (; p < count; ++p) {
    float s = 0.0f;
    for (int32_t k = n - 1; k >= 0; --k) s += F[4 * k] * ld(yy + p - 1 - k);
    st(yy + p, s + f[p]);
  }
}

template <bool Unit>
void feedback(const float* f, float* y, int32_t count, const float* F, int32_t n) {
  switch (n) {
    case 1: return feedback_fixed<Unit, 1>(f, y, count, F);
    case 2: return feedback_fixed<Unit, 2>(f, y, count, F);
    case 3: return feedback_fixed<Unit, 3>(f, y, count, F);
    case 4: return feedback_fixed<Unit, 4>(f, y, count, F);
    default: return feedback_general<Unit>(f, y, count, F, n);
  }
}

// The functions of one level that the state's entry points need.
struct Level {
  dsp_status (*copy)(const float*, float*, int32_t);
  dsp_status (*zero)(float*, int32_t);
  dsp_status (*scale_to_checked)(const float*, float, float*, int32_t);
  void (*step)(float, float*, dsp_iir_state*);
  void (*feedforward)(const float*, float*, int32_t, const float*, int32_t);
  void (*feedback)(const float*, float*, int32_t, const float*, int32_t);
  bool unit_diagonal;
};

// A chunk of n > 4N samples, filtered in place.
inline void block_chunk(const Level& lv, float* x, int32_t n, dsp_iir_state* s) {
  const int32_t order = s->order;
  const float* t = s->taps;
  const float* a = t + order;
  float* d = s->delay_line;
  // Feed-forward sums from the chunk's own inputs, before any output is written.
  lv.feedforward(x, s->scratch, n - order, s->block_taps, order);
  for (int32_t i = 0; i < order; ++i) lv.step(ld(x + i), x + i, s);
  // The new memory's feed-forward half from the last N inputs, still intact: the chunk
  // holds more than 4N samples and only its first N have been overwritten.
  for (int32_t i = 0; i < order; ++i) {
    float acc = 0.0f;
    for (int32_t j = order; j >= i + 1; --j) acc += t[j] * ld(x + n + i - j);
    d[i] = acc;
  }
  lv.feedback(s->scratch, x, n - order, s->block_feedback, order);
  for (int32_t i = 0; i < order; ++i)
    for (int32_t j = order; j >= i + 1; --j) d[i] = d[i] - a[j] * ld(x + n + i - j);
}

inline dsp_status filter(const Level& lv, float* buf, int32_t len, dsp_iir_state* s) {
  if (!s || !buf) return DSP_ERR_NULL;
  if (len < 1) return DSP_ERR_LENGTH;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  if (s->tag != DSP_IIR_ARBITRARY) {
    dsp_iir_run_sections(buf, len, s);
    return DSP_OK;
  }
  while (len > 0) {
    const int32_t n = len < DSP_IIR_CHUNK ? len : DSP_IIR_CHUNK;
    const int32_t order = s->order;  // read afresh for every chunk
    if (order <= 0) {
      lv.scale_to_checked(buf, s->block_taps ? s->block_taps[0] : s->taps[0], buf, n);
    } else if (n <= 4 * order || !s->scratch) {
      // (A state without scratch was laid out at level 0; it still filters correctly.)
      for (int32_t i = 0; i < n; ++i) lv.step(ld(buf + i), buf + i, s);
    } else {
      block_chunk(lv, buf, n, s);
    }
    buf += n;
    len -= n;
  }
  return DSP_OK;
}

inline dsp_status set_taps_arbitrary(const Level& lv, const float* taps, dsp_iir_state* s) {
  const dsp_status st = dsp_iir_normalise_taps_single(taps, s);
  if (st != DSP_OK) return st;
  if (s->block_taps) dsp_iir_build_block_tables(s, lv.unit_diagonal);
  return DSP_OK;
}

inline void load_delay_line(const Level& lv, dsp_iir_state* s, const float* values) {
  if (s->order <= 0) return;
  if (values)
    lv.copy(values, s->delay_line, s->order);
  else
    lv.zero(s->delay_line, s->order);
}

inline dsp_status create(const Level& lv, dsp_iir_state** out, const float* taps, int32_t order,
                         const float* delay) {
  if (!out || !taps) return DSP_ERR_NULL;
  if (order <= 0) return DSP_ERR_FILTER_ORDER;
  const int32_t size = dsp_iir_layout_size(order, DSP_IIR_ARBITRARY, true);
  void* block = size > 0 ? dsp_alloc_bytes(size) : nullptr;
  if (!block) return DSP_ERR_NO_MEMORY;
  dsp_iir_state* s = dsp_iir_layout(block, order, DSP_IIR_ARBITRARY, true);
  *out = s;
  load_delay_line(lv, s, delay);
  const dsp_status st = set_taps_arbitrary(lv, taps, s);
  s->owned = 1;
  if (st != DSP_OK) {
    dsp_free_generic(block);
    *out = nullptr;  // never leave the caller a pointer into the released block
  }
  return st;
}

inline dsp_status set_taps(const Level& lv, const float* taps, dsp_iir_state* s) {
  if (!s || !taps) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  if (s->tag == DSP_IIR_ARBITRARY) return set_taps_arbitrary(lv, taps, s);
  return dsp_iir_set_section_taps(taps, s, true);
}

inline dsp_status set_delay_line(const Level& lv, dsp_iir_state* s, const float* values) {
  if (!s) return DSP_ERR_NULL;
  if (!dsp_iir_known_tag(s)) return DSP_ERR_TAG_MISMATCH;
  load_delay_line(lv, s, values);
  return DSP_OK;
}

// Rows 0, 1, 2 and 8 of one slot, at file scope: the body of level namespace ns with
// that namespace's Level lv.
#define DSP_IIR_SLOT(suffix, ns, lv)                                                              \
  dsp_status dsp_iir_filter_inplace_##suffix(float* buf, int32_t len, dsp_iir_state* s) {         \
    return ns::filter(ns::lv, buf, len, s);                                                       \
  }                                                                                               \
  dsp_status dsp_iir_set_delay_line_##suffix(dsp_iir_state* s, const float* values) {             \
    return ns::set_delay_line(ns::lv, s, values);                                                 \
  }                                                                                               \
  dsp_status dsp_iir_set_taps_##suffix(const float* taps, dsp_iir_state* s) {                     \
    return ns::set_taps(ns::lv, taps, s);                                                         \
  }                                                                                               \
  dsp_status dsp_iir_create_##suffix(dsp_iir_state** out, const float* taps, int32_t order,       \
                                     const float* delay) {                                        \
    return ns::create(ns::lv, out, taps, order, delay);                                           \
  }
