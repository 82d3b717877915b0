// Host-driven state changes and shut-down.
#include <cstdlib>
#include <stdexcept>

#include "cpu_convolution_engine.h"
#include "fir_cascaded_biquad.h"
#include "gpu_convolution_engine.h"
#include "aeffeditor.h"
#include "ir_worker.h"
#include "parameter_access.h"
#include "plugin_editor.h"
#include "plugin_messages.h"
#include "thread_stop.h"
#include "vst_plugin.h"

void VST_Plugin::request_recomputation() {
  // A start-up that failed before the lock was made has no worker either: nothing would
  // ever read the flag.
  if (!ir_lock_initialised) return;
  EnterCriticalSection(&ir_lock);
  ir_dirty = true;
  LeaveCriticalSection(&ir_lock);
  if (initialised && ir_worker) ir_worker->trigger_event();
}

void VST_Plugin::setParameter(VstInt32 index, float value) {
  try {
    if (index < 0 || index >= kNumParams) {
      if (plugin_editor* link = editor_link()) link->setParameter(index, value);
      return;
    }
    VST_Program& program = current();
    store_param(program, index, value);
    if (index == kParamFilters) {
      request_recomputation();
    } else if (index >= 2) {
      const float filters = load_param(program, kParamFilters);
      update_band((index - 2) / 5);
      if (filters > 0.0f) request_recomputation();
    }
    if (plugin_editor* link = editor_link()) link->setParameter(index, value);
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during setParameter");
  }
}

float VST_Plugin::getParameter(VstInt32 index) {
  if (!initialised || index < 0 || index >= kNumParams) return 0.0f;
  return load_param(current(), index);
}

void VST_Plugin::update_band(int band) {
  if (!fir_eq) return;
  const VST_Program& program = current();
  fir_eq->set_on(band, -1, load_param(program, band_param(band, 0)));
  fir_eq->set_frequency_normalised(band, -1, load_param(program, band_param(band, 2)));
  fir_eq->set_gain_normalised(band, -1, load_param(program, band_param(band, 3)));
  fir_eq->set_q_normalised(band, -1, load_param(program, band_param(band, 4)));
  fir_eq->set_mode_normalised(band, -1, load_param(program, band_param(band, 1)));
}

void VST_Plugin::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  try {
    curProgram = program;
    current_program.store(&programs[program], std::memory_order_release);
    for (int i = 0; i < kNumParams; ++i) setParameter(i, load_param(programs[program], i));
    request_recomputation();
  } catch (const std::exception& e) {
    show_error_box(message_window, std::string(e.what()) + ": Seen during setProgram");
  }
}

namespace {

// The rates the plug-in takes. Below twice the lowest band frequency (20 Hz) every band
// would sit above half the rate, where the design is unstable and the FIR overflows; from
// 2^31 on, the rate has no integer copy. Such a rate, from a host or a file's header, is
// refused like the non-finite ones the dispatcher stops: nothing changes.
constexpr float kLowestRate = 40.0f;
constexpr float kRateLimit = 2147483648.0f;

bool usable_rate(float rate) { return rate >= kLowestRate && rate < kRateLimit; }

}  // namespace

void VST_Plugin::setSampleRate(float rate) {
  if (!usable_rate(rate)) return;
  try {
    AudioEffectX::setSampleRate(rate);
    sample_rate_int = static_cast<int32_t>(rate);
    if (fir_eq) fir_eq->set_sample_rate(sample_rate_int);
    if (gpu_engine) gpu_engine->set_sample_rate(rate);
    if (initialised) setProgram(curProgram);
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during setSampleRate");
  }
}

void VST_Plugin::setBlockSize(VstInt32 size) { blockSize = size; }

void VST_Plugin::update_host_display() { updateDisplay(); }

plugin_editor* VST_Plugin::editor_link() const { return dynamic_cast<plugin_editor*>(editor); }

void VST_Plugin::show_busy_indicator() {
  if (plugin_editor* link = editor_link()) link->set_busy_lamp(1.0f);
}

void VST_Plugin::hide_busy_indicator() {
  if (plugin_editor* link = editor_link())
    if (link->set_busy_lamp(0.0f)) link->refresh_plot();
}

VST_Plugin::~VST_Plugin() {
  try {
    destroy();
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during destructor");
  }
}

void VST_Plugin::destroy() {
  if (ir_worker) {
    end_thread(*ir_worker, ir_thread);
    delete ir_worker;  // closes its event
    ir_worker = nullptr;
  }
  if (gpu_engine) {
    end_thread(*gpu_engine, gpu_thread);
    delete gpu_engine;
    gpu_engine = nullptr;
  }
  // Only create_cpu_engine makes one; the plug-in owns it like the other engine.
  delete cpu_engine;
  cpu_engine = nullptr;
  delete[] programs;
  programs = nullptr;
  current_program = nullptr;
  delete fir_eq;
  fir_eq = nullptr;
  if (dry_delay_line) {
    for (int ch = 0; ch < 2; ++ch) _aligned_free(dry_delay_line[ch]);
    std::free(dry_delay_line);
    dry_delay_line = nullptr;
  }
  if (initialised)
    free_buffers();
  else
    free_buffers_quietly();
  if (ir_lock_initialised) {
    DeleteCriticalSection(&ir_lock);
    ir_lock_initialised = false;
  }
}
