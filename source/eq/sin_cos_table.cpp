#include "sin_cos_table.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kTwoPi = 6.2831855f;

// Table position of an angle, folded into [0, size) by whole periods of the table
// (it spans two periods, so 4096 steps are 4*pi). Returns false for NaN or infinity.
bool table_position(float x, float& position) {
  float p = x * 2048.0f / kTwoPi;
  if (!std::isfinite(p)) return false;
  if (p < 0.0f || p >= static_cast<float>(sin_cos_table::size)) {
    p = std::fmod(p, static_cast<float>(sin_cos_table::size));
    if (p < 0.0f) p += static_cast<float>(sin_cos_table::size);
    if (p >= static_cast<float>(sin_cos_table::size)) p = 0.0f;
  }
  position = p;
  return true;
}

float nearest(const float* e, float x) {
  float p;
  if (!e || !table_position(x, p)) return 0.0f;
  return e[static_cast<int>(p)];
}

float interpolated(const float* e, float x) {
  float p;
  if (!e || !table_position(x, p)) return 0.0f;
  const int i = static_cast<int>(p);
  // The entry after the last is the first again: the table holds whole periods.
  const float next = e[(i + 1) & (sin_cos_table::size - 1)];
  return e[i] + (next - e[i]) * (p - static_cast<float>(i));
}

}  // namespace

sin_cos_table::sin_cos_table() {
  sine_ = static_cast<float*>(std::malloc(size * sizeof(float)));
  cosine_ = static_cast<float*>(std::malloc(size * sizeof(float)));
  if (!sine_ || !cosine_) {
    std::free(sine_);
    std::free(cosine_);
    sine_ = cosine_ = nullptr;
    return;
  }
  for (int i = 0; i < size; ++i) {
    const float theta = static_cast<float>(i) * (1.0f / 2048.0f) * kTwoPi;
    sine_[i] = std::sin(theta);
    cosine_[i] = std::cos(theta);
  }
}

sin_cos_table::~sin_cos_table() {
  std::free(sine_);
  std::free(cosine_);
}

float sin_cos_table::sin_nearest(float x) const { return nearest(sine_, x); }
float sin_cos_table::cos_nearest(float x) const { return nearest(cosine_, x); }
float sin_cos_table::sin_interpolated(float x) const { return interpolated(sine_, x); }
float sin_cos_table::cos_interpolated(float x) const { return interpolated(cosine_, x); }
