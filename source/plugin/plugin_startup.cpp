// Processing start-up: lengths, latency, buffers, the engine and the worker thread.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "cuda_runtime.h"
#include "gpu_convolution_engine.h"
#include "ir_worker.h"
#include "settings.h"
#include "vst_plugin.h"

namespace {

// Returns null on failure, so callers must check. The 32-byte aligned block must go back through
// _aligned_free; std::free would be the wrong heap call for it.
float* aligned_floats(int32_t count, bool cleared) {
  auto* block = static_cast<float*>(_aligned_malloc(static_cast<size_t>(count) * sizeof(float), 32));
  if (block && cleared) std::memset(block, 0, static_cast<size_t>(count) * sizeof(float));
  return block;
}

// Zeroed entries matter for clean-up: if a later allocation throws, the slots not yet filled are
// null, and _aligned_free ignores null.
template <class T>
T* cleared_array(int count) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

}  // namespace

// Fixes the lengths, then builds buffers, dry delay line, engine and worker in that order, so the
// worker runs only once the buffers it hands over exist. Any failure throws and leaves what was
// already made in the members, where destroy() finds it.
void VST_Plugin::initialise_processing() {
  const int32_t latency = get_latency_setting();
  // A setting outside 256 to 131072 falls back to 8192 and is not clamped to the nearer end.
  fir_length = (latency >= 256 && latency <= MAX_FIR_LENGTH) ? latency : 8192;
  int32_t block = get_cuda_block_size_setting();
  if (block < 64) block = 64;
  // The engine's block length: a quarter of the FIR, but never below the configured block. With a
  // FIR of 8192 and a block of 64, d is 2048 and the delay 4096 + 4096 = 8192. With a block of
  // 4096, d is 4096 and the delay grows to 12288.
  const int32_t d = fir_length / 4 > block ? fir_length / 4 : block;
  const int32_t delay = fir_length / 2 + 2 * d;
  setInitialDelay(delay);

  allocate_buffers();

  // Writing starts a full delay ahead of reading, over zeroed memory, so the dry path begins with
  // silence and lines up with the latency reported to the host. The extra max_block_size leaves
  // room for one largest block.
  dry_write_pos = delay;
  dry_read_pos = 0;
  dry_delay_length = delay + max_block_size;
  dry_delay_line = cleared_array<float*>(num_vst_channels);
  if (!dry_delay_line) throw std::runtime_error("Memory allocation error");
  for (int ch = 0; ch < 2; ++ch) {
    dry_delay_line[ch] = aligned_floats(dry_delay_length, true);
    if (!dry_delay_line[ch]) throw std::runtime_error("Memory allocation error");
  }

  // A locked plug-in gets no engine, yet still has its delay line and worker.
  if (!locked) start_gpu_engine(d);

  // The word class is needed because the member ir_worker hides the type of the same name.
  ir_worker = new class ir_worker(this);
  // Created suspended so that priority and name are set before it runs. If a step before
  // ResumeThread throws, end_thread later resumes the thread so that it can end.
  ir_thread = CreateThread(nullptr, 0, ir_thread_proc, ir_worker, CREATE_SUSPENDED, &ir_thread_id);
  if (!ir_thread)
    throw std::runtime_error("Thread creation error #1 (Instantiation). Processing will be disabled and plugin locked.");
  if (!SetThreadPriority(ir_thread, THREAD_PRIORITY_LOWEST))
    throw std::runtime_error(
        "Thread creation error #2 (failed setting priority class). Processing will be disabled and plugin locked.");
  ir_worker->set_name("IR Thread 1");
  ResumeThread(ir_thread);

  for (int i = 0; i < kNumPrograms; ++i) programs[i].set_defaults();
}

void VST_Plugin::allocate_buffers() {
  aligned_inputs = cleared_array<float*>(num_vst_channels);
  if (!aligned_inputs) throw std::runtime_error("Memory allocation error on aligned_inputs");
  for (int ch = 0; ch < num_vst_channels; ++ch) {
    aligned_inputs[ch] = aligned_floats(max_block_size, true);
    if (!aligned_inputs[ch]) throw std::runtime_error("Memory allocation error (aligned_inputs)");
  }

  aligned_multistage_outputs = cleared_array<float**>(1);
  if (!aligned_multistage_outputs)
    throw std::runtime_error("Memory allocation error on aligned_multistage_outputs (channel)");
  aligned_multistage_outputs[0] = cleared_array<float*>(num_vst_channels);
  if (!aligned_multistage_outputs[0])
    throw std::runtime_error("Memory allocation error on aligned_multistage_outputs (stage)");
  for (int ch = 0; ch < num_vst_channels; ++ch) {
    aligned_multistage_outputs[0][ch] = aligned_floats(max_block_size, true);
    if (!aligned_multistage_outputs[0][ch]) throw std::runtime_error("Memory allocation error (aligned_inputs)");
  }

  multichannel_fir_eq_load_buffer = cleared_array<float*>(2);
  if (!multichannel_fir_eq_load_buffer)
    throw std::runtime_error("malloc error on multichannel_fir_eq_load_buffer[channel_count]");
  // Sized for the longest FIR, whatever fir_length is now.
  for (int ch = 0; ch < 2; ++ch) {
    // Cleared although get_coeffs fills them: with "Filters" off the worker hands
    // these buffers over before any design ran.
    multichannel_fir_eq_load_buffer[ch] = aligned_floats(MAX_FIR_LENGTH, true);
    if (!multichannel_fir_eq_load_buffer[ch])
      throw std::runtime_error("malloc error on multichannel_fir_eq_load_buffer[channel_count]");
  }
}

