// A 32-bit value that several threads read and write without a lock.
//
// The band settings are written by the host's threads (parameter changes, possibly on
// the audio thread), read by the FIR worker while it designs and by the editor while it
// draws. Each value is read and written whole; no ordering between values is implied,
// and a writer never waits.
#pragma once

#include <atomic>

template <class T>
class relaxed {
  static_assert(std::atomic<T>::is_always_lock_free, "a band field must never take a lock");

 public:
  constexpr relaxed(T v = T{}) noexcept : value_(v) {}
  relaxed(const relaxed& other) noexcept : value_(other.load()) {}
  relaxed& operator=(const relaxed& other) noexcept {
    store(other.load());
    return *this;
  }
  relaxed& operator=(T v) noexcept {
    store(v);
    return *this;
  }
  operator T() const noexcept { return load(); }

  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T v) noexcept { value_.store(v, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};
