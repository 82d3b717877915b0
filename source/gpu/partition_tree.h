// The pairwise tree that sums a block's P partition products into partition 0.
//
// With m = ceil(log2 P) levels, level m-1 down to 0 each add partitions h..h+count-1 onto 0..count-1, with
// h = 2^level and count = P - h at the top level when P is not a power of two (else h). P = 3 adds 2 onto 0,
// then 1 onto 0; P = 4 adds 2..3 onto 0..1, then 1 onto 0; P = 1 needs no step.
#pragma once

#include <cstdint>

struct partition_sum_step {
  int32_t from;   // first partition added
  int32_t count;  // partitions added, onto 0..count-1
};

struct partition_sum_plan {
  partition_sum_step steps[32];
  int32_t size = 0;
  const partition_sum_step* begin() const { return steps; }
  const partition_sum_step* end() const { return steps + size; }
};

inline partition_sum_plan partition_sum_steps(int32_t partitions) {
  partition_sum_plan plan;
  int levels = 0;
  while ((int64_t{1} << levels) < partitions) ++levels;
  for (int level = levels - 1; level >= 0; --level) {
    const int32_t h = int32_t{1} << level;
    plan.steps[plan.size++] = {h, 2 * h > partitions ? partitions - h : h};
  }
  return plan;
}
