// The audio callback and the latency-matching dry delay line.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dsp.h"
#include "gpu_convolution_engine.h"
#include "parameter_access.h"
#include "plugin_messages.h"
#include "vst_plugin.h"

// Works on copies: the input goes to aligned_inputs, the engine writes its result to stage, and
// the delay line then replaces aligned_inputs with the delayed input, which becomes the output
// when Filters is 0.
void VST_Plugin::processReplacing(float** inputs, float** outputs, VstInt32 n) {
  dsp_set_daz_mode(1);
  uint32_t saved_underflow_mask = 0;
  dsp_set_ftz_mode(1, &saved_underflow_mask);
  try {
    if (!initialised || n > max_block_size || n > kMaxBlockSize) {
      // A negative n would turn into a huge size_t in memset.
      if (n > 0)
        for (int ch = 0; ch < 2; ++ch) std::memset(outputs[ch], 0, static_cast<size_t>(n) * sizeof(float));
      return;
    }
    if (n <= 0) return;

    const VST_Program& program = current();
    for (int ch = 0; ch < 2; ++ch) dsp_vec_copy(inputs[ch], aligned_inputs[ch], n);
    float** stage = aligned_multistage_outputs[0];
    // With Filters on but no engine, this cleared buffer is what goes out, as silence.
    for (int ch = 0; ch < num_vst_channels; ++ch) std::memset(stage[ch], 0, static_cast<size_t>(n) * sizeof(float));
    const bool filters_on = load_param(program, kParamFilters) != 0.0f;
    if (filters_on && gpu_engine) {
      // engine_streaming is false after resume or a block with Filters off; the restart keeps
      // audio from before the gap out of the new output.
      if (!engine_streaming.load(std::memory_order_relaxed)) gpu_engine->restart_without_history();
      gpu_engine->process(aligned_inputs, stage, n);
    }
    engine_streaming.store(filters_on, std::memory_order_relaxed);

    // Runs with Filters on as well, so the dry history is current when they are switched off. It
    // must follow process, because it overwrites the engine's input.
    process_dry_delay_line(aligned_inputs, n);

    if (load_param(program, kParamFilters) == 0.0f)
      for (int ch = 0; ch < num_vst_channels; ++ch) dsp_vec_copy(aligned_inputs[ch], stage[ch], n);

    const float gain = output_gain(program);
    for (int ch = 0; ch < num_vst_channels; ++ch) {
      dsp_vec_scale_inplace(gain, stage[ch], n);
      std::memcpy(outputs[ch], stage[ch], static_cast<size_t>(n) * sizeof(float));
    }
  } catch (const std::exception& e) {
    show_error_box(nullptr, std::string(e.what()) + ": Seen during process_replacing");
  } catch (...) {
    show_error_box(nullptr, "Unhandled exception: Seen during process_replacing");
  }
}

void VST_Plugin::process_dry_delay_line(float** buffers, int32_t n) {
  // A block longer than the ring would overwrite its own samples before they are read.
  if (n > dry_delay_length) throw std::runtime_error("Received too many samples for dry delay line.");
  if (!buffers || !buffers[0] || !dry_delay_line || !dry_delay_line[0])
    throw std::runtime_error("Dry delay line null pointer error.");

  // Write before reading, so one buffer serves in place.
  for (int32_t r = n; r > 0;) {
    // Stops at the ring's end and wraps: with length 1000, position 900 and n 256, the first pass
    // copies 100 samples, the second 156 from position 0.
    const int32_t c = std::min(r, dry_delay_length - dry_write_pos);
    for (int ch = 0; ch < 2; ++ch) dsp_vec_copy(buffers[ch] + (n - r), dry_delay_line[ch] + dry_write_pos, c);
    dry_write_pos = (dry_write_pos + c) % dry_delay_length;
    r -= c;
  }
  int32_t read = 0;
  for (int32_t r = n; r > 0;) {
    // Both positions advance by n per call, so their distance, the delay, stays constant. Length
    // 1000, write 900 and read 400 give 500 samples.
    const int32_t c = std::min(r, dry_delay_length - dry_read_pos);
    for (int ch = 0; ch < 2; ++ch) dsp_vec_copy(dry_delay_line[ch] + dry_read_pos, buffers[ch] + (n - r), c);
    dry_read_pos = (dry_read_pos + c) % dry_delay_length;
    read += c;
    r -= c;
  }
  if (read != n) throw std::runtime_error("Processed incorrect number of samples in main body (dry delay line).");
}

// Clears the sound but keeps both ring positions, and with them the delay. The next filtered block
// restarts the engine without history.
void VST_Plugin::resume() {
  engine_streaming = false;
  if (!dry_delay_line) return;
  for (int ch = 0; ch < 2; ++ch)
    if (dry_delay_line[ch]) std::memset(dry_delay_line[ch], 0, static_cast<size_t>(dry_delay_length) * sizeof(float));
}
