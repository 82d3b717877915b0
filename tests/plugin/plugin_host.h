// A host in the test process: loads the built Tessary.so through VSTPluginMain, with
// an installation of its own (installation.h) so every test starts from a clean machine.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "aeffectx.h"
#include "installation.h"
#include "worker_progress.h"

inline VstIntPtr host_callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// One plug-in instance, closed at the end of its scope.
class plugin_instance {
 public:
  plugin_instance() {
    static void* library = dlopen(TESSARY_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(dlerror());
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    if (!entry) throw std::runtime_error("no VSTPluginMain");
    effect = entry(host_callback);
    if (!effect) throw std::runtime_error("VSTPluginMain returned null");
    dispatch(effOpen);
  }
  ~plugin_instance() { close(); }
  plugin_instance(const plugin_instance&) = delete;
  plugin_instance& operator=(const plugin_instance&) = delete;

  void close() {
    if (effect) dispatch(effClose);
    effect = nullptr;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  void set(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
  float get(VstInt32 index) { return effect->getParameter(effect, index); }
  std::string text(VstInt32 opcode, VstInt32 index = 0) {
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    return buffer;
  }
  // Runs a stereo block (the same signal on both channels) through the plug-in.
  void process(const float* in, float* out_left, float* out_right, int n) {
    std::vector<float> left(in, in + n), right(in, in + n);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {out_left, out_right};
    effect->processReplacing(effect, inputs, outputs, n);
  }

  // The plug-in object behind the record. The test is built from the headers Tessary.so is built from, so it
  // reads the worker's and the engine's progress in place; the library exports nothing for it.
  const VST_Plugin& object() const {
    return *static_cast<const VST_Plugin*>(static_cast<const AudioEffect*>(effect->object));
  }
  // Waits until the engine serves the FIR of every change made so far.
  bool wait_for_fir() const { return ::wait_for_fir(object()); }

  AEffect* effect = nullptr;
};

// What the host's command line starts with. In the address-sanitizer build the host keeps cairo, pixman and
// fontconfig loaded for its whole life, as a host that draws with them itself does. Otherwise the plug-in's
// unload takes them along, and the caches they keep for the life of the process read as leaks of a module
// that is gone, which no suppression can name.
inline std::string host_environment() {
#if defined(__SANITIZE_ADDRESS__)
  std::string runtime;  // the sanitizer's runtime comes first, as it must
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(found) = name;
        return 1;
      },
      &runtime);
  return "LD_PRELOAD='" + runtime + " libcairo.so.2 libpixman-1.so.0 libfontconfig.so.1' ";
#else
  return "";
#endif
}
