// Holds the engine's lock for a scope and releases it on every way out, a failure's included. The lock is
// recursive, so a holder may take it again: the upload rebuilds the device memory under the lock it holds.
#pragma once

#include "win32.h"

class engine_lock {
 public:
  explicit engine_lock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~engine_lock() { LeaveCriticalSection(&section_); }
  engine_lock(const engine_lock&) = delete;
  engine_lock& operator=(const engine_lock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};
