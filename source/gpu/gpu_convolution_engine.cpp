// The engine object: construction, the exchange and device memory, and the small queries.
#include "gpu_convolution_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine_lock.h"

namespace {

// Asks for at least one element, so a null result means failure even for a count of 0. The zeroed
// entries read as null pointers, which the release methods take to mean that nothing was allocated
// there.
template <class T>
T* zeroed_table(int32_t count) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(std::max(count, 1)), sizeof(T)));
}

constexpr int32_t kReserveBytes = 31457280;  // 30 MiB for the runtime's and the plans' own needs

}  // namespace

// A block of 512 gives a transform length of 1024 and 513 bins, because a real transform of N
// samples has N/2 + 1 distinct complex bins. The engine starts disabled, so process returns at
// once until the engine thread has finished allocating.
gpu_convolution_engine::gpu_convolution_engine(int channel_count, int block)
    : running(true),
      busy(false),
      channels(channel_count),
      block_length(block),
      fft_length(2 * block),
      bin_count(block + 1),
      disabled(true),
      ir_awaiting(false),
      restart_awaiting(false) {
  InitializeCriticalSection(&lock);
  // The event resets itself as a wait returns. A signal sent before the wait is kept, but several
  // sent before one wait wake the thread once.
  event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // A constructor that throws gets no destructor call, so the lock has to be deleted here.
  if (event == nullptr) {
    DeleteCriticalSection(&lock);
    throw std::runtime_error("Thread creation error #2 (CreateEvent).");
  }
}

// The engine thread must be finished by now: it waits on the event and takes the lock, and both
// are destroyed here.
gpu_convolution_engine::~gpu_convolution_engine() {
  free_ir_copies();
  CloseHandle(event);
  event = nullptr;
  DeleteCriticalSection(&lock);
  name.clear();
}

void gpu_convolution_engine::set_sample_rate(float rate) { sample_rate = rate; }

// convolve_block folds the gain into its 1/N scale once per block, so one value covers every
// channel of that block. A gain of 1 with N = 1024 scales by 1/1024.
void gpu_convolution_engine::set_output_gain(float gain) { output_gain = gain; }

int32_t gpu_convolution_engine::get_block_length() const { return block_length; }

// Before the allocation and after a release device_bytes is 0, and the answer is the reserve
// alone.
int32_t gpu_convolution_engine::get_device_memory_requirement() const { return device_bytes + kReserveBytes; }

int32_t gpu_convolution_engine::get_usage() const {
  return static_cast<int32_t>(std::clamp(usage, 0.0f, 100.0f));
}

size_t gpu_convolution_engine::get_device_total_memory() {
  int count = 0;
  if (cudaGetDeviceCount(&count) != cudaSuccess || count < 1) return 0;
  cudaDeviceProp properties;
  std::memset(&properties, 0, sizeof properties);
  if (cudaGetDeviceProperties(&properties, 0) != cudaSuccess) return 0;
  return properties.totalGlobalMem;
}

