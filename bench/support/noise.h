// Uniform noise in [-1, 1) from a seed, the benchmarks' signals and responses.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

inline std::vector<float> noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = uniform(random);
  return v;
}
