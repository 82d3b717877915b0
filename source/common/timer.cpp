/*
 * Reads the Windows performance counter and the processor's timestamp at start and stop, and turns
 * the differences into seconds or cycles. The getters work on the last stored pair, so both calls
 * must come first for a meaningful result.
 */
#include "timer.h"

#include "dsp.h"
#include "win32.h"

CTimer::CTimer() : start_stamp(0), stop_stamp(0), frequency(0), start_count(0), stop_count(0) {
  refresh_frequency();
}

CTimer::~CTimer() = default;

void CTimer::refresh_frequency() {
  LARGE_INTEGER value;
  value.QuadPart = 0;
  QueryPerformanceFrequency(&value);
  frequency = value.QuadPart;
}

namespace {

// The performance counter now, 0 when it cannot be read.
int64_t performance_count() {
  LARGE_INTEGER count;
  count.QuadPart = 0;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

}  // namespace

void CTimer::start() {
  start_count = performance_count();
  start_stamp = dsp_read_timestamp();
}

void CTimer::stop() {
  stop_count = performance_count();
  stop_stamp = dsp_read_timestamp();
}

uint64_t CTimer::get_cycles() const { return stop_stamp - start_stamp; }

// The division is done in double, so n = 0 gives infinity or NaN instead of trapping; 48000 cycles
// over 512 items give 93.75.
double CTimer::get_cycles_per(int n) const { return static_cast<double>(stop_stamp - start_stamp) / n; }

double CTimer::get_elapsed(int unit) const {
  // A counter without a frequency cannot be converted; report no time rather than a division by zero.
  if (frequency == 0) return 0.0;
  // 25000 counts at 10 MHz are 0.0025 seconds, returned as 2.5 for unit 1 and 2500 for unit 2.
  const double seconds = static_cast<double>(stop_count - start_count) / static_cast<double>(frequency);
  switch (unit) {
    case 1: return seconds * 1000.0;
    case 2: return seconds * 1000000.0;
    default: return seconds;
  }
}

void set_time_critical_priority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  Sleep(0);
}

void set_normal_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); }
