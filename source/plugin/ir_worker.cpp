/*
 * Runs the worker thread that redesigns the FIR and hands it to the engine. ir_thread_proc enters
 * ThreadEntryPoint, which calls run_loop and reports what it throws in a message box; the thread
 * then ends. run_loop waits on the event that trigger_event and trigger_kill set, and leaves once
 * running is false. The plug-in's ir_dirty flag, read and cleared under ir_lock, decides whether a
 * round redesigns the FIR before handing it over.
 */
#include "ir_worker.h"

#include <stdexcept>

#include "fir_cascaded_biquad.h"
#include "gpu_convolution_engine.h"
#include "parameter_access.h"
#include "plugin_messages.h"
#include "vst_plugin.h"

namespace {
constexpr const char* kSetEventError = "Thread error (SetEvent). Processing will be disabled and plugin locked.";
}

ir_worker::ir_worker(VST_Plugin* owner) : plugin(owner) {
  // Created unsignalled, so run_loop blocks until the first trigger. Triggers that arrive during
  // one round merge into a single further wake.
  event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!event)
    throw std::runtime_error("Thread creation error #2 (CreateEvent). Processing will be disabled and plugin locked.");
}

ir_worker::~ir_worker() { release(); }

void ir_worker::trigger_event() {
  wakes_asked.fetch_add(1);
  if (!SetEvent(event)) throw std::runtime_error(kSetEventError);
}

void ir_worker::trigger_kill() {
  // Cleared before the event is set, so the woken thread sees false and leaves the loop. A round
  // already under way finishes first.
  running = false;
  if (!SetEvent(event)) throw std::runtime_error(kSetEventError);
}

void ir_worker::release() {
  if (event) CloseHandle(event);
  event = nullptr;
  name.clear();
}

void ir_worker::ThreadEntryPoint() {
  try {
    run_loop();
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during ThreadEntryPoint (main thread loop)");
  } catch (...) {
    show_error_box(nullptr, "Unhandled exception in thread process loop, contact Quorbel technical support.");
  }
}

void ir_worker::run_loop() {
  WaitForSingleObject(event, INFINITE);
  while (running) {
    // Taken at the start, so later requests are not counted as done: with 3 asked now and 5 by the
    // end, wakes_finished becomes 3.
    const uint32_t taken = wakes_asked.load();
    wakes_taken.store(taken);
    plugin->show_busy_indicator();
    EnterCriticalSection(&plugin->ir_lock);
    const bool dirty = plugin->ir_dirty;
    LeaveCriticalSection(&plugin->ir_lock);
    if (dirty) {
      // Changes that arrive meanwhile (the rest of a program's values) join this design.
      Sleep(50);
      EnterCriticalSection(&plugin->ir_lock);
      // Cleared before the design starts, so a flag set during get_coeffs survives for the next
      // wake.
      plugin->ir_dirty = false;
      LeaveCriticalSection(&plugin->ir_lock);
      if (plugin->fir_length > MAX_FIR_LENGTH) throw std::runtime_error("Maximal FIR length exceeded");
      if (load_param(plugin->current(), kParamFilters) > 0.0f)
        plugin->fir_eq->get_coeffs(plugin->multichannel_fir_eq_load_buffer, plugin->fir_length, true);
    }
    Sleep(100);
    if (plugin->gpu_engine)
      plugin->gpu_engine->load_ir_data(plugin->multichannel_fir_eq_load_buffer, plugin->fir_length);
    plugin->hide_busy_indicator();
    wakes_finished.store(taken);
    WaitForSingleObject(event, INFINITE);
  }
}

DWORD WINAPI ir_thread_proc(LPVOID worker) {
  static_cast<ir_worker*>(worker)->ThreadEntryPoint();
  return 1;
}
