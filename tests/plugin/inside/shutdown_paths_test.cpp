// The plug-in class linked in, for the paths a host cannot steer: a start-up that fails before the plug-in's
// lock exists, and a shut-down whose wake of a thread fails.
#include <gtest/gtest.h>

#include <atomic>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ir_worker.h"
#include "message_boxes.h"
#include "temp_root.h"
#include "thread_stop.h"
#include "vst_plugin.h"

namespace {

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

BOOL no_instruction_runs(void (*)(void)) { return FALSE; }

// The processor has no SSE while the object lives.
struct processor_without_sse {
  processor_without_sse() { win32_set_probe_handler(no_instruction_runs); }
  ~processor_without_sse() { win32_set_probe_handler(nullptr); }
};

// The worker's thread procedure, and a mark set once it has returned.
struct worker_run {
  ir_worker* worker;
  std::atomic<bool> ended{false};
};

DWORD WINAPI run_worker(LPVOID run) {
  auto* self = static_cast<worker_run*>(run);
  ir_thread_proc(self->worker);
  self->ended = true;
  return 1;
}

// Start-up stops at the processor check, before the lock is made. The object is built over memory that
// holds no zeros, as memory the host's allocator hands out may, so a lock that was never made is not
// usable by chance. Parameters, programs and chunks are still stored, and nothing touches that lock
// (the thread sanitizer reports an unlock of a lock that was never made).
TEST(StartupFailure, BeforeTheLockValuesAreStoredAndNothingLocks) {
  temp_root root;
  processor_without_sse processor;
  message_box_recorder boxes;
  void* storage = std::aligned_alloc(alignof(VST_Plugin), (sizeof(VST_Plugin) + 63) / 64 * 64);
  ASSERT_NE(storage, nullptr);
  std::memset(storage, 0xFF, sizeof(VST_Plugin));
  auto* plugin = new (storage) VST_Plugin(host);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.all()[0].text, "SSE instruction set required (Pentium III/Athlon XP or above).: Seen during constructor");
  ASSERT_FALSE(plugin->is_initialised());

  plugin->setParameter(1, 0.0f);  // "Filters"
  plugin->setParameter(12, 1.0f);  // a band value while "Filters" is off
  plugin->setParameter(1, 1.0f);
  plugin->setParameter(12, 0.75f);  // and while it is on
  plugin->setProgram(3);
  EXPECT_EQ(plugin->getProgram(), 3);
  std::vector<unsigned char> record(532, 0);
  std::memcpy(record.data(), "Stored", 7);
  const float gain = 0.25f;
  std::memcpy(record.data() + 24, &gain, sizeof gain);
  EXPECT_EQ(plugin->setChunk(record.data(), 532, true), 1);
  void* stored = nullptr;
  ASSERT_EQ(plugin->getChunk(&stored, true), 532);
  EXPECT_EQ(std::memcmp(stored, record.data(), 532), 0);
  std::vector<unsigned char> bank(25536, 0);
  EXPECT_EQ(plugin->setChunk(bank.data(), 25536, false), 1);
  plugin->setSampleRate(48000.0f);
  EXPECT_EQ(boxes.count(), 1u);

  plugin->~VST_Plugin();
  std::free(storage);
  EXPECT_EQ(boxes.count(), 1u);
}

// A thread whose wake fails at shut-down is still let run and waited for: it saw its running flag cleared,
// its own wait on the broken event fails too, so it ends before the library can go. The failure is reported.
// The worker here was never resumed (as a start-up that failed half-way leaves it), so it cannot be inside
// its wait when the event breaks.
TEST(ShutdownWakeFailure, TheThreadIsStillWaitedFor) {
  temp_root root;
  message_box_recorder boxes;
  ir_worker worker(nullptr);
  worker_run run{&worker};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, run_worker, &run, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  worker.release();  // its event is gone: the wake will fail

  end_thread(worker, thread);
  EXPECT_EQ(thread, nullptr);
  EXPECT_TRUE(run.ended) << "the worker's thread outlived the shut-down";
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.all()[0].text,
            "Thread error (SetEvent). Processing will be disabled and plugin locked.: Seen during destructor");
  EXPECT_EQ(boxes.all()[0].owner, nullptr);
}

}  // namespace
