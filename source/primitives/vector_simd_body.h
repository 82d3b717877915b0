// Kernel bodies shared by the SIMD levels. Included inside each level's own anonymous
// namespace after its intrinsics header, so every level compiles its own copy with its
// own flags and no inline helper can be merged across levels by the linker.
//
// The two-element complex product is the one the level's instruction set has: from SSE3
// on, duplicated real and imaginary parts and an add-subtract; at level 1, shuffles and a
// sign mask on the imaginary cross terms.
//
// No #pragma once and no includes: this file is a fragment, not a header.

inline bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
inline bool aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

template <bool Aligned>
inline __m128 load(const float* p) {
  if constexpr (Aligned)
    return _mm_load_ps(p);
  else
    return _mm_loadu_ps(p);
}
template <bool Aligned>
inline void store(float* p, __m128 v) {
  if constexpr (Aligned)
    _mm_store_ps(p, v);
  else
    _mm_storeu_ps(p, v);
}

// Two complex products (a0 b0, a1 b1).
#ifdef __SSE3__
inline __m128 cmul2(__m128 a, __m128 b) {
  const __m128 bsw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_addsub_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), _mm_mul_ps(_mm_movehdup_ps(a), bsw));
}
inline __m128 cmul2_acc(__m128 a, __m128 b, __m128 acc) {
  const __m128 bsw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_addsub_ps(_mm_add_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), acc),
                       _mm_mul_ps(_mm_movehdup_ps(a), bsw));
}
#else
inline __m128 cmul2(__m128 a, __m128 b) {
  const __m128 sign = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
  const __m128 are = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 aim = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128 bsw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_add_ps(_mm_mul_ps(are, b), _mm_xor_ps(_mm_mul_ps(aim, bsw), sign));
}
inline __m128 cmul2_acc(__m128 a, __m128 b, __m128 acc) {
  const __m128 sign = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
  const __m128 are = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 aim = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128 bsw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(are, b), acc), _mm_xor_ps(_mm_mul_ps(aim, bsw), sign));
}
#endif

inline void cmul1(const dsp_complex& a, const dsp_complex& b, dsp_complex& d) {
  d.re = a.re * b.re - a.im * b.im;
  d.im = a.re * b.im + a.im * b.re;
}
inline void cmul1_acc(const dsp_complex& a, const dsp_complex& b, dsp_complex& d) {
  d.re = (a.re * b.re + d.re) - a.im * b.im;
  d.im = (a.re * b.im + d.im) + a.im * b.re;
}

// Four complex elements per step; loads as each input's alignment allows.
template <bool Acc, bool A1, bool A2, bool AO>
inline int32_t complex_steps(const dsp_complex* a, const dsp_complex* b, dsp_complex* d,
                             int32_t n) {
  const float* pa = &a->re;
  const float* pb = &b->re;
  float* pd = &d->re;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const int32_t f = 2 * i;
    const __m128 a0 = load<A1>(pa + f), a1 = load<A1>(pa + f + 4);
    const __m128 b0 = load<A2>(pb + f), b1 = load<A2>(pb + f + 4);
    if constexpr (Acc) {
      store<AO>(pd + f, cmul2_acc(a0, b0, load<AO>(pd + f)));
      store<AO>(pd + f + 4, cmul2_acc(a1, b1, load<AO>(pd + f + 4)));
    } else {
      store<AO>(pd + f, cmul2(a0, b0));
      store<AO>(pd + f + 4, cmul2(a1, b1));
    }
  }
  return i;
}

// All three arrays 16-byte aligned: both inputs prefetched 256 bytes ahead, the output
// written past the caches.
inline int32_t complex_steps_streaming(const dsp_complex* a, const dsp_complex* b, dsp_complex* d,
                                       int32_t n) {
  const float* pa = &a->re;
  const float* pb = &b->re;
  float* pd = &d->re;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const int32_t f = 2 * i;
    _mm_prefetch(reinterpret_cast<const char*>(pa + f + 64), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(pb + f + 64), _MM_HINT_T0);
    _mm_stream_ps(pd + f, cmul2(_mm_load_ps(pa + f), _mm_load_ps(pb + f)));
    _mm_stream_ps(pd + f + 4, cmul2(_mm_load_ps(pa + f + 4), _mm_load_ps(pb + f + 4)));
  }
  _mm_sfence();
  return i;
}