// With 2 channels and a block of 512 samples, staging takes 4096 bytes and each exchange block
// 2048. A failure throws with the blocks made so far still recorded in the tables, and
// free_host_device_transfer_memory then releases them.
void gpu_convolution_engine::allocate_host_device_transfer_memory() {
  const size_t block_bytes = static_cast<size_t>(block_length) * sizeof(float);
  input_blocks = zeroed_table<float**>(channels);
  output_blocks = zeroed_table<float**>(channels);
  // The tables are tiny; a heap that cannot give them is reported rather than dereferenced.
  if (input_blocks == nullptr || output_blocks == nullptr)
    throw std::runtime_error("Malloc allocation error in allocate_host_device_transfer_memory");

  void* block = nullptr;
  if (cudaMallocHost(&block, static_cast<size_t>(channels) * block_bytes) != cudaSuccess) {
    staging = nullptr;
    throw std::runtime_error("Cuda malloc error in allocate_host_device_transfer_memory #0");
  }
  staging = static_cast<float*>(block);

  // Every pair exists, with null entries, before the first exchange block is requested, so a
  // failure in the next loop leaves no entry undefined.
  for (int32_t c = 0; c < channels; ++c) {
    input_blocks[c] = zeroed_table<float*>(2);
    output_blocks[c] = zeroed_table<float*>(2);
    if (input_blocks[c] == nullptr || output_blocks[c] == nullptr)
      throw std::runtime_error("Malloc allocation error in allocate_host_device_transfer_memory");
  }
  for (int32_t c = 0; c < channels; ++c) {
    for (int k = 0; k < 2; ++k) {
      block = nullptr;
      if (cudaHostAlloc(&block, block_bytes, cudaHostAllocWriteCombined) != cudaSuccess) {
        input_blocks[c][k] = nullptr;
        throw std::runtime_error("Cuda malloc error in allocate_host_device_transfer_memory #1a");
      }
      input_blocks[c][k] = static_cast<float*>(block);
      block = nullptr;
      // The audio thread reads the output blocks, and the processor reads write-combined memory
      // slowly, so these are ordinary page-locked memory.
      if (cudaMallocHost(&block, block_bytes) != cudaSuccess) {
        output_blocks[c][k] = nullptr;
        throw std::runtime_error("Cuda malloc error in allocate_host_device_transfer_memory #2a");
      }
      output_blocks[c][k] = static_cast<float*>(block);
      // New page-locked memory has undefined contents. process plays the output blocks before the
      // first result arrives, so they must start as silence.
      std::memset(input_blocks[c][k], 0, block_bytes);
      std::memset(output_blocks[c][k], 0, block_bytes);
    }
  }
}

// A failed release throws at once. A pair and its table are freed after their contents, so a
// second call finds them still in place and carries on with what remains.
void gpu_convolution_engine::free_host_device_transfer_memory() {
  // Every table entry is cleared as it goes, so a failure part-way leaves nothing to be freed twice.
  for (float**** table : {&input_blocks, &output_blocks}) {
    if (*table == nullptr) continue;
    for (int32_t c = 0; c < channels; ++c) {
      float** pair = (*table)[c];
      if (pair == nullptr) continue;
      for (int k = 0; k < 2; ++k) {
        if (pair[k] == nullptr) continue;
        float* held = pair[k];
        pair[k] = nullptr;
        if (cudaFreeHost(held) != cudaSuccess)
          throw std::runtime_error("Cuda free error in free_host_device_transfer_memory #1");
      }
      std::free(pair);
      (*table)[c] = nullptr;
    }
    std::free(*table);
    *table = nullptr;
  }
  if (staging != nullptr) {
    float* held = staging;
    staging = nullptr;
    if (cudaFreeHost(held) != cudaSuccess)
      throw std::runtime_error("Cuda free error in free_host_device_transfer_memory #2");
  }
}

