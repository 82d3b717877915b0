// Plain scalar loops: the peers the primitives are measured against.
#pragma once

#include <cstdint>

// Order-2 transposed direct form II over n samples in place; c = b0, b1, b2, a1, a2
// (normalised), d = the two delay values.
void plain_tdf2_order2(float* buf, int32_t n, const float* c, float* d);
void plain_mul(const float* src, float* dst, int32_t n);
void plain_add(const float* src, float* dst, int32_t n);
void plain_scale(float v, float* dst, int32_t n);
void plain_reverse(float* p, int32_t n);
void plain_cmul(const float* a, const float* b, float* d, int32_t n);      // n complex
void plain_cmul_acc(const float* a, const float* b, float* d, int32_t n);  // n complex
void plain_hann(float* p, int32_t n);
