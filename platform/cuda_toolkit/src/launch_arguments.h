// The arguments of one launch. The older launch sequence copies each argument in at its offset in the kernel's
// parameters; today's launch call takes one pointer per parameter instead, in the order of the parameters, which
// is the order of their offsets. Entries past the last argument point at zeros, so a kernel with more parameters
// than were set up reads zeros rather than whatever lies beyond.
#pragma once

#include <stddef.h>
#include <string.h>

class launch_arguments {
 public:
  static constexpr size_t kBytes = 4096;  // the parameter space of a kernel on current devices
  static constexpr size_t kMaxArguments = 128;

  launch_arguments() { clear(); }

  void clear() {
    count_ = 0;
    for (void*& pointer : pointers_) pointer = zeros();
  }

  // Copies `size` bytes of `argument` to `offset`; an argument set at the same offset again replaces the first.
  // False when it is empty or does not fit the parameter space or the list.
  bool set(const void* argument, size_t size, size_t offset) {
    if (argument == nullptr || size == 0 || offset >= kBytes || size > kBytes - offset) return false;
    void* at = bytes_ + offset;
    size_t i = 0;
    while (i < count_ && pointers_[i] < at) ++i;
    if (i == count_ || pointers_[i] != at) {
      if (count_ == kMaxArguments) return false;
      for (size_t j = count_; j > i; --j) pointers_[j] = pointers_[j - 1];
      pointers_[i] = at;
      ++count_;
    }
    memcpy(at, argument, size);
    return true;
  }

  void** pointers() { return pointers_; }
  size_t count() const { return count_; }

 private:
  static void* zeros() {
    alignas(16) static unsigned char none[kBytes];
    return none;
  }

  alignas(16) unsigned char bytes_[kBytes];
  size_t count_ = 0;
  void* pointers_[kMaxArguments];
};
