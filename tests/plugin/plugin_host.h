// A host in the test process: loads the built Tessary.so through VSTPluginMain, with
// an installation of its own (installation.h) so every test starts from a clean machine.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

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

