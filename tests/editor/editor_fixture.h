// An editor on a real plug-in in an installation of its own, opened without a window
// (the frame then draws only where asked), on the test's thread as its window thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "installation.h"
#include "message_boxes.h"
#include "sd_editor.h"
#include "vst_plugin.h"
#include "vstgui.h"

namespace editor_test {

// What the host heard of the editor's changes.
inline std::atomic<int> automated_index{-1};
inline std::atomic<float> automated_value{0.0f};
// The edit gestures, in order: +index for a begin, -index - 1 for an end; the window thread's alone.
inline std::vector<int> gestures;

inline VstIntPtr host_callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterAutomate) {
    automated_index = index;
    automated_value = opt;
  }
  if (opcode == audioMasterBeginEdit) gestures.push_back(index);
  if (opcode == audioMasterEndEdit) gestures.push_back(-index - 1);
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The editor the plug-in's constructor made.
inline SDEditor* editor_of(VST_Plugin& plugin) { return dynamic_cast<SDEditor*>(plugin.getEditor()); }

class EditorTest : public testing::Test {
 protected:
  explicit EditorTest(const std::string& latency = "8192") : setup(latency) {}

  void SetUp() override {
    plugin = new VST_Plugin(host_callback);
    ASSERT_TRUE(plugin->is_initialised()) << setup.messages();
    editor = editor_of(*plugin);
    ASSERT_NE(editor, nullptr);
    boxes.clear();
  }
  void TearDown() override { delete plugin; }

  void open() { ASSERT_TRUE(editor->open(nullptr)); }
  VSTGUI::CFrame* frame() const { return editor->getFrame(); }

  // A host change: the plug-in stores it and refreshes the editor.
  void host_sets(int index, float value) { plugin->setParameter(index, value); }

  // The whole window drawn into an image.
  VSTGUI::COffscreenContext* draw_window() {
    auto* image = new VSTGUI::COffscreenContext(frame(), 607, 383, VSTGUI::kBlackCColor);
    frame()->drawRect(image, VSTGUI::CRect(0, 0, 607, 383));
    return image;
  }

  installation setup;
  message_box_recorder boxes;
  VST_Plugin* plugin = nullptr;
  SDEditor* editor = nullptr;
};

}  // namespace editor_test
