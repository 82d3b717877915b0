// A stopwatch that measures an interval in processor cycles and in wall-clock time, and the calling thread's
// priority switches that go with measuring. Measuring tools only: the plug-in does not use them.
#pragma once

#include <cstdint>

class CTimer {
 public:
  CTimer();
  virtual ~CTimer();

  void refresh_frequency();
  void start();
  void stop();

  // Cycles between start and stop; the difference is unsigned, so a wrapped counter still gives a count.
  uint64_t get_cycles() const;
  double get_cycles_per(int n) const;
  // Seconds between start and stop; unit 1 gives milliseconds, 2 microseconds. 0 before any measurement.
  double get_elapsed(int unit) const;

 protected:
  uint64_t start_stamp;
  uint64_t stop_stamp;
  int64_t frequency;
  int64_t start_count;
  int64_t stop_count;
};

// Raises the calling thread to time-critical and gives up the rest of its time slice.
void set_time_critical_priority();
// Puts the calling thread back to normal priority.
void set_normal_priority();