template <bool Acc, bool AO>
inline int32_t complex_dispatch(const dsp_complex* a, const dsp_complex* b, dsp_complex* d,
                                int32_t n) {
  const bool a1 = aligned16(a), a2 = aligned16(b);
  if (a1 && a2) return complex_steps<Acc, true, true, AO>(a, b, d, n);
  if (a1) return complex_steps<Acc, true, false, AO>(a, b, d, n);
  if (a2) return complex_steps<Acc, false, true, AO>(a, b, d, n);
  return complex_steps<Acc, false, false, AO>(a, b, d, n);
}

template <bool Acc, bool Stream>
void complex_kernel(const dsp_complex* a, const dsp_complex* b, dsp_complex* d, int32_t len) {
  auto one = [&](int32_t i) { Acc ? cmul1_acc(a[i], b[i], d[i]) : cmul1(a[i], b[i], d[i]); };
  int32_t i = 0;
  if (len >= 5) {
    const auto addr = reinterpret_cast<uintptr_t>(d);
    if (addr & 7) {
      i = complex_dispatch<Acc, false>(a, b, d, len);
    } else if (addr & 15) {
      one(i++);
      i += complex_dispatch<Acc, true>(a + i, b + i, d + i, len - i);
    } else if (Stream && aligned16(a) && aligned16(b)) {
      i = complex_steps_streaming(a, b, d, len);
    } else {
      i = complex_dispatch<Acc, true>(a, b, d, len);
    }
  }
  for (; i < len; ++i) one(i);
}

template <bool SrcAligned>
inline int32_t scale_steps(float value, float* p, int32_t n, bool prefetch) {
  const __m128 v = _mm_set1_ps(value);
  int32_t i = 0;
  if (prefetch) {
    for (; i + 8 <= n; i += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(p + i + 16), _MM_HINT_NTA);
      store<SrcAligned>(p + i, _mm_mul_ps(load<SrcAligned>(p + i), v));
      store<SrcAligned>(p + i + 4, _mm_mul_ps(load<SrcAligned>(p + i + 4), v));
    }
  } else {
    for (; i + 8 <= n; i += 8) {
      store<SrcAligned>(p + i, _mm_mul_ps(load<SrcAligned>(p + i), v));
      store<SrcAligned>(p + i + 4, _mm_mul_ps(load<SrcAligned>(p + i + 4), v));
    }
  }
  return i;
}

// p[i] *= value; prefetches when the vector steps cover more than PrefetchAbove elements.
template <int32_t PrefetchAbove>
void scale_kernel(float value, float* p, int32_t len) {
  int32_t i = 0;
  if (len >= 11) {
    if (!aligned4(p)) {
      i = scale_steps<false>(value, p, len, (len & ~7) > PrefetchAbove);
    } else {
      while (!aligned16(p + i)) p[i] *= value, ++i;
      const int32_t n = len - i;
      i += scale_steps<true>(value, p + i, n, (n & ~7) > PrefetchAbove);
    }
  }
  // The tail may sit at any byte offset: go through memcpy, which any alignment allows.
  for (; i < len; ++i) {
    float x;
    std::memcpy(&x, p + i, 4);
    x *= value;
    std::memcpy(p + i, &x, 4);
  }
}

// dst[i] = src[i] * c; streams when the source is not 16-byte aligned or the job is long.
template <int32_t StreamSteps>
void scale_to(const float* src, float c, float* dst, int32_t len) {
  int32_t i = 0;
  const __m128 v = _mm_set1_ps(c);
  if (len >= 11) {
    if (!aligned4(dst)) {
      for (; i + 8 <= len; i += 8) {
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(src + i), v));
        _mm_storeu_ps(dst + i + 4, _mm_mul_ps(_mm_loadu_ps(src + i + 4), v));
      }
    } else {
      while (!aligned16(dst + i)) dst[i] = src[i] * c, ++i;
      if (!aligned16(src + i) || (len - i) / 8 > StreamSteps) {
        for (; i + 8 <= len; i += 8) {
          _mm_stream_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(src + i), v));
          _mm_stream_ps(dst + i + 4, _mm_mul_ps(_mm_loadu_ps(src + i + 4), v));
        }
        _mm_sfence();
      } else {
        for (; i + 8 <= len; i += 8) {
          _mm_store_ps(dst + i, _mm_mul_ps(_mm_load_ps(src + i), v));
          _mm_store_ps(dst + i + 4, _mm_mul_ps(_mm_load_ps(src + i + 4), v));
        }
      }
    }
  }
  for (; i < len; ++i) dst[i] = src[i] * c;
}
