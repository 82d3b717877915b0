/*
 * Convolves each channel with an impulse response of two block-length partitions, using FFTs and
 * overlap-add. process gathers input until a block of b samples is full; convolve_block then
 * computes the samples played during the next block, so the result comes b samples late.
 * load_awaiting_ir_to_device prepares a new response in spare buffers and swaps it in while audio
 * runs. Three locks guard the shared state: io_lock the block being filled, load_lock the spare
 * response, spectra_lock the spectra in use. Code that holds more than one takes them in that
 * order, which keeps the threads from deadlocking.
 */
#include "cpu_convolution_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "rfft_spec.h"

namespace {

constexpr int32_t kPartitions = 2;
constexpr int32_t kLargestOrder = 27;  // the real FFT's limit
constexpr size_t kBufferAlignment = 32;
constexpr size_t kWorkAlignment = 128;

// Enters on construction, leaves on destruction, so that a failure never leaves a lock held.
class section_guard {
 public:
  explicit section_guard(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~section_guard() { LeaveCriticalSection(&section_); }
  section_guard(const section_guard&) = delete;
  section_guard& operator=(const section_guard&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// A zeroed heap array of `count` entries; null when it cannot be had (or count is not positive).
template <class T>
T* new_table(int32_t count) {
  // calloc leaves every entry null, which is how the release code recognises rows and buffers that
  // were never allocated.
  if (count < 1) return nullptr;
  return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

void free_table(void* table) { std::free(table); }

// A zeroed, 32-byte aligned buffer of `floats` floats; null when it cannot be had.
float* new_buffer(int32_t floats) {
  if (floats < 1) return nullptr;
  const size_t bytes = static_cast<size_t>(floats) * sizeof(float);
  // Memory from _aligned_malloc must go back through _aligned_free; the pointer tables come from
  // calloc and go through free_table instead.
  auto* buffer = static_cast<float*>(_aligned_malloc(bytes, kBufferAlignment));
  if (buffer) std::memset(buffer, 0, bytes);
  return buffer;
}

void zero_floats(float* buffer, int32_t floats) { std::memset(buffer, 0, static_cast<size_t>(floats) * sizeof(float)); }

// Views a buffer as interleaved real and imaginary parts. A transform of N reals has N/2 + 1 bins
// and so needs N + 2 floats, which the N + 4 of a buffer cover.
dsp_complex* as_complex(float* buffer) { return reinterpret_cast<dsp_complex*>(buffer); }

// The real FFT takes powers of two only: a transform of another length would write past the N + 4 floats of a
// buffer (order rounded up) or wrap the products round (order rounded down).
bool transform_length_is_served(int32_t n) {
  // The lower bound comes first because 0 would pass the bit test. A power of two shares no bit
  // with its predecessor: 4096 & 4095 is 0, while 6 & 5 is 4 and is refused.
  return n >= 2 && n <= (int32_t{1} << kLargestOrder) && (n & (n - 1)) == 0;
}

}  // namespace

cpu_convolution_engine::cpu_convolution_engine(int channels_, int transform_length) {
  InitializeCriticalSection(&spectra_lock);
  InitializeCriticalSection(&load_lock);
  InitializeCriticalSection(&io_lock);
  channels = channels_;
  // Halving and doubling drops an odd last sample: 4097 gives blocks of 2048, a transform of 4096
  // and buffers of 4100 floats. Lengths of 0 and 1 end up as 0 and are refused during allocation.
  block_length = transform_length / 2;
  fft_length = 2 * block_length;
  // A length near the int32 limit cannot be served anyway; keep the sum from overflowing until it is refused.
  buffer_floats =
      fft_length > std::numeric_limits<int32_t>::max() - 4 ? std::numeric_limits<int32_t>::max() : fft_length + 4;
  block_position = 0;
  partition_count = kPartitions;
  bypass = false;
  try {
    allocate_convolution_memory();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the memory obtained
    // so far and the three sections have to be given back here.
    release_partial_allocation();
    DeleteCriticalSection(&io_lock);
    DeleteCriticalSection(&load_lock);
    DeleteCriticalSection(&spectra_lock);
    throw;
  }
}

cpu_convolution_engine::~cpu_convolution_engine() noexcept(false) {
  bypass = true;
  try {
    // The guards inside this call have let go of the locks whether it returns or throws, so the
    // sections are free to be deleted on both paths.
    deallocate_convolution_memory();
  } catch (...) {
    DeleteCriticalSection(&io_lock);
    DeleteCriticalSection(&load_lock);
    DeleteCriticalSection(&spectra_lock);
    throw;
  }
  DeleteCriticalSection(&io_lock);
  DeleteCriticalSection(&load_lock);
  DeleteCriticalSection(&spectra_lock);
}

int cpu_convolution_engine::get_partition_count() const { return partition_count; }

void cpu_convolution_engine::process(float** in, float** out, int n) {
  // Held for the whole call, so a reset waits until these samples are done and block_position has
  // one user at a time.
  section_guard io(io_lock);
  if (bypass.load(std::memory_order_relaxed)) {
    // The block position and the input history stand still here, so a later call without bypass
    // carries on with the block as it was left.
    for (int c = 0; c < channels; ++c)
      if (in[c] != out[c]) dsp_vec_copy(in[c], out[c], n);
    return;
  }
  const int32_t b = block_length;
  int remaining = n;
  int offset = 0;
  while (remaining > 0) {
    // Stops at the block's end, so block_position stays in 0..b-1 and a call may have any length.
    // With b = 4, position 3 and n = 6 the chunks are 1, 4 and 1, with a convolution after each of
    // the first two, and the position ends at 1.
    const int chunk = std::min(remaining, b - block_position);
    const int p = block_position;
    for (int c = 0; c < channels; ++c) {
      // The input is taken before the output is written, so that in and out may be one buffer.
      dsp_vec_copy(in[c] + offset, input_spectra[c][0] + p, chunk);
      // Overlap-add: the first half of the newest result plus the second half of the one before
      // it. Both were finished at the last block boundary, so output never depends on the input
      // just stored.
      dsp_vec_copy(output[c] + p, out[c] + offset, chunk);
      dsp_vec_add_inplace(previous_output[c] + b + p, out[c] + offset, chunk);
    }
    block_position = (p + chunk) % b;
    if (block_position == 0) {
      // The slot still holds an old spectrum behind the b new samples. Without the zeros it would
      // enter the transform as signal, and there would be no room for the convolution's tail.
      for (int c = 0; c < channels; ++c) zero_floats(input_spectra[c][0] + b, buffer_floats - b);
      convolve_block();
    }
    remaining -= chunk;
    offset += chunk;
  }
}

void cpu_convolution_engine::convolve_block() {
  // Held across all channels, so a newly loaded response takes over at a block boundary and for
  // every channel at once.
  section_guard spectra(spectra_lock);
  // N + 4 floats make b + 2 pairs: the b + 1 bins and one pair of padding.
  const int32_t pairs = buffer_floats / 2;
  for (int c = 0; c < channels; ++c) {
    float** ring = input_spectra[c];
    float** response = ir_spectra[c];
    dsp_rfft_forward_inplace(ring[0], fft_spec, fft_work);
    // This product starts the sum, so the samples left in the accumulator from an earlier block
    // need no clearing. A block and a partition of b samples each convolve to 2b - 1 samples,
    // which fit the transform of 2b without wrapping round.
    dsp_cvec_mul(as_complex(ring[0]), as_complex(response[0]), as_complex(accumulator[c]), pairs);
    // Partition j begins j * b samples into the response, so it meets the spectrum of the input
    // from j blocks ago.
    for (int j = 1; j < partition_count; ++j)
      dsp_cvec_mul_acc(as_complex(ring[j]), as_complex(response[j]), as_complex(accumulator[c]), pairs);
    dsp_rfft_inverse_inplace(accumulator[c], fft_spec, fft_work);

    // Only pointers rotate: the new result becomes output, the former output supplies its tail as
    // previous_output, and the buffer whose tail has been played becomes the next accumulator.
    float* oldest = previous_output[c];
    previous_output[c] = output[c];
    output[c] = accumulator[c];
    accumulator[c] = oldest;

    // Running downwards moves each spectrum one slot older and brings the oldest buffer to slot 0,
    // where the next input overwrites it. With slots A, B, C the result is C, A, B; running
    // upwards would give B, C, A and pair blocks with the wrong partitions.
    for (int j = partition_count - 1; j >= 1; --j) std::swap(ring[j - 1], ring[j]);
  }
}

void cpu_convolution_engine::load_awaiting_ir_to_device(float** ir, int length) {
  // Keeps two loads from sharing the spare buffers. The audio thread does not need this lock, so
  // it can go on convolving during the transforms below.
  section_guard load(load_lock);
  const int32_t b = block_length;
  // The response must fill the partitions exactly: with b = 1024 each channel supplies 2048
  // samples. A shorter response has to be padded by the caller.
  if (length != partition_count * b) fail("Static block length");
  for (int c = 0; c < channels; ++c) {
    for (int j = 0; j < partition_count; ++j) {
      float* partition = awaiting_ir_spectra[c][j];
      // The spare buffers hold the response that was replaced by the previous load, so the half
      // behind the b copied samples must be cleared before the transform.
      zero_floats(partition, buffer_floats);
      dsp_vec_copy(ir[c] + static_cast<ptrdiff_t>(j) * b, partition, b);
      // Uses the loader's own spec and work area, because convolve_block may be using the other
      // pair at this moment. A failure leaves the response in use untouched.
      if (dsp_rfft_forward_inplace(partition, load_fft_spec, load_fft_work) != DSP_OK)
        fail("Execution of FFT error in load_awaiting_ir_to_device #2");
    }
  }
  section_guard spectra(spectra_lock);
  // Exchanges the two top-level pointers only, so the audio thread waits for no more than that.
  // The input history is kept: the next block already applies the new response to the block before
  // it as well.
  std::swap(ir_spectra, awaiting_ir_spectra);
}

void cpu_convolution_engine::reset() {
  // io_lock as well, so that a reset never meets process filling the current block.
  section_guard io(io_lock);
  section_guard spectra(spectra_lock);
  // The responses and block_position are left alone. A block that was partly filled goes on from
  // the same position, with silence in place of its earlier samples.
  for (int c = 0; c < channels; ++c) {
    for (int j = 0; j < partition_count; ++j) zero_floats(input_spectra[c][j], buffer_floats);
    zero_floats(accumulator[c], buffer_floats);
    zero_floats(output[c], buffer_floats);
    zero_floats(previous_output[c], buffer_floats);
  }
}

void cpu_convolution_engine::allocate_convolution_memory() {
  section_guard io(io_lock);
  section_guard load(load_lock);
  section_guard spectra(spectra_lock);
  // Checked before anything is allocated, since the buffer sizes and the order below rely on a
  // power of two.
  if (!transform_length_is_served(fft_length)) fail("Block allocation FFT error in allocate_convolution_memory #1");

  ir_spectra = new_table<float**>(channels);
  if (!ir_spectra) fail("Block allocation error in allocate_convolution_memory #1");
  awaiting_ir_spectra = new_table<float**>(channels);
  if (!awaiting_ir_spectra) fail("Block allocation error in allocate_convolution_memory #1");
  input_spectra = new_table<float**>(channels);
  if (!input_spectra) fail("Block allocation error in allocate_convolution_memory #2");

  for (int c = 0; c < channels; ++c) {
    ir_spectra[c] = new_table<float*>(partition_count);
    if (!ir_spectra[c]) fail("Block allocation error in allocate_convolution_memory #3");
    awaiting_ir_spectra[c] = new_table<float*>(partition_count);
    if (!awaiting_ir_spectra[c]) fail("Block allocation error in allocate_convolution_memory #3");
    input_spectra[c] = new_table<float*>(partition_count);
    if (!input_spectra[c]) fail("Block allocation error in allocate_convolution_memory #4");
    for (int j = 0; j < partition_count; ++j) {
      ir_spectra[c][j] = new_buffer(buffer_floats);
      if (!ir_spectra[c][j]) fail("Block allocation error in allocate_convolution_memory #8");
      awaiting_ir_spectra[c][j] = new_buffer(buffer_floats);
      if (!awaiting_ir_spectra[c][j]) fail("Block allocation error in allocate_convolution_memory #8");
      input_spectra[c][j] = new_buffer(buffer_floats);
      if (!input_spectra[c][j]) fail("Block allocation error in allocate_convolution_memory #6");
    }
  }

  accumulator = new_table<float*>(channels);
  if (!accumulator) fail("Block allocation error in allocate_convolution_memory #2");
  output = new_table<float*>(channels);
  if (!output) fail("Block allocation error in allocate_convolution_memory #4");
  previous_output = new_table<float*>(channels);
  if (!previous_output) fail("Block allocation error in allocate_convolution_memory #5");
  for (int c = 0; c < channels; ++c) {
    accumulator[c] = new_buffer(buffer_floats);
    if (!accumulator[c]) fail("Block allocation error in allocate_convolution_memory #7");
    output[c] = new_buffer(buffer_floats);
    if (!output[c]) fail("Block allocation error in allocate_convolution_memory #9");
    previous_output[c] = new_buffer(buffer_floats);
    if (!previous_output[c]) fail("Block allocation error in allocate_convolution_memory #10");
  }

  // Rounds to the nearest integer, so a logarithm that comes out slightly under 12 for 4096 still
  // gives order 12.
  const auto order = static_cast<int32_t>(std::floor(std::log2(static_cast<double>(fft_length)) + 0.5));
  if (dsp_rfft_create(&fft_spec, order, DSP_RFFT_SCALE_INVERSE, 0) != DSP_OK) {
    // Cleared so that release_partial_allocation does not destroy a spec that was never created.
    fft_spec = nullptr;
    fail("Block allocation FFT error in allocate_convolution_memory #1");
  }
  if (dsp_rfft_create(&load_fft_spec, order, DSP_RFFT_SCALE_INVERSE, 0) != DSP_OK) {
    load_fft_spec = nullptr;
    fail("Block allocation FFT error in allocate_convolution_memory #1");
  }
  int32_t work_bytes = 0;
  if (dsp_rfft_work_size(fft_spec, &work_bytes) != DSP_OK)
    fail("Block allocation FFT error in allocate_convolution_memory #2");
  // Sizes that need no work area get none. A work area that cannot be had is a failure here rather than an
  // allocation inside every transform on the audio thread.
  if (work_bytes > 0) {
    // Each spec gets its own work area, because a load and a convolution may transform at the same
    // time. If only one can be had, the constructor's cleanup frees it.
    fft_work = static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(work_bytes), kWorkAlignment));
    load_fft_work = static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(work_bytes), kWorkAlignment));
    if (!fft_work || !load_fft_work) fail("Block allocation FFT error in allocate_convolution_memory #2");
  }
}