// The strict release, which destroy() uses once start-up has completed: a missing buffer is then
// an error and throws. Pointers are nulled as they are freed, so none is left dangling if a later
// check throws.
void VST_Plugin::free_buffers() {
  if (!aligned_inputs) throw std::runtime_error("Memory deallocation error on aligned_inputs container");
  for (int ch = 0; ch < num_vst_channels; ++ch) {
    if (!aligned_inputs[ch]) throw std::runtime_error("Memory deallocation error (aligned_inputs)");
    _aligned_free(aligned_inputs[ch]);
    aligned_inputs[ch] = nullptr;
  }
  std::free(aligned_inputs);
  aligned_inputs = nullptr;

  if (!aligned_multistage_outputs)
    throw std::runtime_error("Memory deallocation error on aligned_inputs container");
  if (!aligned_multistage_outputs[0])
    throw std::runtime_error("Memory deallocation error (aligned_multistage_outputs: stage)");
  for (int ch = 0; ch < num_vst_channels; ++ch) {
    if (!aligned_multistage_outputs[0][ch])
      throw std::runtime_error("Memory deallocation error (aligned_multistage_outputs: num_vst_channels)");
    _aligned_free(aligned_multistage_outputs[0][ch]);
    aligned_multistage_outputs[0][ch] = nullptr;
  }
  std::free(aligned_multistage_outputs[0]);
  aligned_multistage_outputs[0] = nullptr;
  std::free(aligned_multistage_outputs);
  aligned_multistage_outputs = nullptr;

  free_fir_buffers();
}

// Shared by both release paths; does nothing when the container is already gone.
void VST_Plugin::free_fir_buffers() {
  if (!multichannel_fir_eq_load_buffer) return;
  for (int ch = 0; ch < 2; ++ch) _aligned_free(multichannel_fir_eq_load_buffer[ch]);
  std::free(multichannel_fir_eq_load_buffer);
  multichannel_fir_eq_load_buffer = nullptr;
}

// The release for a start-up that stopped part-way: containers may be missing and entries null,
// and neither is reported.
void VST_Plugin::free_buffers_quietly() {
  if (aligned_inputs) {
    for (int ch = 0; ch < num_vst_channels; ++ch) _aligned_free(aligned_inputs[ch]);
    std::free(aligned_inputs);
    aligned_inputs = nullptr;
  }
  if (aligned_multistage_outputs) {
    // The outer array can exist without its inner one, when the second allocation failed.
    if (aligned_multistage_outputs[0]) {
      for (int ch = 0; ch < num_vst_channels; ++ch) _aligned_free(aligned_multistage_outputs[0][ch]);
      std::free(aligned_multistage_outputs[0]);
    }
    std::free(aligned_multistage_outputs);
    aligned_multistage_outputs = nullptr;
  }
  free_fir_buffers();
}

void VST_Plugin::start_gpu_engine(int32_t block_length) {
  // Starting from 0 means a query that writes nothing counts as no device.
  int count = 0;
  cudaGetDeviceCount(&count);
  if (count < 1) {
    gpu_engine = nullptr;
    throw std::runtime_error("No Cuda devices available (Cuda device count of 0)");
  }
  cudaDeviceProp properties;
  std::memset(&properties, 0, sizeof properties);
  // Only device 0 is examined.
  cudaGetDeviceProperties(&properties, 0);
  if (properties.major == 9999 || properties.minor == 9999 || properties.minor == 4229796) {
    gpu_engine = nullptr;
    throw std::runtime_error("No Cuda devices available (Cuda device properties check fail)");
  }
  // On success the engine and its thread handle belong to the plug-in, and destroy() ends the
  // thread before deleting the engine.
  if (!create_gpu_convolution_engine(&gpu_engine, &gpu_thread, &gpu_thread_id, num_vst_channels, block_length)) {
    // Nulled so that destroy() does not try to stop or delete an engine that was never completed.
    gpu_engine = nullptr;
    throw std::runtime_error("Could not initialise device (possibly insufficient memory)");
  }
}
