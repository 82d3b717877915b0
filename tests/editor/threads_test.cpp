// Other threads' uses of the views against close: host refreshes and the worker's
// lamp and plot requests while the window thread opens, draws and closes the editor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "vis_panel.h"

namespace {

using editor_test::EditorTest;

TEST_F(EditorTest, CloseNeverOverlapsOtherThreadsUses) {
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::vector<std::thread> others;
  // A host's automation thread: the plug-in stores, the editor refreshes.
  others.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      const int index = i % 27;
      plugin->setParameter(index, (i % 100) / 100.0f);  // which refreshes the editor
      calls.fetch_add(1);
    }
  });
  // The worker's side: lamp on and off, plot refresh.
  others.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      if (editor->set_busy_lamp(static_cast<float>(i & 1))) editor->refresh_plot();
      calls.fetch_add(1);
    }
  });

  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    VSTGUI::COffscreenContext* image = draw_window();
    image->forget();
    editor->close();
  }
  stop = true;
  for (std::thread& t : others) t.join();
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(editor->getFrame(), nullptr);
}

// The plug-in's own worker reaches the lamp and the plot while the window thread
// closes.
TEST_F(EditorTest, WorkerRefreshesWhileTheWindowCloses) {
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(editor->open(nullptr));
    plugin->setParameter(2, round % 2 ? 1.0f : 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 40));
    editor->idle();
    editor->close();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace
