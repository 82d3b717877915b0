// Values in both directions, the FIR-length menu and its setting, the about view and
// the outer tab view.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "biquad.h"
#include "editor_fixture.h"
#include "editor_ids.h"
#include "fir_cascaded_biquad.h"
#include "settings.h"
#include "settings_store.h"
#include "splash_screen_ext1.h"
#include "tab_view_ext1.h"
#include "vis_panel.h"
#include "worker_progress.h"

namespace {

using namespace VSTGUI;
using editor_test::EditorTest;

class Exchange : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    open();
    draw_window()->forget();
    ASSERT_FALSE(editor->getVisPanel()->isPlotDirty());
  }
};

TEST_F(Exchange, ControlChangeReachesThePluginAndTheHost) {
  CControl* freq = editor->getControl(9);  // band 2 frequency
  freq->setValue(0.65f);
  editor->valueChanged(freq);
  EXPECT_EQ(plugin->getParameter(9), 0.65f);
  EXPECT_EQ(editor_test::automated_index.load(), 9);
  EXPECT_EQ(editor_test::automated_value.load(), 0.65f);
  // The plug-in refreshed the editor from what it stored.
  EXPECT_EQ(editor->getBandFreqDisplay(1)->getValue(), plugin->get_fir_eq()->get_biquad(1, 0)->get_frequency_hz());
}

// Through the toolkit's own event path: a click on band 1's on button in the window.
TEST_F(Exchange, ClickOnABandButtonSwitchesTheBand) {
  ASSERT_EQ(plugin->getParameter(2), 0.0f);
  // Frame coordinates: outer tab view (4,4), its page (0,16), band tab view (137,20),
  // the button (255,47)-(275,67) on the band page.
  CPoint where(4 + 137 + 260, 4 + 16 + 20 + 52);
  frame()->onMouseDown(where, kLButton);
  frame()->onMouseUp(where, kLButton);
  EXPECT_EQ(plugin->getParameter(2), 1.0f);
  EXPECT_EQ(editor_test::automated_index.load(), 2);
  EXPECT_EQ(editor->getControl(2)->getValue(), 1.0f);
}

// A drag the window's closing cuts short: the host hears the end of every gesture still open, once, and of none
// that was ended already.
TEST_F(Exchange, ClosingEndsEveryGestureStillOpen) {
  // Frame coordinates: the Gain knob (46,60)-(84,98) on the page at (4, 4 + 16); band 1's mode switch
  // (200,42)-(240,74) and Q knob (108,40)-(146,78) on the band page at (4 + 137, 4 + 16 + 20).
  CPoint gain(4 + 65, 20 + 79), mode(141 + 220, 40 + 50), q(141 + 127, 40 + 59);
  editor_test::gestures.clear();
  frame()->onMouseDown(gain, kLButton);
  CPoint dragged(gain.x + 10, gain.y - 10);
  frame()->onMouseMoved(dragged, kLButton);  // the gain knob is held
  frame()->onMouseDown(mode, kLButton);
  frame()->onMouseUp(mode, kLButton);  // a whole click on the mode switch
  frame()->onMouseDown(q, kLButton);   // the Q knob is held too
  ASSERT_EQ(editor_test::gestures, (std::vector<int>{0, 3, -4, 6}));

  editor->close();
  EXPECT_EQ(editor_test::gestures, (std::vector<int>{0, 3, -4, 6, -1, -7}));
  open();
  editor->close();  // a new opening has nothing open
  EXPECT_EQ(editor_test::gestures.size(), 6u);
}

TEST_F(Exchange, MenuChoiceThroughTheToolkit) {
  COptionMenu* menu = editor->getFirLengthMenu();
  ASSERT_TRUE(menu->openMenu());
  menu->chooseEntry(6);
  EXPECT_EQ(menu->getValue(), 6.0f);
  EXPECT_EQ(get_latency_setting(), 32768);
  EXPECT_EQ(menu->getFontColor(), kRedCColor);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.all()[0].text.find("of 32768 samples"), std::string::npos);
}

TEST_F(Exchange, TagsThatAreNotParametersChangeNothing) {
  editor_test::automated_index = -1;
  for (CControl* control : {static_cast<CControl*>(editor->getSplashScreen()),
                            static_cast<CControl*>(editor->getBusyIndicator()),
                            static_cast<CControl*>(editor->getVisPanel())})
    editor->valueChanged(control);
  EXPECT_EQ(editor_test::automated_index.load(), -1);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Exchange, HostGainRefreshesTheKnobAndDisplayOnly) {
  host_sets(0, 1.0f);
  EXPECT_EQ(editor->getControl(0)->getValue(), 1.0f);
  EXPECT_EQ(editor->getGainDisplay()->getDisplayText(), "6.0 dB");
  EXPECT_TRUE(editor->getControl(0)->isDirty());
  EXPECT_FALSE(editor->getVisPanel()->isPlotDirty());
  host_sets(0, 0.0f);
  EXPECT_EQ(editor->getGainDisplay()->getDisplayText(), "-oo dB");
}

