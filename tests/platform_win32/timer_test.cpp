// CTimer and the priority switches.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>

#include "timer.h"
#include "win32.h"

namespace {

// Places chosen stamps and counts, as a measurement would have left them.
class staged_timer : public CTimer {
 public:
  void stage(uint64_t start, uint64_t stop, int64_t first, int64_t last) {
    start_stamp = start;
    stop_stamp = stop;
    start_count = first;
    stop_count = last;
  }
  int64_t ticks_per_second() const { return frequency; }
};

TEST(CTimer, ElapsedIsZeroBeforeAnyMeasurement) {
  CTimer timer;
  for (int unit : {0, 1, 2, 3, -1}) EXPECT_EQ(timer.get_elapsed(unit), 0.0) << unit;
  EXPECT_EQ(timer.get_cycles(), 0u);
  EXPECT_EQ(timer.get_cycles_per(10), 0.0);
}

TEST(CTimer, UnitsScaleTheSeconds) {
  staged_timer timer;
  const int64_t f = timer.ticks_per_second();
  ASSERT_GT(f, 0);
  timer.stage(0, 0, 5 * f, 5 * f + f / 4);
  EXPECT_DOUBLE_EQ(timer.get_elapsed(0), 0.25);
  EXPECT_DOUBLE_EQ(timer.get_elapsed(1), 250.0);
  EXPECT_DOUBLE_EQ(timer.get_elapsed(2), 250000.0);
  EXPECT_DOUBLE_EQ(timer.get_elapsed(7), 0.25) << "any other selector gives seconds";
}

TEST(CTimer, CycleDifferenceIsUnsigned) {
  staged_timer timer;
  timer.stage(0, 0x8000000000000000ull, 0, 0);
  EXPECT_EQ(timer.get_cycles(), 0x8000000000000000ull);
  EXPECT_DOUBLE_EQ(timer.get_cycles_per(2), 4611686018427387904.0);
  EXPECT_GT(timer.get_cycles_per(1), 0.0);
  // A counter that wrapped between start and stop still gives the cycles in between.
  timer.stage(0xFFFFFFFFFFFFFFF0ull, 0x10, 0, 0);
  EXPECT_EQ(timer.get_cycles(), 0x20u);
}

TEST(CTimer, MeasuresARealInterval) {
  CTimer timer;
  timer.start();
  Sleep(20);
  timer.stop();
  EXPECT_GE(timer.get_elapsed(1), 19.0);
  EXPECT_LT(timer.get_elapsed(0), 10.0);
  EXPECT_GT(timer.get_cycles(), 0u);
  timer.refresh_frequency();
  EXPECT_GE(timer.get_elapsed(2), 19000.0);
}

// Raising may be refused by the OS; neither switch may fail loudly, and normal brings back the base priority
// where the OS lets it.
TEST(Priority, SwitchesRunOnTheCallingThread) {
  errno = 0;
  const int before = getpriority(PRIO_PROCESS, 0);
  set_time_critical_priority();
  set_normal_priority();
  const int after = getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(after, before);
}

}  // namespace