// Buffer sizes come from partition_count as it stands on entry, so another count takes effect only
// through a release and a new call. The tables and buffers of an earlier call must already have
// gone through free_convolution_memory, because the pointers are overwritten here, not released.
void gpu_convolution_engine::allocate_convolution_memory() {
  // The lock is released on every way out, the failure's message passes on unchanged.
  engine_lock guard(lock);

  device_bytes = 0;
  streams = zeroed_table<cudaStream_t>(channels);
  if (streams != nullptr)
    for (int32_t c = 0; c < channels; ++c) cudaStreamCreate(&streams[c]);

  // Everything is reset before the first step that can throw, so a clean-up after a failure sees
  // nothing but what this call obtained.
  hn = nullptr;
  device_io = nullptr;
  input_spectra = nullptr;
  ir_spectra = nullptr;
  accumulator = nullptr;
  // convolve_block steps the slot downwards: with 4 partitions the blocks go to slots 0, 3, 2, 1
  // and then 0 again.
  ring_slot = 0;
  time_current = nullptr;
  time_previous = nullptr;
  forward_plan = 0;
  inverse_plan = 0;
  has_forward_plan = false;
  has_inverse_plan = false;

  const size_t N = static_cast<size_t>(fft_length);
  const size_t B = static_cast<size_t>(bin_count);
  const size_t P = static_cast<size_t>(partition_count);

  void* block = nullptr;
  if (cudaMalloc(&block, static_cast<size_t>(channels) * static_cast<size_t>(block_length) * sizeof(float)) !=
      cudaSuccess)
    throw std::runtime_error("Cuda allocation error in allocate_convolution_memory #0");
  device_io = static_cast<float*>(block);
  block = nullptr;
  // For a block of one sample or more N is at least B, so N decides the size: 1024 against 513 for
  // a block of 512.
  if (cudaMalloc(&block, std::max(N, B) * sizeof(float)) != cudaSuccess)
    throw std::runtime_error("Cuda allocation error in allocate_convolution_memory #1");
  hn = static_cast<float*>(block);

  time_current = zeroed_table<float*>(channels);
  if (time_current == nullptr) throw std::runtime_error("Malloc allocation error in allocate_convolution_memory #2");
  time_previous = zeroed_table<float*>(channels);
  if (time_previous == nullptr)
    throw std::runtime_error("Malloc allocation error in allocate_convolution_memory #3");
  ir_spectra = zeroed_table<cufftComplex*>(channels);
  input_spectra = zeroed_table<cufftComplex*>(channels);
  accumulator = zeroed_table<cufftComplex*>(channels);
  if (ir_spectra == nullptr) throw std::runtime_error("Malloc allocation error in allocate_convolution_memory #5");
  if (input_spectra == nullptr)
    throw std::runtime_error("Malloc allocation error in allocate_convolution_memory #6");
  if (accumulator == nullptr) throw std::runtime_error("Malloc allocation error in allocate_convolution_memory #7");

  // With a block of 512 and 4 partitions a spectra buffer takes 4 x 513 x 8 = 16416 bytes and a
  // time buffer 1024 x 4 = 4096. Three of the first and two of the second make 57440 bytes per
  // channel.
  const size_t spectra_bytes = P * B * sizeof(cufftComplex);
  const size_t time_bytes = N * sizeof(float);
  // A failed allocation leaves its entry null; a block whose clearing fails stays recorded. Either way
  // free_convolution_memory releases exactly what was had.
  auto allocate = [&]<class T>(T*& entry, size_t bytes, const char* message) {
    void* allocated = nullptr;
    if (cudaMalloc(&allocated, bytes) != cudaSuccess) {
      entry = nullptr;
      throw std::runtime_error(message);
    }
    entry = static_cast<T*>(allocated);
    // Counted once the allocation has succeeded, so a failed request does not enter the total.
    device_bytes += static_cast<int32_t>(bytes);
  };
  auto clear = [](void* memory, size_t bytes, const char* message) {
    if (cudaMemset(memory, 0, bytes) != cudaSuccess) throw std::runtime_error(message);
  };
  // The clearing matters to the first blocks: convolve_block multiplies all P ring slots,
  // including those no block has filled yet, and adds the tail of a previous block that does not
  // exist. Until an impulse response is uploaded its zero spectra make the output silent.
  for (int32_t c = 0; c < channels; ++c) {
    allocate(ir_spectra[c], spectra_bytes, "Cuda allocation error in allocate_convolution_memory #8");
    allocate(input_spectra[c], spectra_bytes, "Cuda allocation error in allocate_convolution_memory #9");
    allocate(accumulator[c], spectra_bytes, "Cuda allocation error in allocate_convolution_memory #10");
    clear(ir_spectra[c], spectra_bytes, "Cuda memset error in allocate_convolution_memory #11");
    clear(input_spectra[c], spectra_bytes, "Cuda memset error in allocate_convolution_memory #12");
    clear(accumulator[c], spectra_bytes, "Cuda memset error in allocate_convolution_memory #13");
    allocate(time_current[c], time_bytes, "Cuda allocation error in allocate_convolution_memory #14");
    allocate(time_previous[c], time_bytes, "Cuda allocation error in allocate_convolution_memory #15");
    clear(time_current[c], time_bytes, "Cuda memset error in allocate_convolution_memory #16");
    clear(time_previous[c], time_bytes, "Cuda memset error in allocate_convolution_memory #17");
  }

  // One plan of batch 1 serves all channels in turn. convolve_block runs it in place, which works
  // because a slot of B complex values holds N + 2 floats, 1026 for the 1024 samples of a 512
  // block.
  if (cufftPlan1d(&forward_plan, fft_length, CUFFT_R2C, 1) != CUFFT_SUCCESS) {
    forward_plan = 0;
    throw std::runtime_error("Cuda FFT init error #1");
  }
  // Set after the plan exists, so free_convolution_memory never destroys a plan that was not
  // created.
  has_forward_plan = true;
  if (cufftPlan1d(&inverse_plan, fft_length, CUFFT_C2R, 1) != CUFFT_SUCCESS) {
    inverse_plan = 0;
    throw std::runtime_error("Cuda FFT init error #2");
  }
  has_inverse_plan = true;
}

