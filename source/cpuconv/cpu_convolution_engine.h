// The processor-side convolution engine: uniformly partitioned overlap-add FFT convolution of every channel with
// an impulse response of exactly two blocks, on the real FFT and the vector primitives, on the caller's thread.
//
// Created with a channel count and a transform length L: the block is B = L/2 samples, the transforms have
// N = 2B points (N must be a power of two), there are two partitions and the output lags the input by B samples.
//
// Threads and what each may call:
// - the audio thread: process (and, through it, convolve_block);
// - any thread: load_awaiting_ir_to_device, which transforms the new response outside the block convolution and
//   swaps it in under spectra_lock, so a block sees either the whole old or the whole new response;
// - the owner: the constructor and the destructor, never while another thread uses the engine.
//
// Locks, always taken in this order: io_lock (serialises process), load_lock (serialises loads), spectra_lock
// (the spectra, the accumulator and the output buffers during a block, and the swap of a new response).
//
// Every failure is a std::runtime_error with a fixed message. All memory is taken at construction; process and
// the loads allocate nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp.h"
#include "win32.h"

class cpu_convolution_engine {
 public:
  // Fails with the message of the allocation step that failed; whatever was taken by then is released.
  cpu_convolution_engine(int channels, int transform_length);
  // Sets bypass and releases everything; a missing piece is reported (so the destructor may throw).
  ~cpu_convolution_engine() noexcept(false);
  cpu_convolution_engine(const cpu_convolution_engine&) = delete;
  cpu_convolution_engine& operator=(const cpu_convolution_engine&) = delete;

  // n samples per channel in, n out, one block late. in and out may be the same buffers.
  void process(float** in, float** out, int n);
  // One array of exactly 2B samples per channel; any other length fails with "Static block length" and the
  // previous response stays in use.
  void load_awaiting_ir_to_device(float** ir, int length);
  // Zeroes the input spectra, the accumulator and both output buffers (not the response).
  void reset();
  int get_partition_count() const;

  // The block convolution of every channel, run by process when a block is full (io_lock held).
  void convolve_block();
  // Run by the constructor and the destructor, under all three locks.
  void allocate_convolution_memory();
  void deallocate_convolution_memory();

  // Public so that the tests can watch the engine work.
  CRITICAL_SECTION spectra_lock;
  CRITICAL_SECTION load_lock;
  CRITICAL_SECTION io_lock;
  int32_t channels;
  int32_t block_length;    // B = L/2
  int32_t fft_length;      // N = 2B
  int32_t buffer_floats;   // N + 4, the length of every buffer below
  int32_t block_position;  // samples of the current block exchanged, 0..B-1
  int32_t partition_count;
  std::atomic<bool> bypass;  // process copies input to output

  // [channel][slot]: slot 0 collects the current block and becomes its spectrum; slot j holds the spectrum of
  // the block j blocks old.
  float*** input_spectra = nullptr;
  // [channel][partition]: the response's partition spectra (half_spectrum layout).
  float*** ir_spectra = nullptr;
  // [channel][partition]: where a new response is transformed before it is swapped in.
  float*** awaiting_ir_spectra = nullptr;
  float** accumulator = nullptr;      // [channel]: sum of the partition products, then its inverse
  float** output = nullptr;           // [channel]: result of the latest block (N samples)
  float** previous_output = nullptr;  // [channel]: result of the block before
  dsp_rfft_spec* fft_spec = nullptr;  // the block convolution's
  uint8_t* fft_work = nullptr;
  dsp_rfft_spec* load_fft_spec = nullptr;  // the loads'
  uint8_t* load_fft_work = nullptr;

 private:
  // Frees whatever a failed allocation left, without reports.
  void release_partial_allocation() noexcept;
};