TEST_F(Exchange, HostBandChangesRefreshTheirDisplayAndThePlot) {
  const biquad* band = plugin->get_fir_eq()->get_biquad(3, 0);  // band 4
  struct change {
    int index;
    float value;
  };
  for (const change c : {change{17, 1.0f}, change{19, 0.9f}, change{20, 0.8f}, change{21, 0.2f}, change{18, 0.5f}}) {
    SCOPED_TRACE(c.index);
    host_sets(c.index, c.value);
    EXPECT_EQ(editor->getControl(c.index)->getValue(), c.value);
    EXPECT_TRUE(editor->getVisPanel()->isPlotDirty());
    draw_window()->forget();
  }
  EXPECT_EQ(editor->getBandFreqDisplay(3)->getValue(), band->get_frequency_hz());
  EXPECT_EQ(editor->getBandGainDisplay(3)->getValue(), band->get_gain_db());
  EXPECT_EQ(editor->getBandQDisplay(3)->getValue(), band->get_q());
  EXPECT_EQ(editor->getBandTypeLabel(3)->getText(), "High Cut");  // class 3 at 0.5
  host_sets(18, 1.0f);
  EXPECT_EQ(editor->getBandTypeLabel(3)->getText(), "H. Shelf");

  host_sets(1, 0.0f);  // "Filters"
  EXPECT_EQ(editor->getControl(1)->getValue(), 0.0f);
  EXPECT_TRUE(editor->getVisPanel()->isPlotDirty());
}

TEST_F(Exchange, RefreshOutsideTheParametersDoesNothing) {
  editor->setParameter(27, 1.0f);
  editor->setParameter(-1, 1.0f);
  EXPECT_FALSE(editor->getVisPanel()->isPlotDirty());
}

TEST_F(Exchange, BusyLampAndPlotRefresh) {
  EXPECT_TRUE(editor->set_busy_lamp(1.0f));
  EXPECT_EQ(editor->getBusyIndicator()->getValue(), 1.0f);
  EXPECT_TRUE(editor->getBusyIndicator()->isDirty());
  EXPECT_TRUE(editor->set_busy_lamp(0.0f));
  EXPECT_EQ(editor->getBusyIndicator()->getValue(), 0.0f);
  editor->refresh_plot();
  EXPECT_TRUE(editor->getVisPanel()->isPlotDirty());
  EXPECT_TRUE(editor->getVisPanel()->isDirty());
}

// The plug-in's worker lights the lamp when it wakes, and after the design puts it
// out and asks for a new plot.
TEST_F(Exchange, WorkerBlinksTheLampAndAsksForAPlot) {
  const ir_worker& worker = *plugin->get_ir_worker();
  auto lamp = [&] { return editor->getBusyIndicator()->getValue(); };
  // The display is drawn while the lamp is lit; the lamp still lit afterwards shows that the worker had not
  // reached the end of its round (the lamp goes out before the plot is asked for). A machine so busy that
  // the round ended first gives no answer, and the change is made again.
  bool drawn_while_lit = false;
  for (int attempt = 0; attempt < 20 && !drawn_while_lit; ++attempt) {
    host_sets(12, 1.0f);
    ASSERT_TRUE(wait_for([&] { return lamp() == 1.0f || worker_caught_up(worker); }));
    if (lamp() == 1.0f) {
      auto* image = new COffscreenContext(frame(), 607, 383, kBlackCColor);
      editor->getVisPanel()->draw(image);
      image->forget();
      const bool dirty = editor->getVisPanel()->isPlotDirty();
      if (lamp() == 1.0f) {
        EXPECT_FALSE(dirty);
        drawn_while_lit = true;
      }
    }
    ASSERT_TRUE(wait_for_worker(*plugin));
  }
  EXPECT_TRUE(drawn_while_lit) << "the lamp was never seen lit";
  EXPECT_EQ(lamp(), 0.0f);
  EXPECT_TRUE(editor->getVisPanel()->isPlotDirty());
}

TEST_F(Exchange, OuterTabSelectionAsksForAPlot) {
  CVisPanel* panel = editor->getVisPanel();
  panel->setPlotHidden(1);
  EXPECT_TRUE(editor->getMainTabView()->selectTab(0));
  EXPECT_EQ(panel->isPlotHidden(), 0);
  EXPECT_TRUE(panel->isPlotDirty());
  draw_window()->forget();
  EXPECT_FALSE(editor->getMainTabView()->selectTab(1));  // no such tab, but a plot all the same
  EXPECT_TRUE(panel->isPlotDirty());
}

