// The engine thread "Cuda Thread 1", the audio thread's block streaming and the block convolution.
#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "cuda_functions.h"
#include "engine_lock.h"
#include "gpu_convolution_engine.h"
#include "message_title.h"
#include "partition_tree.h"
#include "settings.h"

namespace {

constexpr const char* kAllocationFailure =
    "One or more plug-in instances failed to load (typically out of GPU memory)";
constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;

// No owner window: the box comes from the engine's own thread, which has none.
void show_error(const std::string& text, const char* title) { MessageBoxA(nullptr, text.c_str(), title, kErrorBox); }

// The driver library from the Windows folder, then the runtime and the FFT library from the installation's
// Resources folder. Throws the message of the first library that cannot be loaded.
void load_cuda_libraries(HMODULE (&modules)[3]) {
  char windows_dir[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(windows_dir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) windows_dir[0] = '\0';
  std::string install_dir;
  get_install_dir(install_dir);

  const std::string paths[3] = {
      std::string(windows_dir) + WIN32_SEPARATOR "system32" WIN32_SEPARATOR "nvcuda.dll",
      install_dir + "Resources" WIN32_SEPARATOR "cudart32_30_14.dll",
      install_dir + "Resources" WIN32_SEPARATOR "cufft32_30_14.dll",
  };
  const char* const missing[3] = {
      "Cannot find Cuda resources (nvcuda.dll), please reinstall application or copy this file into the Windows "
      "System32 folder",
      "Cannot find Cuda resources (cudart32_30_14.dll), please reinstall application or copy this file into the "
      "Windows System32 folder",
      "Cannot find Cuda resources (cufft32_30_14.dll), please reinstall application or copy this file into the "
      "Windows System32 folder",
  };
  for (int k = 0; k < 3; ++k) {
    modules[k] = LoadLibraryA(paths[k].c_str());
    if (modules[k] == nullptr) throw std::runtime_error(missing[k]);
  }
}

}  // namespace

bool create_gpu_convolution_engine(gpu_convolution_engine** engine, HANDLE* thread, DWORD* thread_id, int channels,
                                   int block_length) {
  if (engine == nullptr || thread == nullptr || thread_id == nullptr) return false;
  *engine = nullptr;
  *thread = nullptr;
  // The block streaming divides by the block length; an engine without channels or samples has nothing to do.
  if (channels < 1 || block_length < 1) return false;
  try {
    *engine = new gpu_convolution_engine(channels, block_length);
  } catch (...) {
    *engine = nullptr;
    return false;
  }
  *thread = CreateThread(nullptr, 0, cuda_thread_proc, *engine, CREATE_SUSPENDED, thread_id);
  if (*thread == nullptr) {
    // No thread ever saw the engine, so it can go at once; the caller keeps none.
    delete *engine;
    *engine = nullptr;
    return false;
  }
  (*engine)->name = "Cuda Thread 1";
  if (ResumeThread(*thread) == static_cast<DWORD>(-1)) {
    // Only a handle that is not a thread refuses to resume, so no thread will ever see the engine.
    CloseHandle(*thread);
    *thread = nullptr;
    delete *engine;
    *engine = nullptr;
    return false;
  }
  return true;
}

DWORD WINAPI cuda_thread_proc(LPVOID engine) {
  static_cast<gpu_convolution_engine*>(engine)->ThreadEntryPoint();
  return 1;
}

void gpu_convolution_engine::trigger_event() {
  if (!SetEvent(event)) throw std::runtime_error("Thread error (SetEvent) on trigger_event.");
}

void gpu_convolution_engine::trigger_kill() {
  running = false;
  if (!SetEvent(event)) throw std::runtime_error("Thread error (SetEvent) on trigger_kill.");
}

void gpu_convolution_engine::ThreadEntryPoint() {
  HMODULE modules[3] = {};
  try {
    load_cuda_libraries(modules);
  } catch (const std::exception& failure) {
    // Nothing was allocated; the engine stays disabled and the plug-in's outputs are left to it.
    show_error(failure.what(), kMessageTitle);
    for (HMODULE module : modules)
      if (module != nullptr) FreeLibrary(module);
    disabled = true;
    running = false;
    return;
  }

  bool allocated = false;
  EnterCriticalSection(&lock);
  try {
    if (cudaSetDeviceFlags(cudaDeviceBlockingSync) != cudaSuccess)
      throw std::runtime_error("Failed to initialise scheduling scheme");
    allocate_host_device_transfer_memory();
    allocate_convolution_memory();
    cudaThreadSynchronize();
    disabled = false;
    allocated = true;
  } catch (const std::exception&) {
    disabled = true;
  }
  LeaveCriticalSection(&lock);

  if (!allocated) {
    // The box does not wait for the lock; process never touched the blocks, since disabled was never cleared,
    // so what was allocated can go now.
    show_error(kAllocationFailure, kMessageTitle);
    release_after_failure();
  } else {
    bool failed = false;  // the upload or the loop failed
    while (running && !disabled) {
      try {
        WaitForSingleObject(event, INFINITE);
        if (ir_awaiting && !disabled) {
          if (!running) break;
          try {
            load_awaiting_ir_to_device();
          } catch (const std::exception&) {
            disabled = true;
            failed = true;
          }
        }
        if (!running) break;
        if (!disabled) convolve_block();
      } catch (const std::exception& failure) {
        show_error(std::string(failure.what()) + " (thread entry point, main while loop)", "Quorbel");
        disabled = true;
        failed = true;
      }
    }
    disabled = true;

    if (failed) {
      // The audio thread may still be inside process, past its test of disabled: the exchange blocks stay
      // until the plug-in stops the engine, and are released then.
      while (running) WaitForSingleObject(event, INFINITE);
    }
    EnterCriticalSection(&lock);
    try {
      free_convolution_memory();
      free_host_device_transfer_memory();
    } catch (const std::exception& failure) {
      show_error(std::string(failure.what()) + " (thread entry point deallocate)", "Quorbel");
      disabled = true;
    }
    LeaveCriticalSection(&lock);
  }

  for (HMODULE module : modules) FreeLibrary(module);
  running = false;
}

void gpu_convolution_engine::release_after_failure() {
  EnterCriticalSection(&lock);
  try {
    free_convolution_memory();
  } catch (const std::exception&) {
  }
  try {
    free_host_device_transfer_memory();
  } catch (const std::exception&) {
  }
  LeaveCriticalSection(&lock);
}

void gpu_convolution_engine::process(float** in, float** out, int n) {
  if (disabled) return;
  const size_t sample = sizeof(float);
  int remaining = n;
  while (remaining > 0) {
    if (disabled) return;
    const int chunk = std::min(remaining, block_length - block_position);
    const int offset = n - remaining;
    for (int32_t c = 0; c < channels; ++c)
      std::memcpy(input_blocks[c][0] + block_position, in[c] + offset, static_cast<size_t>(chunk) * sample);
    for (int32_t c = 0; c < channels; ++c)
      std::memcpy(out[c] + offset, output_blocks[c][0] + block_position, static_cast<size_t>(chunk) * sample);

    if (block_position + chunk == block_length) {
      if (!wait_while_busy()) return;
      for (int32_t c = 0; c < channels; ++c) {
        EnterCriticalSection(&lock);
        std::swap(input_blocks[c][0], input_blocks[c][1]);
        std::swap(output_blocks[c][0], output_blocks[c][1]);
        LeaveCriticalSection(&lock);
      }
      busy = true;
      trigger_event();
    }
    block_position = (block_position + chunk) % block_length;
    remaining -= chunk;
  }
}

bool gpu_convolution_engine::wait_while_busy() {
  while (busy) {
    // An engine that stopped with a block pending never clears busy; waiting on would hang the host.
    if (disabled) return false;
    timeBeginPeriod(1);
    Sleep(1);
    timeEndPeriod(1);
  }
  return true;
}

void gpu_convolution_engine::restart_without_history() {
  if (disabled) return;
  // Once busy is clear the engine thread leaves the exchange blocks alone until the next hand-over.
  if (!wait_while_busy()) return;
  const size_t block_bytes = static_cast<size_t>(block_length) * sizeof(float);
  for (int32_t c = 0; c < channels; ++c) {
    // The other input block is filled whole before it is handed over; the current one holds old samples below
    // block_position, and both output blocks are read before the first new result.
    std::memset(input_blocks[c][0], 0, block_bytes);
    std::memset(output_blocks[c][0], 0, block_bytes);
    std::memset(output_blocks[c][1], 0, block_bytes);
  }
  restart_awaiting = true;
}

void gpu_convolution_engine::clear_history() {
  // Like the block's own device calls, these are not tested.
  const size_t spectra_bytes = static_cast<size_t>(partition_count) * bin_count * sizeof(cufftComplex);
  const size_t time_bytes = static_cast<size_t>(fft_length) * sizeof(float);
  for (int32_t c = 0; c < channels; ++c) {
    cudaMemset(input_spectra[c], 0, spectra_bytes);
    cudaMemset(accumulator[c], 0, spectra_bytes);
    cudaMemset(time_current[c], 0, time_bytes);
    cudaMemset(time_previous[c], 0, time_bytes);
  }
  ring_slot = 0;
}

void gpu_convolution_engine::convolve_block() {
  engine_lock guard(lock);
  if (!disabled) {
    if (restart_awaiting.exchange(false)) clear_history();
    const int b = block_length;
    const int B = bin_count;
    const int N = fft_length;
    const int P = partition_count;
    const int s = ring_slot;
    const size_t block_bytes = static_cast<size_t>(b) * sizeof(float);
    const size_t slot_bytes = static_cast<size_t>(B) * sizeof(cufftComplex);

    for (int32_t c = 0; c < channels; ++c) std::memcpy(staging + static_cast<size_t>(c) * b, input_blocks[c][1], block_bytes);
    cudaMemcpy(device_io, staging, static_cast<size_t>(channels) * block_bytes, cudaMemcpyHostToDevice);

    for (int32_t c = 0; c < channels; ++c) {
      cufftComplex* slot = input_spectra[c] + static_cast<size_t>(s) * B;
      cudaMemset(slot, 0, slot_bytes);
      launch_global_device_copy(device_io + static_cast<size_t>(c) * b, reinterpret_cast<float*>(slot), b);
      cufftExecR2C(forward_plan, reinterpret_cast<cufftReal*>(slot), slot);
    }

    // Partition k of the accumulator: the input spectrum k blocks old times impulse-response partition k. The
    // ring runs backwards, so slots s..P-1 hold ages 0..P-s-1 and slots 0..s-1 the older ones.
    cudaStream_t stream = streams != nullptr ? streams[0] : nullptr;
    for (int32_t c = 0; c < channels; ++c) {
      const size_t head = static_cast<size_t>(P - s) * B;
      launch_complex_mul_vector(input_spectra[c] + static_cast<size_t>(s) * B, ir_spectra[c], accumulator[c],
                                static_cast<int>(head), stream);
      if (s > 0)
        launch_complex_mul_vector(input_spectra[c], ir_spectra[c] + head, accumulator[c] + head, s * B, stream);
      for (const partition_sum_step& step : partition_sum_steps(P))
        launch_complex_add_vector_in_place(accumulator[c], accumulator[c] + static_cast<size_t>(step.from) * B,
                                           step.count * B, stream);
    }
    ring_slot = (s + P - 1) % P;

    // Overlap-add: this block's first half plus the previous block's tail; 1/N undoes the unnormalised pair of
    // transforms.
    const float scale = output_gain / static_cast<float>(N);
    for (int32_t c = 0; c < channels; ++c) {
      std::swap(time_current[c], time_previous[c]);
      cufftExecC2R(inverse_plan, accumulator[c], time_current[c]);
      launch_global_device_add_vector_mul_scalar(time_current[c], time_previous[c] + b,
                                                 device_io + static_cast<size_t>(c) * b, scale, b);
    }
    cudaMemcpy(staging, device_io, static_cast<size_t>(channels) * block_bytes, cudaMemcpyDeviceToHost);
    for (int32_t c = 0; c < channels; ++c)
      std::memcpy(output_blocks[c][1], staging + static_cast<size_t>(c) * b, block_bytes);
  }
  busy = false;
}
