// The plug-in's FIR worker and engine as tests wait on them: through the worker's progress counters and the
// engine's state, instead of a time that a busy machine may outlast.
#pragma once

#include "gpu_convolution_engine.h"
#include "ir_worker.h"
#include "vst_plugin.h"
#include "wait_for.h"

// Every wake asked for so far is served: its FIR handed over, the lamp out.
inline bool worker_caught_up(const ir_worker& worker) {
  return worker.wakes_finished.load() == worker.wakes_asked.load();
}

// Waits until the worker has caught up with every change made so far.
inline bool wait_for_worker(const VST_Plugin& plugin) {
  const ir_worker* worker = plugin.get_ir_worker();
  return worker != nullptr && wait_for([worker] { return worker_caught_up(*worker); });
}

// Waits until the engine serves and has been handed the FIR of every change made so far.
inline bool wait_for_fir(const VST_Plugin& plugin) {
  const gpu_convolution_engine* engine = plugin.get_gpu_engine();
  return engine != nullptr && wait_for_worker(plugin) && wait_for([engine] { return !engine->disabled.load(); });
}
