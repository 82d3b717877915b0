// Waiting for a condition instead of a fixed time: a test polls what it needs (a FIR handed over, a lamp out,
// an engine serving, a thread gone) until it holds or a generous deadline passes. The machine may be slow or
// busy with builds, so the deadline is far beyond what a quiet machine needs; only a fault ever reaches it.
//
//   ASSERT_TRUE(wait_for([&] { return job.runs.load() == 1; }));
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline constexpr std::chrono::seconds kWaitDeadline{60};

// True once `condition` holds; false when it still fails at the deadline.
inline bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitDeadline) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
