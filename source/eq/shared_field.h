// A 32-bit value that several threads read and write without a lock.
//
// The band settings are written by the host's threads (parameter changes, possibly on
// the audio thread), read by the FIR worker while it designs and by the editor while it
// draws. Each value is read and written whole; no ordering between values is implied,
// and a writer never waits.
#pragma once

#include <atomic>

template <class T>
class shared_field {
  static_assert(std::atomic<T>::is_always_lock_free, "a band field must never take a lock");

 public:
  constexpr shared_field(T v = T{}) noexcept : value_(v) {}
  shared_field(const shared_field& other) noexcept : value_(other.load()) {}
  shared_field& operator=(const shared_field& other) noexcept {
    store(other.load());
    return *this;
  }
  shared_field& operator=(T v) noexcept {
    store(v);
    return *this;
  }
  operator T() const noexcept { return load(); }

  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T v) noexcept { value_.store(v, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};
