// The processor-side engine for the plug-in. Nothing in the plug-in creates it: start-up always makes the GPU
// engine.
#include <stdexcept>

#include "cpu_convolution_engine.h"
#include "plugin_messages.h"
#include "vst_plugin.h"

namespace {

void release(cpu_convolution_engine*& engine) noexcept {
  try {
    delete engine;
  } catch (const std::exception&) {
    // Its release fails only on a piece that is missing; the object is freed all the same.
  }
  engine = nullptr;
}

}  // namespace

void VST_Plugin::create_cpu_engine(int transform_length) {
  cpu_convolution_engine* engine = nullptr;
  try {
    engine = new cpu_convolution_engine(num_vst_channels, transform_length);
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during constructor");
    release(cpu_engine);
    return;
  }
  // A second call replaces the engine instead of losing the first.
  release(cpu_engine);
  cpu_engine = engine;
}
