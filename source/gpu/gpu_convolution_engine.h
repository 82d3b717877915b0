// The GPU convolution engine: uniformly partitioned overlap-add FFT convolution of every channel with an
// impulse response, run on the device by the engine's own thread "Cuda Thread 1".
//
// Threads and what each may call:
// - the creating thread: create_gpu_convolution_engine, set_sample_rate, trigger_kill, then (after the engine
//   thread has ended) the destructor;
// - the audio thread: process, which only copies samples and swaps pointers, and restart_without_history, which
//   clears the exchange blocks; both wait in 1 ms sleeps when the engine thread is still busy with the previous
//   block;
// - the FIR worker: load_ir_data;
// - the engine thread: ThreadEntryPoint and everything below it (the memory operations, the upload,
//   convolve_block). The device resources are created and released on this thread only.
//
// `lock` (recursive) is held by the engine thread for a whole block, an upload and the allocation and release
// phases, by the audio thread for one channel's pointer swap and by the FIR worker for a hand-over. `busy` is the
// hand-shake between the audio thread and the engine thread; the four flags are read without the lock.
//
// The engine adds a latency of two blocks: a block handed over at the end of audio block k is convolved while
// block k+1 fills and is read out during block k+2.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "cuda_runtime.h"
#include "cufft.h"
#include "win32.h"

class gpu_convolution_engine {
 public:
  // Fails with "Thread creation error #2 (CreateEvent)." when the event cannot be created.
  gpu_convolution_engine(int channels, int block_length);
  // Releases only the event, the lock, the name and the host copies of the impulse response; the device and
  // page-locked memory belong to the engine thread, which has released them before it ended.
  ~gpu_convolution_engine();
  gpu_convolution_engine(const gpu_convolution_engine&) = delete;
  gpu_convolution_engine& operator=(const gpu_convolution_engine&) = delete;

  void set_sample_rate(float rate);

  // Engine thread only.
  void allocate_host_device_transfer_memory();
  void free_host_device_transfer_memory();
  void allocate_convolution_memory();
  void free_convolution_memory();

  // Audio thread: n samples per channel in, n samples per channel out (two blocks late).
  void process(float** in, float** out, int n);
  // Audio thread, before process resumes after a pause in the stream (the equaliser was off, the host suspended
  // the plug-in): the samples exchanged so far are forgotten, so nothing from before the pause is heard. The
  // exchange blocks are cleared now (after waiting, as process does, for a block still being convolved); the
  // engine thread clears its input-spectrum ring, accumulator and time buffers before the next block. The
  // output is then silence until the first new block comes out two blocks later.
  void restart_without_history();
  // FIR worker: one array of `length` samples per channel, copied; uploaded at the engine thread's next wake.
  void load_ir_data(float** ir, int length);

  void trigger_event();
  // Ends the engine thread, which first releases its device and page-locked memory.
  void trigger_kill();

  // The engine thread's body and its steps.
  void ThreadEntryPoint();
  void convolve_block();
  void load_awaiting_ir_to_device();

  // Queries nothing in the system calls.
  void set_output_gain(float gain);
  int32_t get_block_length() const;
  int32_t get_device_memory_requirement() const;  // device_bytes plus 30 MiB of headroom
  int32_t get_usage() const;                      // the usage figure, 0..100
  static size_t get_device_total_memory();        // device 0's total memory, 0 without a device

  // Fields. Public so that the tests can watch the engine work.
  std::atomic<bool> running;
  std::atomic<bool> busy;
  HANDLE event = nullptr;
  CRITICAL_SECTION lock;
  int32_t device_bytes = 0;
  int32_t channels;
  int32_t block_length;  // b
  int32_t fft_length;    // N = 2b
  int32_t bin_count;     // B = b + 1
  int32_t block_position = 0;
  float usage = 0.0f;  // nothing writes it
  float output_gain = 1.0f;
  std::atomic<bool> disabled;
  float sample_rate = 0.0f;

  // [channel][0] is the current block (the audio thread's), [channel][1] the other (the engine thread's).
  float*** input_blocks = nullptr;   // page-locked, write-combined
  float*** output_blocks = nullptr;  // page-locked
  float* staging = nullptr;          // page-locked, channels x b

  float* hn = nullptr;         // device, max(N, B) floats: one partition before its transform
  float* device_io = nullptr;  // device, channels x b
  cufftComplex** input_spectra = nullptr;  // per channel a ring of P slots of B complex
  int32_t ring_slot = 0;                   // slot of the newest input spectrum
  cufftComplex** ir_spectra = nullptr;     // per channel P partitions of B complex
  cufftComplex** accumulator = nullptr;    // per channel P partitions of B complex
  float** time_current = nullptr;          // per channel N floats
  float** time_previous = nullptr;         // per channel N floats
  cufftHandle forward_plan = 0;
  cufftHandle inverse_plan = 0;
  cudaStream_t* streams = nullptr;

  float** ir_copies = nullptr;  // per channel ceil(L/b) x b floats, zero-padded
  int32_t ir_length = 0;
  std::atomic<bool> ir_awaiting;
  bool ir_length_changed = false;
  std::atomic<bool> restart_awaiting;  // the next convolve_block starts without history
  int32_t partition_count = 4;
  std::string name;

 private:
  // Whether each plan exists, apart from its handle: a cleared handle is 0, which the FFT library does not
  // promise never to hand out.
  bool has_forward_plan = false;
  bool has_inverse_plan = false;
  int32_t ir_copy_partitions = 0;  // partitions held by each host copy
  void release_after_failure();  // after a failed allocation phase: releases what was had, failures ignored
  bool wait_while_busy();  // audio thread: false when the engine stopped meanwhile
  void clear_history();    // engine thread, under the lock
  void free_ir_copies();  // the host copies of the impulse response and their partition count
};

// Creates the engine and its thread ("Cuda Thread 1", default priority). False on any failure; the caller then
// keeps no engine.
bool create_gpu_convolution_engine(gpu_convolution_engine** engine, HANDLE* thread, DWORD* thread_id, int channels,
                                   int block_length);

// The thread's start routine: runs the engine's ThreadEntryPoint and returns 1.
DWORD WINAPI cuda_thread_proc(LPVOID engine);
