// Level 0 computes on the x87 unit in double precision (53-bit significands) and rounds
// to float as it stores. Linux starts every thread with the unit at 64 bits, so each
// level-0 operation that computes holds an x87_double_precision for its run: it sets
// the precision control and gives the caller back its own control word on the way out.
//
// The level-0 files are compiled with -mfpmath=387 (cmake/levels.cmake), so their float,
// double and long double arithmetic all runs on the unit; long double is the type of its
// registers. The asm statements clobber memory, so no load or store of the operation
// moves across them.
#pragma once

#include <cstdint>

class x87_double_precision {
 public:
  x87_double_precision() {
    asm volatile("fnstcw %0" : "=m"(caller_) : : "memory");
    const uint16_t word = static_cast<uint16_t>((caller_ & ~kPrecisionMask) | kDouble);
    asm volatile("fldcw %0" : : "m"(word) : "memory");
  }
  ~x87_double_precision() { asm volatile("fldcw %0" : : "m"(caller_) : "memory"); }
  x87_double_precision(const x87_double_precision&) = delete;
  x87_double_precision& operator=(const x87_double_precision&) = delete;

 private:
  static constexpr uint16_t kPrecisionMask = 0x0300, kDouble = 0x0200;
  uint16_t caller_;
};
