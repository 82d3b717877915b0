// The plug-in's create_cpu_engine: a failed construction is reported and leaves no engine behind.
#include <gtest/gtest.h>

#include "message_boxes.h"
#include "temp_root.h"
#include "vst_plugin.h"

namespace {

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(CreateCpuEngine, ReportsAFailedConstructionAndReleasesTheEngine) {
  temp_root root;  // no settings: the plug-in starts locked, which the engine does not depend on
  message_box_recorder boxes;
  VST_Plugin plugin(host);
  boxes.clear();

  plugin.create_cpu_engine(512);
  plugin.create_cpu_engine(4096);  // replaces the first engine
  EXPECT_EQ(boxes.count(), 0u);

  // N = 1000 cannot be transformed. The engine made before is released (the leak check sees it otherwise).
  plugin.create_cpu_engine(1000);
  const auto shown = boxes.all();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Block allocation FFT error in allocate_convolution_memory #1: Seen during constructor");
  EXPECT_EQ(shown[0].caption, "Quorbel: Tessary");
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_TRUE(shown[0].type & MB_SETFOREGROUND);

  plugin.create_cpu_engine(1000);  // with no engine stored, only the report
  EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
