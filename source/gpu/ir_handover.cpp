// The impulse-response hand-over: host copies from the FIR worker, upload and transform on the engine thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine_lock.h"
#include "gpu_convolution_engine.h"

namespace {

// ceil(length / b), the quotient taken in single precision.
int32_t partitions_for(int32_t length, int32_t block_length) {
  return static_cast<int32_t>(std::ceil(static_cast<float>(length) / static_cast<float>(block_length)));
}

}  // namespace

void gpu_convolution_engine::free_ir_copies() {
  if (ir_copies != nullptr) {
    for (int32_t c = 0; c < channels; ++c) std::free(ir_copies[c]);
    std::free(ir_copies);
    ir_copies = nullptr;
  }
  ir_copy_partitions = 0;
}

void gpu_convolution_engine::load_ir_data(float** ir, int length) {
  engine_lock guard(lock);
  // A change not yet taken up by the engine thread stays flagged, whatever arrives after it.
  if (length == ir_length && !ir_length_changed) {
    ir_length_changed = false;
  } else {
    ir_length_changed = true;
    ir_length = length;
  }

  free_ir_copies();
  // The copies a waiting upload would read are gone; only a complete hand-over may be uploaded.
  ir_awaiting = false;

  ir_copies = static_cast<float**>(std::calloc(static_cast<size_t>(channels), sizeof(float*)));
  if (ir_copies == nullptr) throw std::runtime_error("Malloc allocation error in load_ir_data #1");

  const int32_t partitions = length > 0 ? partitions_for(length, block_length) : 0;
  const size_t floats = static_cast<size_t>(partitions) * static_cast<size_t>(block_length);
  const size_t copied = length > 0 ? static_cast<size_t>(length) : 0;
  for (int32_t c = 0; c < channels; ++c) {
    ir_copies[c] = static_cast<float*>(std::malloc(std::max<size_t>(floats, 1) * sizeof(float)));
    if (ir_copies[c] == nullptr) throw std::runtime_error("Malloc allocation error in load_ir_data #2");
    std::memset(ir_copies[c], 0, floats * sizeof(float));
    if (copied > 0) std::memcpy(ir_copies[c], ir[c], copied * sizeof(float));
  }
  ir_copy_partitions = partitions;
  ir_awaiting = true;
}

void gpu_convolution_engine::load_awaiting_ir_to_device() {
  engine_lock guard(lock);
  bool complete = ir_copies != nullptr;
  for (int32_t c = 0; complete && c < channels; ++c) complete = ir_copies[c] != nullptr;
  if (!complete || ir_length <= 0) {
    ir_awaiting = false;
    return;
  }

  if (ir_length_changed) {
    // The rebuilt memory starts from zero: ring, accumulator and both time buffers cleared, ring_slot 0, so
    // the convolution restarts without history.
    free_convolution_memory();
    partition_count = partitions_for(ir_length, block_length);
    allocate_convolution_memory();
    ir_length_changed = false;
  }

  const size_t b = static_cast<size_t>(block_length);
  const size_t B = static_cast<size_t>(bin_count);
  const size_t N = static_cast<size_t>(fft_length);
  for (int32_t c = 0; c < channels; ++c) {
    for (int32_t j = 0; j < partition_count; ++j) {
      if (cudaMemset(hn, 0, N * sizeof(float)) != cudaSuccess) throw std::runtime_error("Cuda hn memset error");
      if (j < ir_copy_partitions &&
          cudaMemcpy(hn, ir_copies[c] + static_cast<size_t>(j) * b, b * sizeof(float), cudaMemcpyHostToDevice) !=
              cudaSuccess)
        throw std::runtime_error("Cuda hn memcopy error");
      if (cufftExecR2C(forward_plan, hn, ir_spectra[c] + static_cast<size_t>(j) * B) != CUFFT_SUCCESS)
        throw std::runtime_error("Cuda FFT(hn) init error #2");
    }
  }
  // Cleared before the lock goes, so that a response handed over meanwhile stays waiting.
  ir_awaiting = false;
}
