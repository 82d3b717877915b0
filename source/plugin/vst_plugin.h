// VST_Plugin: the plug-in at the host boundary.
//
// Host threads call the parameter, program and chunk operations; the host's audio
// thread calls processReplacing. The plug-in runs two threads of its own: the FIR
// worker "IR Thread 1" (ir_worker.h), which designs the FIR and hands it to the
// engine, and the engine's "Cuda Thread 1" (source/gpu). ir_lock guards ir_dirty and
// nothing else. VST_Plugin owns its programs, the filter bank, the engine, the worker,
// the editor and every buffer; the editor reads it through editor_host.
#pragma once

#include <atomic>
#include <string>

#include "audioeffectx.h"
#include "editor_host.h"
#include "message_title.h"
#include "vst_program.h"
#include "win32.h"

class fir_cascaded_biquad;
class gpu_convolution_engine;
class cpu_convolution_engine;
class ir_worker;
class plugin_editor;

constexpr int32_t kUniqueId = 0x38343637;  // '8467'
constexpr int32_t kMaxBlockSize = 131072;
constexpr int32_t MAX_FIR_LENGTH = 131072;

class VST_Plugin : public AudioEffectX, public editor_host {
 public:
  explicit VST_Plugin(audioMasterCallback audio_master);
  ~VST_Plugin() override;

  // Host-driven state changes and the audio path.
  void resume() override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 size) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 n) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;

  // Host queries.
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  VstInt32 getChunk(void** data, bool is_preset) override;
  VstInt32 setChunk(void* data, VstInt32 byte_size, bool is_preset) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  VstInt32 getGetTailSize() override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstPlugCategory getPlugCategory() override;

  virtual void initialise_processing();
  virtual void update_band(int band);
  virtual void update_host_display();

  // The editor's reads (editor_host); nothing on the audio path calls them.
  int32_t get_integer_sample_rate() const final { return sample_rate_int; }
  int32_t get_fir_length() const final { return fir_length; }
  fir_cascaded_biquad* get_fir_eq() const final { return fir_eq; }
  int32_t get_max_block_size() const { return max_block_size; }
  bool is_initialised() const { return initialised; }
  // For tests that wait on the worker's progress and the engine's state; null while there is none.
  const class ir_worker* get_ir_worker() const { return ir_worker; }
  const gpu_convolution_engine* get_gpu_engine() const { return gpu_engine; }

  void load_bank_file(const char* path);
  void create_cpu_engine(int transform_length);
  void show_busy_indicator();
  void hide_busy_indicator();

  static bool has_sse();
  static bool has_sse2();
  static bool has_sse3();
  static bool file_exists(const std::string& path);

 private:
  friend class ir_worker;

  void construct_guarded();
  void count_runs();
  void check_cuda_resources();
  void allocate_buffers();
  void free_buffers();
  void free_buffers_quietly();
  void free_fir_buffers();
  void start_gpu_engine(int32_t block_length);
  void process_dry_delay_line(float** buffers, int32_t n);
  void request_recomputation();
  void destroy();
  // The editor's side of the worker's busy lamp, its plot refresh and value refresh.
  plugin_editor* editor_link() const;
  VST_Program& current() const { return *current_program.load(std::memory_order_acquire); }

  VST_Program* programs = nullptr;
  std::atomic<VST_Program*> current_program{nullptr};  // read by the audio thread and the worker
  std::string install_dir;
  bool initialised = false;
  bool locked = false;
  int32_t max_block_size = kMaxBlockSize;
  int32_t num_vst_channels = 2;
  int32_t sse_level = 0;
  class ir_worker* ir_worker = nullptr;
  HANDLE ir_thread = nullptr;
  DWORD ir_thread_id = 0;
  float** dry_delay_line = nullptr;
  int32_t dry_read_pos = 0;
  int32_t dry_write_pos = 0;
  int32_t dry_delay_length = 0;
  int32_t sample_rate_int = 0;
  bool ir_dirty = false;
  CRITICAL_SECTION ir_lock;
  bool ir_lock_initialised = false;
  fir_cascaded_biquad* fir_eq = nullptr;
  float** multichannel_fir_eq_load_buffer = nullptr;
  int32_t fir_length = 0;
  cpu_convolution_engine* cpu_engine = nullptr;
  float** aligned_inputs = nullptr;
  float*** aligned_multistage_outputs = nullptr;
  HWND message_window = nullptr;
  gpu_convolution_engine* gpu_engine = nullptr;
  HANDLE gpu_thread = nullptr;
  DWORD gpu_thread_id = 0;
  // Whether the last block went through the engine: when the equaliser comes back on, or after resume, the
  // engine starts afresh instead of playing what it held from before.
  std::atomic<bool> engine_streaming{false};
};
