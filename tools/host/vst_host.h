// vst_host: a small VST 2 host for tests, benchmarks and the command line.
//
// It loads a Linux VST 2 library (VSTPluginMain, else main), answers the host
// callback, and drives one instance from the calling thread: names, parameters,
// programs, chunks, processing in host-sized blocks, and the editor in an X11
// window. Only the binary interface of aeffectx.h is used, so it loads plug-ins
// built with other code as well as ours.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aeffectx.h"

namespace tessary_host {

struct parameter_info {
  int index = 0;
  std::string name, display, label;
  float value = 0.0f;
};

struct wav_result {
  int64_t frames = 0;       // frames written to the output file
  int channels = 0;         // channels of the output file
  int sample_rate = 0;
};

class vst_host {
 public:
  vst_host() = default;
  ~vst_host();
  vst_host(const vst_host&) = delete;
  vst_host& operator=(const vst_host&) = delete;

  // Loads the library and creates one instance (effOpen sent); false with error().
  bool load(const std::string& path);
  // effMainsChanged(0) if running, effClose, dlclose. Safe to call twice.
  void unload();
  const std::string& error() const { return error_text; }
  AEffect* effect() const { return fx; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // Sent to the plug-in at once and kept for the host callback's answers.
  void set_sample_rate(float rate);
  void set_block_size(int32_t block);
  float sample_rate() const { return rate; }
  int32_t block_size() const { return block; }
  void resume();   // effMainsChanged(1)
  void suspend();  // effMainsChanged(0)

  std::string effect_name();
  std::string vendor_string();
  std::string product_string();
  int32_t vendor_version();
  int32_t vst_version();
  int32_t category();
  int32_t can_do(const std::string& what);
  int32_t tail_size();

  std::vector<parameter_info> parameters();
  bool set_parameter(int index, float value);  // false for an index out of range
  std::vector<std::string> program_names();    // by effGetProgramNameIndexed, else by switching
  bool set_program(int program);

  // Chunks (only for plug-ins that keep programs as chunks).
  std::vector<uint8_t> get_chunk(bool preset);
  bool set_chunk(const std::vector<uint8_t>& bytes, bool preset);

  // Runs the plug-in over planar buffers in blocks of the host's block size, or of
  // sizes the block_sizes callback picks (each between 1 and the block size).
  // Missing input channels are fed silence; output has numOutputs channels.
  void process(const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
               const std::function<int32_t(int32_t remaining)>& block_sizes = {});

  // Reads a WAV (any libsndfile format), feeds its channels to the inputs (a mono file
  // to every input), writes the outputs as 32-bit float WAV. With compensate, the
  // plug-in's latency is flushed with silence and cut from the start of the output.
  bool process_wav(const std::string& in_path, const std::string& out_path, bool mixed_blocks, bool compensate,
                   wav_result* result = nullptr);

  // Opens the editor in an X11 window for the given time (a negative one: until the
  // window is closed), sending effEditIdle every 45 ms; false (with error()) when
  // there is no display or no editor.
  bool run_editor(double seconds);

  // Parameters the plug-in reported through audioMasterAutomate.
  const std::vector<std::pair<int, float>>& automation() const { return automated; }

 private:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  std::string text_query(VstInt32 opcode, VstInt32 index, size_t size);

  void* library = nullptr;
  AEffect* fx = nullptr;
  bool running = false;
  float rate = 44100.0f;
  int32_t block = 512;
  std::string error_text;
  std::vector<std::pair<int, float>> automated;
  void* editor_display = nullptr;   // Display* while the editor runs
  unsigned long editor_window = 0;  // its Window
};

}  // namespace tessary_host
