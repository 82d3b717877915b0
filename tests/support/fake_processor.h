// A presented processor for tests of identification, level choice and cache lookup.
//
//   fake_processor cpu;                 // starts as a GenuineIntel with no features
//   cpu.features(ecx, edx);             // leaf 1
//   cpu.leaf(2, {0x01, 0, 0, 0x25});    // any leaf's four words
//   cpu.install();                      // restored when cpu goes out of scope
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "processor.h"

// The probe callbacks are static and receive no object, so they find their data through the
// pointer in current(), which install() sets before handing over probe_. They read has_cpuid,
// mxcsr_mask and the leaves at each call, so a change made after install() shows in the next
// query.
class fake_processor {
 public:
  fake_processor() { vendor("GenuineIntel"); }
  ~fake_processor() {
    // If another object was installed later, destroying this one leaves that object's probe in
    // place.
    if (current() == this) {
      current() = nullptr;
      dsp_set_processor_probe(nullptr);
    }
  }
  fake_processor(const fake_processor&) = delete;
  fake_processor& operator=(const fake_processor&) = delete;

  bool has_cpuid = true;
  uint32_t mxcsr_mask = 0xFFFF;

  void vendor(const char (&name)[13], uint32_t max_leaf = 4) {
    std::array<uint32_t, 4> r{max_leaf, 0, 0, 0};
    // Words are stored as eax, ebx, ecx, edx, but CPUID spells the vendor in ebx, edx, ecx: "Genu"
    // goes to r[1], "ineI" to r[3] and "ntel" to r[2].
    std::memcpy(&r[1], name, 4);
    std::memcpy(&r[3], name + 4, 4);
    std::memcpy(&r[2], name + 8, 4);
    leaves_[0] = r;
  }
  void features(uint32_t ecx, uint32_t edx, uint32_t eax = 0, uint32_t ebx = 0) {
    leaves_[1] = {eax, ebx, ecx, edx};
  }
  void leaf(uint32_t number, std::array<uint32_t, 4> words) { leaves_[number] = words; }
  int leaf_calls(uint32_t number) const {
    auto it = calls_.find(number);
    return it == calls_.end() ? 0 : it->second;
  }

  void install() {
    current() = this;
    dsp_set_processor_probe(&probe_);
  }

 private:
  static fake_processor*& current() {
    static fake_processor* p = nullptr;
    return p;
  }
  static int has_cpuid_fn() { return current()->has_cpuid ? 1 : 0; }
  static void cpuid_fn(uint32_t out[4], uint32_t leaf, uint32_t) {
    // Counted before the lookup, so a query for a leaf that was never set, answered with four
    // zeros, counts too.
    ++current()->calls_[leaf];
    auto it = current()->leaves_.find(leaf);
    const std::array<uint32_t, 4> zero{};
    const auto& r = it == current()->leaves_.end() ? zero : it->second;
    for (int i = 0; i < 4; ++i) out[i] = r[i];
  }
  static uint32_t mask_fn() { return current()->mxcsr_mask; }

  std::map<uint32_t, std::array<uint32_t, 4>> leaves_;
  std::map<uint32_t, int> calls_;
  const dsp_processor_probe probe_{has_cpuid_fn, cpuid_fn, mask_fn};
};
