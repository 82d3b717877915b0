// Ending one of the plug-in's own threads (the FIR worker's, the engine's) at shut-down.
#pragma once

#include <exception>
#include <string>

#include "plugin_messages.h"
#include "win32.h"

// `owner.trigger_kill()` clears the thread's running flag and wakes it; then the thread is
// let run (start-up may have left the worker suspended; a running thread is not affected)
// and waited for without a time-out, and its handle is closed.
//
// A wake that fails is reported as the destructor reports its failures, and the thread is
// waited for all the same: it saw its flag cleared before the wake, and its own wait on
// the broken event fails too, so it ends. It must not outlive the library, which the
// host may unload right after the destructor.
template <class Owner>
void end_thread(Owner& owner, HANDLE& thread) {
  try {
    owner.trigger_kill();
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during destructor");
  }
  if (!thread) return;
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
}
