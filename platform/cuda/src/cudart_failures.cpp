// The CPU device's failure switch: a test arms the n-th call of a kind to fail, from the environment or by call.
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <string>

#include "cudart_internal.h"
#include "tessary_cuda_test.h"

namespace {

// Failure switch: the n-th call of a kind, counted from arming, fails once.
struct Faults {
  std::mutex lock;
  unsigned target[TESSARY_FAULT_KINDS] = {};
  unsigned seen[TESSARY_FAULT_KINDS] = {};
  // Whether any kind is armed, so that a call of a device never armed takes no lock.
  std::atomic<bool> armed{false};

  Faults() {
    arm_from_environment();
    note_armed();
  }
  // Under lock, after the targets changed.
  void note_armed() {
    bool any = false;
    for (unsigned t : target) any = any || t != 0;
    armed.store(any, std::memory_order_release);
  }

  void arm_from_environment() {
    const char* armed = getenv("TESSARY_CUDA_FAIL");
    if (!armed) return;
    static const char* const names[TESSARY_FAULT_KINDS] = {"device_alloc", "memset", "host_alloc", "plan"};
    std::string s(armed);
    size_t pos = 0;
    while (pos < s.size()) {
      size_t end = s.find(',', pos);
      if (end == std::string::npos) end = s.size();
      const std::string item = s.substr(pos, end - pos);
      const size_t colon = item.find(':');
      if (colon != std::string::npos) {
        const std::string name = item.substr(0, colon);
        char* stop = nullptr;
        const unsigned long n = strtoul(item.c_str() + colon + 1, &stop, 10);
        for (int k = 0; k < TESSARY_FAULT_KINDS; ++k) {
          if (name == names[k] && stop && *stop == '\0' && n <= 0xffffffffu) {
            target[k] = static_cast<unsigned>(n);
            seen[k] = 0;
          }
        }
      }
      pos = end + 1;
    }
  }
};

Faults& faults() {
  static Faults f;
  return f;
}

}  // namespace

API void tessary_cuda_fail_nth(tessary_cuda_fault kind, unsigned int n) {
  if (kind < 0 || kind >= TESSARY_FAULT_KINDS) return;
  Faults& f = faults();
  std::lock_guard<std::mutex> g(f.lock);
  f.target[kind] = n;
  f.seen[kind] = 0;
  f.note_armed();
}

API void tessary_cuda_reset_faults(void) {
  Faults& f = faults();
  std::lock_guard<std::mutex> g(f.lock);
  for (int k = 0; k < TESSARY_FAULT_KINDS; ++k) f.target[k] = f.seen[k] = 0;
  f.note_armed();
}

API int tessary_cuda_take_fault(tessary_cuda_fault kind) {
  if (kind < 0 || kind >= TESSARY_FAULT_KINDS) return 0;
  Faults& f = faults();
  if (!f.armed.load(std::memory_order_acquire)) return 0;
  std::lock_guard<std::mutex> g(f.lock);
  if (f.target[kind] == 0) return 0;
  if (++f.seen[kind] != f.target[kind]) return 0;
  f.target[kind] = f.seen[kind] = 0;
  f.note_armed();
  return 1;
}