// The FIR length in use is 8192 (entry 4).
TEST_F(Exchange, MenuEntryInUseTurnsBlackWithoutNotice) {
  COptionMenu* menu = editor->getFirLengthMenu();
  menu->setValue(2.0f);
  editor->valueChanged(menu);
  EXPECT_EQ(menu->getFontColor(), kRedCColor);
  ASSERT_EQ(boxes.count(), 1u);
  menu->setValue(4.0f);
  editor->valueChanged(menu);
  EXPECT_EQ(menu->getFontColor(), kBlackCColor);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(get_latency_setting(), 8192);
}

TEST_F(Exchange, OtherMenuEntryTurnsRedWritesAndTells) {
  COptionMenu* menu = editor->getFirLengthMenu();
  menu->setValue(2.0f);
  editor->valueChanged(menu);
  EXPECT_EQ(menu->getFontColor(), kRedCColor);
  EXPECT_EQ(get_latency_setting(), 2048);
  EXPECT_NE(setup.root.read("registry/HKCU.reg").find("2048"), std::string::npos);
  const auto shown = boxes.all();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Linear phase FIR of 2048 samples selected and will be used the next time the plugin is started (affects "
            "all instances of the plugin, a restart is required in order to set up the correct delay compensation "
            "using VST plugins). Larger FIR sizes result in a greater low-frequency filtering accuracy but larger "
            "processing delay which can be an issue if delay compensation is not possible.");
  EXPECT_EQ(shown[0].caption, "Quorbel: Tessary");
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_TRUE(shown[0].type & MB_SETFOREGROUND);
  // The plug-in goes on with the length it started with.
  EXPECT_EQ(plugin->get_fir_length(), 8192);
}

TEST_F(Exchange, MenuValueOutsideTheEntriesIsIgnored) {
  COptionMenu* menu = editor->getFirLengthMenu();
  for (float v : {-1.0f, 8.0f, NAN}) {
    menu->CControl::setValue(v);
    editor->valueChanged(menu);
  }
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(get_latency_setting(), 8192);
  EXPECT_EQ(menu->getFontColor(), kBlackCColor);
}

TEST_F(Exchange, FailedSettingWriteShowsNoNotice) {
  // A folder where the per-user hive's file should be: the write cannot replace it.
  std::filesystem::remove(setup.root.file("registry/HKCU.reg"));
  std::filesystem::create_directories(setup.root.file("registry/HKCU.reg"));
  COptionMenu* menu = editor->getFirLengthMenu();
  menu->setValue(1.0f);
  editor->valueChanged(menu);
  EXPECT_EQ(menu->getFontColor(), kRedCColor);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Exchange, AboutBoxOpensAndClosesWithTheLeftButton) {
  CSplashScreen_ext1* splash = editor->getSplashScreen();
  CPoint where(530, 160);
  EXPECT_NE(splash->onMouseDown(where, kRButton), kMouseEventHandled);
  EXPECT_EQ(frame()->getModalView(), nullptr);

  splash->onMouseDown(where, kLButton);
  CView* about = frame()->getModalView();
  ASSERT_EQ(about, static_cast<CView*>(splash->getAboutView()));
  EXPECT_EQ(splash->getValue(), 1.0f);

  CPoint inside(200, 220);
  EXPECT_EQ(splash->getAboutView()->onMouseDown(inside, kRButton), kMouseEventNotHandled);
  EXPECT_EQ(frame()->getModalView(), about);
  EXPECT_EQ(splash->getAboutView()->onMouseDown(inside, kLButton), kMouseEventHandled);
  EXPECT_EQ(frame()->getModalView(), nullptr);
  EXPECT_EQ(splash->getValue(), 0.0f);
}

// The menu opens on the entry of the Latency setting; anything else shows the first.
struct latency_case {
  const char* setting;  // null: the value is missing when the editor opens
  float entry;
};

class MenuSelection : public EditorTest, public testing::WithParamInterface<latency_case> {
 protected:
  MenuSelection() : EditorTest(GetParam().setting ? GetParam().setting : "8192") {}
};

TEST_P(MenuSelection, OpensOnTheSettingsEntry) {
  // The plug-in has started with the value; it goes through the store's own write, since the plug-in's
  // threads read the hive.
  if (!GetParam().setting) {
    ASSERT_TRUE(delete_setting(HKEY_LOCAL_MACHINE, "Latency"));
  }
  open();
  EXPECT_EQ(editor->getFirLengthMenu()->getValue(), GetParam().entry);
  EXPECT_EQ(editor->getFirLengthMenu()->getNbEntries(), 8);
  EXPECT_EQ(boxes.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Latency, MenuSelection,
                         testing::Values(latency_case{"8192", 4.0f}, latency_case{"512", 0.0f},
                                         latency_case{"65536", 7.0f}, latency_case{"3000", 0.0f},
                                         latency_case{"200000", 0.0f}, latency_case{nullptr, 0.0f}));

}  // namespace
