// The CUDA build's plug-in as a host uses it, in an installation of its own (installation.h): the library
// loaded, one instance opened through VSTPluginMain, and at the end the instance closed and the library unloaded.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "aeffectx.h"
#include "installation.h"

class hosted_plugin {
 public:
  hosted_plugin() : library_(load()) {
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library_, "VSTPluginMain"));
    effect_ = entry != nullptr ? entry(&host_callback) : nullptr;
    if (effect_ == nullptr) {
      dlclose(library_);
      throw std::runtime_error("VSTPluginMain is missing or returned no plug-in");
    }
    dispatch(effOpen);
  }
  ~hosted_plugin() { close(); }
  hosted_plugin(const hosted_plugin&) = delete;
  hosted_plugin& operator=(const hosted_plugin&) = delete;

  std::string name() {
    char text[256] = {};
    dispatch(effGetEffectName, 0, 0, text);
    return text;
  }

  // Both outputs of one block of n samples of a steady input; the outputs start out holding something else.
  std::vector<float> process(int n) {
    std::vector<float> left(n, 0.5f), right(n, 0.5f), out_left(n, 9.0f), out_right(n, 9.0f);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {out_left.data(), out_right.data()};
    effect_->processReplacing(effect_, inputs, outputs, n);
    out_left.insert(out_left.end(), out_right.begin(), out_right.end());
    return out_left;
  }

  // Closes the instance and unloads the library, as a host does after its last instance; dlclose's result.
  int close() {
    if (effect_ != nullptr) dispatch(effClose);
    effect_ = nullptr;
    const int result = library_ != nullptr ? dlclose(library_) : 0;
    library_ = nullptr;
    return result;
  }

 private:
  static VstIntPtr host_callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, 0.0f);
  }

  static void* load() {
    // pixman, which the editor's drawing library draws with, allocates tables as it loads and never frees them.
    // Loaded for the whole process, as in any host that draws with it, it does not lose them when the plug-in
    // and its libraries are unloaded.
    static void* const pixman = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_LOCAL);
    (void)pixman;
    void* library = dlopen(TESSARY_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(dlerror());
    return library;
  }

  void* library_;
  AEffect* effect_ = nullptr;
};

// The message boxes of a log (each entry starts a line with its time in brackets).
inline int boxes_in(const std::string& log) {
  int count = 0;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == '[' && (i == 0 || log[i - 1] == '\n')) ++count;
  return count;
}

// One plug-in started in a fresh installation, changed by `arrange` first: its start-up fails with `message`,
// reported once in the constructor's box, and the plug-in stays loaded, answers, outputs zeros and closes without
// another word.
inline void expect_start_up_failure(const std::string& message,
                                    const std::function<void(installation&)>& arrange = {}) {
  installation install;
  if (arrange) arrange(install);
  hosted_plugin plugin;
  const std::string log = install.messages();
  EXPECT_EQ(boxes_in(log), 1) << log;
  EXPECT_NE(log.find(message + ": Seen during constructor"), std::string::npos) << log;
  EXPECT_EQ(plugin.name(), "Tessary (Vanta Edition)");
  for (float sample : plugin.process(512)) ASSERT_EQ(sample, 0.0f);
  EXPECT_EQ(plugin.close(), 0);
  EXPECT_EQ(install.messages(), log);
}
