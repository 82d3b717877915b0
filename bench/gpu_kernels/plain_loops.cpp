// Plain loops, written as anyone would write them first.
#include "plain_loops.h"

// Single-pass loops over n elements of float or float2 arrays; n of zero or less leaves the
// destination untouched.
void plain_copy(const float* src, float* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

void plain_add_mul_scalar(const float* src1, const float* src2, float* dst, float scale, int n) {
  for (int i = 0; i < n; ++i) dst[i] = scale * (src1[i] + src2[i]);
}

void plain_complex_mul(const float2* src1, const float2* src2, float2* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const float2 a = src1[i], c = src2[i];
    // (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 = 10, stored as (-5, 10).
    dst[i] = make_float2(a.x * c.x - c.y * a.y, a.x * c.y + c.x * a.y);
  }
}

void plain_complex_add_in_place(float2* src1dst, const float2* src2, int n) {
  for (int i = 0; i < n; ++i) {
    src1dst[i].x += src2[i].x;
    src1dst[i].y += src2[i].y;
  }
}
