// Reproducible test signals: uniform white noise from a seed, and a random response of unit energy. The same
// seed gives the same samples in every suite and benchmark, so a failure can be replayed from its seed.
//
//   const std::vector<float> x = noise(4096, 7);        // in [-1, 1]
//   const std::vector<float> h = random_response(512, 3);
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// `n` samples uniform in [-scale, scale].
inline std::vector<float> noise(size_t n, uint32_t seed, float scale = 1.0f) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-scale, scale);
  std::vector<float> v(n);
  for (float& x : v) x = uniform(random);
  return v;
}

// Noise scaled to unit energy, so that full-scale noise convolved with it stays near full scale.
inline std::vector<float> random_response(size_t n, uint32_t seed) {
  std::vector<float> h = noise(n, seed);
  double energy = 0.0;
  for (float v : h) energy += static_cast<double>(v) * v;
  for (float& v : h) v = static_cast<float>(v / std::sqrt(energy));
  return h;
}
