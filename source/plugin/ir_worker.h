// The FIR worker "IR Thread 1".
//
// Woken through its own auto-reset event (by setParameter and setProgram, and by
// trigger_kill), it redesigns the linear-phase FIR when the plug-in's ir_dirty flag is
// set and hands the FIR buffers to the engine on every wake. It runs at the lowest
// thread priority and owns the FIR buffers between hand-overs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "win32.h"

class VST_Plugin;

class ir_worker {
 public:
  explicit ir_worker(VST_Plugin* plugin);
  ~ir_worker();
  ir_worker(const ir_worker&) = delete;
  ir_worker& operator=(const ir_worker&) = delete;

  void trigger_event();
  void trigger_kill();
  void release();
  void ThreadEntryPoint();
  void set_name(const std::string& text) { name = text; }

  // Progress, read only by tests, which cannot see the thread otherwise: the wakes asked for through
  // trigger_event, the ones the current or last round took up as it began, and the ones it has finished (the
  // FIR handed over, the lamp out).
  std::atomic<uint32_t> wakes_asked{0};
  std::atomic<uint32_t> wakes_taken{0};
  std::atomic<uint32_t> wakes_finished{0};

 private:
  void run_loop();

  std::atomic<bool> running{true};
  HANDLE event = nullptr;
  VST_Plugin* plugin;
  std::string name;
};

DWORD WINAPI ir_thread_proc(LPVOID worker);
