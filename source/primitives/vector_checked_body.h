// The checked entry points of the vector operations, one body for every slot (level 0
// too): the argument checks in the order all levels share, then the slot's kernel.
// Included inside each level's own anonymous namespace, so every level compiles the
// checks with its own flags (level 0's comparisons stay on the x87 unit, which the SSE
// denormal modes do not touch).
//
// checked<K> takes a struct K of the slot's kernels, static members callable as
//   window_hann(p, len)           len >= 4
//   fill_words(bits, dst, count)  copy_bytes(src, dst, bytes)  zero_bytes(dst, bytes)
//   reverse(p, len)  mul(src, src_dst, len)  add(src, src_dst, len)
//   cmul_acc(a, b, acc, len)  cmul(a, b, dst, len)
//   scale(value, p, len)  scale_to(src, c, dst, len)
// of which a slot names only those of the rows it serves. The DSP_VECTOR_* macros below
// define a slot's entry points on it, at file scope.
//
// No #pragma once and no includes: this file is a fragment, not a header.

template <class K>
struct checked {
  static dsp_status window_hann(float* p, int32_t len) {
    if (!p) return DSP_ERR_NULL;
    if (len < 3) return DSP_ERR_LENGTH;
    if (len == 3) {
      // Stored, not multiplied: the ends become 0 even when they held NaN or infinity.
      p[0] = 0.0f;
      p[2] = 0.0f;
      return DSP_OK;
    }
    K::window_hann(p, len);
    return DSP_OK;
  }

  static dsp_status fill(float value, float* dst, int32_t len) {
    if (!dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    K::fill_words(bits, dst, len);
    return DSP_OK;
  }

  static dsp_status copy(const float* src, float* dst, int32_t len) {
    if (!src || !dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    // Byte counts of the bulk kernels are 32-bit: longer vectors go in 1 GB pieces.
    constexpr int32_t kPieceFloats = 1 << 28;
    for (int32_t done = 0; done < len;) {
      const int32_t n = len - done < kPieceFloats ? len - done : kPieceFloats;
      K::copy_bytes(src + done, dst + done, n * 4);
      done += n;
    }
    return DSP_OK;
  }

  static dsp_status zero(float* dst, int32_t len) {
    if (!dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    // len * 4 overflows the kernel's byte count past 512 Mi floats: zero such
    // lengths in pieces of 1 GB (a multiple of 16, so alignment is kept).
    constexpr int64_t piece = int64_t{1} << 30;
    auto* p = reinterpret_cast<unsigned char*>(dst);
    for (int64_t left = int64_t{len} * 4; left > 0;) {
      const int32_t n = static_cast<int32_t>(left < piece ? left : piece);
      K::zero_bytes(p, n);
      left -= n;
      p += n;
    }
    return DSP_OK;
  }

  static dsp_status reverse(float* src_dst, int32_t len) {
    if (!src_dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    K::reverse(src_dst, len);
    return DSP_OK;
  }

  static dsp_status mul(const float* src, float* src_dst, int32_t len) {
    if (!src || !src_dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    K::mul(src, src_dst, len);
    return DSP_OK;
  }

  static dsp_status add(const float* src, float* src_dst, int32_t len) {
    if (!src || !src_dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    K::add(src, src_dst, len);
    return DSP_OK;
  }

  static dsp_status cmul_acc(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                             int32_t len) {
    if (!a || !b || !acc) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    K::cmul_acc(a, b, acc, len);
    return DSP_OK;
  }

  static dsp_status cmul(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst, int32_t len) {
    if (!a || !b || !dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    K::cmul(a, b, dst, len);
    return DSP_OK;
  }

  static dsp_status scale(float value, float* src_dst, int32_t len) {
    if (!src_dst) return DSP_ERR_NULL;
    if (len <= 0) return DSP_ERR_LENGTH;
    if (value == 1.0f) return DSP_OK;
    if (value == 0.0f) return zero(src_dst, len);
    K::scale(value, src_dst, len);
    return DSP_OK;
  }

  // Copies for c = 1 and zeroes for c = 0.
  static dsp_status scale_to(const float* src, float c, float* dst, int32_t len) {
    if (!src || !dst) return DSP_ERR_NULL;
    if (len < 1) return DSP_ERR_LENGTH;
    if (c == 1.0f) return copy(src, dst, len);
    if (c == 0.0f) return zero(dst, len);
    K::scale_to(src, c, dst, len);
    return DSP_OK;
  }
};

// Rows 3, 4, 5, 7, 13, 14 and 20 and the checked zero of one slot, on C = checked<K>.
#define DSP_VECTOR_SLOT(suffix, C)                                                                \
  dsp_status dsp_window_hann_inplace_##suffix(float* src_dst, int32_t len) {                      \
    return C::window_hann(src_dst, len);                                                          \
  }                                                                                               \
  dsp_status dsp_vec_fill_##suffix(float value, float* dst, int32_t len) {                        \
    return C::fill(value, dst, len);                                                              \
  }                                                                                               \
  dsp_status dsp_vec_copy_##suffix(const float* src, float* dst, int32_t len) {                   \
    return C::copy(src, dst, len);                                                                \
  }                                                                                               \
  dsp_status dsp_vec_zero_##suffix(float* dst, int32_t len) { return C::zero(dst, len); }         \
  dsp_status dsp_vec_reverse_inplace_##suffix(float* src_dst, int32_t len) {                      \
    return C::reverse(src_dst, len);                                                              \
  }                                                                                               \
  dsp_status dsp_cvec_mul_acc_##suffix(const dsp_complex* a, const dsp_complex* b,                \
                                       dsp_complex* acc, int32_t len) {                           \
    return C::cmul_acc(a, b, acc, len);                                                           \
  }                                                                                               \
  dsp_status dsp_cvec_mul_##suffix(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,  \
                                   int32_t len) {                                                 \
    return C::cmul(a, b, dst, len);                                                               \
  }                                                                                               \
  dsp_status dsp_vec_scale_inplace_##suffix(float value, float* src_dst, int32_t len) {           \
    return C::scale(value, src_dst, len);                                                         \
  }

// Rows 6 and 16 of the slots that have their own (levels 0, 1 and 3).
#define DSP_VECTOR_BINARY_SLOT(suffix, C)                                                         \
  dsp_status dsp_vec_mul_inplace_##suffix(const float* src, float* src_dst, int32_t len) {        \
    return C::mul(src, src_dst, len);                                                             \
  }                                                                                               \
  dsp_status dsp_vec_add_inplace_##suffix(const float* src, float* src_dst, int32_t len) {        \
    return C::add(src, src_dst, len);                                                             \
  }

// The scaled copy of the SIMD slots (the IIR filters' order-0 path).
#define DSP_VECTOR_SCALE_TO_SLOT(suffix, C)                                                       \
  dsp_status dsp_vec_scale_to_checked_##suffix(const float* src, float c, float* dst,             \
                                               int32_t len) {                                     \
    return C::scale_to(src, c, dst, len);                                                         \
  }
