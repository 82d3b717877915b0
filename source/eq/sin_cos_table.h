// Sine and cosine tables of 4096 entries spanning two periods, for the band's
// modulation part. Each band owns one; nothing in the plug-in's FIR path reads it.
#pragma once

class sin_cos_table {
 public:
  static constexpr int size = 4096;

  // Takes both arrays from the heap. When either cannot be had, both are left
  // missing and every lookup returns 0 (the band itself still works).
  sin_cos_table();
  ~sin_cos_table();
  sin_cos_table(const sin_cos_table&) = delete;
  sin_cos_table& operator=(const sin_cos_table&) = delete;

  // Angles in radians, 0 <= x < 4*pi; indices outside the table wrap by whole periods.
  float sin_nearest(float x) const;
  float cos_nearest(float x) const;
  float sin_interpolated(float x) const;
  float cos_interpolated(float x) const;

  bool valid() const { return sine_ && cosine_; }

 private:
  float* sine_ = nullptr;
  float* cosine_ = nullptr;
};