void cpu_convolution_engine::deallocate_convolution_memory() {
  section_guard io(io_lock);
  section_guard load(load_lock);
  section_guard spectra(spectra_lock);

  // Every piece is cleared as it is freed, so a second release reports a missing piece instead of freeing twice.
  for (int c = 0; c < channels; ++c) {
    for (int j = 0; j < partition_count; ++j) {
      if (!ir_spectra || !ir_spectra[c] || !ir_spectra[c][j])
        fail("Block deallocation error in allocate_convolution_memory #3a");
      _aligned_free(ir_spectra[c][j]);
      ir_spectra[c][j] = nullptr;
      if (!awaiting_ir_spectra || !awaiting_ir_spectra[c] || !awaiting_ir_spectra[c][j])
        fail("Block deallocation error in allocate_convolution_memory #3b");
      _aligned_free(awaiting_ir_spectra[c][j]);
      awaiting_ir_spectra[c][j] = nullptr;
      if (!input_spectra || !input_spectra[c] || !input_spectra[c][j])
        fail("Block deallocation error in allocate_convolution_memory #1");
      _aligned_free(input_spectra[c][j]);
      input_spectra[c][j] = nullptr;
    }
    if (!ir_spectra || !ir_spectra[c]) fail("Block deallocation error in allocate_convolution_memory #3");
    // The row goes after its buffers, since it holds the only pointers to them; the top-level
    // tables follow once all channels are done.
    free_table(ir_spectra[c]);
    ir_spectra[c] = nullptr;
    if (!awaiting_ir_spectra || !awaiting_ir_spectra[c])
      fail("Block deallocation error in allocate_convolution_memory #3");
    free_table(awaiting_ir_spectra[c]);
    awaiting_ir_spectra[c] = nullptr;
    if (!input_spectra || !input_spectra[c]) fail("Block deallocation error in allocate_convolution_memory #1");
    free_table(input_spectra[c]);
    input_spectra[c] = nullptr;

    if (!accumulator || !accumulator[c]) fail("Block deallocation error in allocate_convolution_memory #2");
    _aligned_free(accumulator[c]);
    accumulator[c] = nullptr;
    if (!output || !output[c]) fail("Block deallocation error in allocate_convolution_memory #4");
    _aligned_free(output[c]);
    output[c] = nullptr;
    if (!previous_output || !previous_output[c]) fail("Block deallocation error in allocate_convolution_memory #5");
    _aligned_free(previous_output[c]);
    previous_output[c] = nullptr;
  }

  if (!ir_spectra) fail("Block allocation error in deallocate_convolution_memory #8");
  free_table(ir_spectra);
  ir_spectra = nullptr;
  if (!awaiting_ir_spectra) fail("Block allocation error in deallocate_convolution_memory #8");
  free_table(awaiting_ir_spectra);
  awaiting_ir_spectra = nullptr;
  if (!input_spectra) fail("Block allocation error in deallocate_convolution_memory #6");
  free_table(input_spectra);
  input_spectra = nullptr;
  if (!accumulator) fail("Block allocation error in deallocate_convolution_memory #7");
  free_table(accumulator);
  accumulator = nullptr;
  if (!output) fail("Block allocation error in deallocate_convolution_memory #9");
  free_table(output);
  output = nullptr;
  if (!previous_output) fail("Block allocation error in deallocate_convolution_memory #10");
  free_table(previous_output);
  previous_output = nullptr;

  if (dsp_rfft_destroy(fft_spec) != DSP_OK) fail("Block free FFT error in free_convolution_memory #1");
  fft_spec = nullptr;
  // A null work area is normal for sizes that need none, so unlike the buffers above it is not
  // reported.
  if (fft_work) _aligned_free(fft_work);
  fft_work = nullptr;
  if (dsp_rfft_destroy(load_fft_spec) != DSP_OK) fail("Block free FFT error in free_convolution_memory #1");
  load_fft_spec = nullptr;
  if (load_fft_work) _aligned_free(load_fft_work);
  load_fft_work = nullptr;
}

