// Other threads' uses of the views against close: host refreshes and the worker's
// lamp and plot requests while the window thread opens, draws and closes the editor.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "vis_panel.h"
#include "worker_progress.h"

namespace {

using editor_test::EditorTest;

TEST_F(EditorTest, CloseNeverOverlapsOtherThreadsUses) {
  std::atomic<bool> stop{false};
  std::atomic<int> host_calls{0}, worker_calls{0};
  std::vector<std::thread> others;
  // A host's automation thread: the plug-in stores, the editor refreshes.
  others.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      const int index = i % 27;
      plugin->setParameter(index, (i % 100) / 100.0f);  // which refreshes the editor
      host_calls.fetch_add(1);
    }
  });
  // The worker's side: lamp on and off, plot refresh.
  others.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) {
      if (editor->set_busy_lamp(static_cast<float>(i & 1))) editor->refresh_plot();
      worker_calls.fetch_add(1);
    }
  });
  // Both are under way before the first open, so their calls meet the rounds however the threads are
  // scheduled.
  EXPECT_TRUE(wait_for([&] { return host_calls.load() > 0 && worker_calls.load() > 0; }));

  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    VSTGUI::COffscreenContext* image = draw_window();
    image->forget();
    editor->close();
  }
  stop = true;
  for (std::thread& t : others) t.join();
  EXPECT_GT(host_calls.load(), 0);
  EXPECT_GT(worker_calls.load(), 0);
  EXPECT_EQ(editor->getFrame(), nullptr);
}

// The plug-in's own worker reaches the lamp and the plot while the window thread
// closes: the window closes at once (mostly before the worker wakes), once the worker
// has taken the change up (lamp and plot still to come) and once it has finished.
TEST_F(EditorTest, WorkerRefreshesWhileTheWindowCloses) {
  const ir_worker& worker = *plugin->get_ir_worker();
  const std::function<bool()> close_when[] = {
      [] { return true; },
      [&] { return worker.wakes_taken.load() == worker.wakes_asked.load(); },
      [&] { return worker_caught_up(worker); },
  };
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(editor->open(nullptr));
    plugin->setParameter(2, round % 2 ? 1.0f : 0.0f);
    ASSERT_TRUE(wait_for(close_when[round % 3]));
    editor->idle();
    editor->close();
  }
  ASSERT_TRUE(wait_for_worker(*plugin));
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
