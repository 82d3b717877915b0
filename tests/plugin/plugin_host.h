// A host in the test process: loads the built Tessary.so through VSTPluginMain, with
// an installation of its own (a temporary root folder holding the settings, the
// driver stand-ins and the runtime stand-ins) so every test starts from a clean
// machine.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "aeffectx.h"
#include "temp_root.h"

// The files of an installation, taken from the build by symbolic link, so the runtime
// the plug-in loads by path is the very file its RUNPATH bound at load time.
struct installation {
  temp_root root;
  std::string vst_dir = root.file("vst/");

  explicit installation(const std::string& latency = "8192", const std::string& block = "512",
                        const std::string& runs = "0") {
    link("windows/system32/nvapi.dll", TESSARY_BUILD_DIR "/windows/system32/nvapi.dll");
    link("windows/system32/nvcuda.dll", TESSARY_BUILD_DIR "/windows/system32/nvcuda.dll");
    link("vst/Resources/cudart32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cudart32_30_14.dll");
    link("vst/Resources/cufft32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cufft32_30_14.dll");
    root.write_settings("HKLM", {{"InstallDir", vst_dir}, {"Latency", latency}, {"CudaBlockSize", block},
                                 {"Runs", runs}});
  }
  void link(const std::string& relative, const std::string& target) const {
    std::filesystem::create_directories(std::filesystem::path(root.file(relative)).parent_path());
    std::filesystem::create_symlink(target, root.file(relative));
  }
  void remove(const std::string& relative) const { std::filesystem::remove(root.file(relative)); }
  std::string messages() const { return root.read("log/messages.log"); }
};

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

  AEffect* effect = nullptr;
};

// Lets the worker design and hand over a FIR (50 ms + 100 ms waits and the design).
inline void let_worker_run(int milliseconds = 600) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