void cpu_convolution_engine::release_partial_allocation() noexcept {
  // Accepts a table at any stage of allocation: a null table, null rows and null buffers are
  // passed over, which the strict release in deallocate_convolution_memory would report as
  // failures.
  auto release_rows = [&](float*** table) {
    if (!table) return;
    for (int c = 0; c < channels; ++c) {
      if (!table[c]) continue;
      for (int j = 0; j < partition_count; ++j) _aligned_free(table[c][j]);
      free_table(table[c]);
    }
    free_table(table);
  };
  auto release_buffers = [&](float** table) {
    if (!table) return;
    for (int c = 0; c < channels; ++c) _aligned_free(table[c]);
    free_table(table);
  };
  release_rows(ir_spectra);
  release_rows(awaiting_ir_spectra);
  release_rows(input_spectra);
  release_buffers(accumulator);
  release_buffers(output);
  release_buffers(previous_output);
  ir_spectra = awaiting_ir_spectra = input_spectra = nullptr;
  accumulator = output = previous_output = nullptr;
  if (fft_spec) dsp_rfft_destroy(fft_spec);
  if (load_fft_spec) dsp_rfft_destroy(load_fft_spec);
  fft_spec = load_fft_spec = nullptr;
  // _aligned_free ignores null, so work areas that were never allocated need no test.
  _aligned_free(fft_work);
  _aligned_free(load_fft_work);
  fft_work = load_fft_work = nullptr;
}