// Waits for the device to finish its pending work first, since kernels may still be using the
// buffers and streams released below. It may run after a partial allocation or a second time,
// because null pointers and unset plan flags are passed over.
void gpu_convolution_engine::free_convolution_memory() {
  cudaThreadSynchronize();
  engine_lock guard(lock);

  if (streams != nullptr)
    for (int32_t c = 0; c < channels; ++c)
      if (streams[c] != nullptr) {
        cudaStreamDestroy(streams[c]);
        streams[c] = nullptr;
      }

  // Each pointer is cleared before its release is tested, so a failure leaves nothing behind to be freed twice
  // by a later call; that call passes over what is already gone.
  auto release = [](auto*& pointer, const char* message) {
    if (pointer == nullptr) return;
    void* held = pointer;
    pointer = nullptr;
    if (cudaFree(held) != cudaSuccess) throw std::runtime_error(message);
  };
  release(device_io, "Cuda free error in free_convolution_memory #0");
  release(hn, "Cuda free error in free_convolution_memory #1");
  // The per-channel blocks are allocated after all five tables exist, so without this table there
  // are none to release.
  if (ir_spectra != nullptr) {
    for (int32_t c = 0; c < channels; ++c) {
      release(ir_spectra[c], "Cuda free error in free_convolution_memory #2");
      if (input_spectra != nullptr) release(input_spectra[c], "Cuda free error in free_convolution_memory #3");
      if (accumulator != nullptr) release(accumulator[c], "Cuda free error in free_convolution_memory #4");
      if (time_current != nullptr) release(time_current[c], "Cuda free error in free_convolution_memory #5");
      if (time_previous != nullptr) release(time_previous[c], "Cuda free error in free_convolution_memory #6");
    }
  }

  // The tables go after the loop, so when a release in it throws, they still hold the remaining
  // pointers for the next call.
  std::free(time_current);
  time_current = nullptr;
  std::free(time_previous);
  time_previous = nullptr;
  std::free(ir_spectra);
  ir_spectra = nullptr;
  std::free(input_spectra);
  input_spectra = nullptr;
  std::free(accumulator);
  accumulator = nullptr;
  std::free(streams);
  streams = nullptr;

  // The handles are copied and the fields cleared before either destroy is tried, so a failure
  // there cannot make a later call destroy the same plan twice.
  const bool destroy_forward = has_forward_plan, destroy_inverse = has_inverse_plan;
  const cufftHandle forward = forward_plan, inverse = inverse_plan;
  forward_plan = 0;
  inverse_plan = 0;
  has_forward_plan = false;
  has_inverse_plan = false;
  device_bytes = 0;
  if (destroy_forward && cufftDestroy(forward) != CUFFT_SUCCESS) throw std::runtime_error("Cuda FFT free error #1");
  if (destroy_inverse && cufftDestroy(inverse) != CUFFT_SUCCESS) throw std::runtime_error("Cuda FFT free error #2");
}
