// The view tree that open builds: classes, tags, rectangles, artwork, initial values;
// close and a second open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biquad.h"
#include "editor_fixture.h"
#include "editor_ids.h"
#include "fir_cascaded_biquad.h"
#include "splash_screen_ext1.h"
#include "string_convert.h"
#include "tab_view_ext1.h"
#include "temp_root.h"
#include "vis_panel.h"

namespace {

using namespace VSTGUI;
using editor_test::EditorTest;

CRect rect_of(const CView* view) { return view->getViewSize(); }

// A view without a background gives -1, so a missing bitmap shows up as a failed comparison of ids
// instead of a null dereference.
int bitmap_id(const CView* view) { return view->getBackground() ? view->getBackground()->getResourceID() : -1; }

TEST_F(EditorTest, ClosedEditorHasNoViews) {
  // The window size is known before the first open: hosts ask for it first.
  ERect* r = nullptr;
  // Fatal on failure, because the lines below read through r, which starts out null.
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->right, 607);
  EXPECT_EQ(r->bottom, 383);
  editor->close();  // never opened: only clears
  EXPECT_EQ(frame(), nullptr);
  for (int tag = 0; tag < SDEditor::kNumControls; ++tag) EXPECT_EQ(editor->getControl(tag), nullptr);
  EXPECT_EQ(editor->getVisPanel(), nullptr);
  // A closed editor takes refreshes and lamp changes without effect.
  editor->setParameter(4, 0.3f);
  // False tells the caller that no lamp took the value; the worker loop in the threads test asks
  // for a plot refresh only after a true result.
  EXPECT_FALSE(editor->set_busy_lamp(1.0f));
  editor->refresh_plot();
}

TEST_F(EditorTest, FrameAndItsChildren) {
  open();
  ERect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->bottom, 383);
  EXPECT_EQ(r->right, 607);
  EXPECT_FALSE(editor->holdsBitmaps());
  EXPECT_EQ(editor->getSpareValue(), -100);

  CFrame* f = frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(rect_of(f), CRect(0, 0, 607, 383));
  EXPECT_EQ(bitmap_id(f), kBackgroundId);
  // The count is fatal so that the indexed lookups below stay in range. The indices also pin the
  // order in which open adds the children, which is the order the frame draws them in: a later
  // child paints over an earlier one.
  ASSERT_EQ(f->getNbViews(), 4);
  // The casts bring both sides to the base pointer type that the frame hands out, so that one view
  // compares equal to itself.
  EXPECT_EQ(f->getView(0), static_cast<CView*>(editor->getMainTabView()));
  EXPECT_EQ(f->getView(1), static_cast<CView*>(editor->getBusyIndicator()));
  EXPECT_EQ(f->getView(2), static_cast<CView*>(editor->getVisPanel()));
  EXPECT_EQ(f->getView(3), static_cast<CView*>(editor->getSplashScreen()));
  EXPECT_EQ(rect_of(editor->getMainTabView()), CRect(4, 4, 603, 154));
  EXPECT_EQ(rect_of(editor->getBusyIndicator()), CRect(1, 4, 17, 20));
  // This is 597 wide (602 - 5) and 197 high (378 - 181), the same W and H that the response plot's
  // tests calculate with. A change of this rectangle moves the expected ticks and rows there too.
  EXPECT_EQ(rect_of(editor->getVisPanel()), CRect(5, 181, 602, 378));
  EXPECT_EQ(rect_of(editor->getSplashScreen()), CRect(526, 156, 603, 167));
  // The splash control has two rectangles: the small one above, 77 by 11, is where it sits in the
  // frame, and this one, 350 by 100, is where its about view appears.
  EXPECT_EQ(editor->getSplashScreen()->getDisplayRect(), CRect(128, 191, 478, 291));
  EXPECT_EQ(editor->getSplashScreen()->getTag(), kSplashTag);
  EXPECT_EQ(editor->getBusyIndicator()->getTag(), kBusyIndicatorTag);
  EXPECT_EQ(editor->getVisPanel()->getTag(), kVisPanelTag);
  EXPECT_TRUE(editor->getVisPanel()->isTypeOf("CVisPanel"));
  EXPECT_TRUE(editor->getVisPanel()->isTypeOf("CControl"));
  EXPECT_EQ(bitmap_id(editor->getVisPanel()), kVisPanelId);
  EXPECT_EQ(bitmap_id(editor->getBusyIndicator()), kBusyLightId);
  EXPECT_EQ(editor->getBusyIndicator()->getValue(), 0.0f);
  EXPECT_TRUE(editor->getSplashScreen()->getAboutView()->isTypeOf("CDefaultSplashScreenView_ext1"));
  EXPECT_EQ(rect_of(editor->getSplashScreen()->getAboutView()), CRect(128, 191, 478, 291));
}

TEST_F(EditorTest, GlobalPage) {
  open();
  CTabView_ext1* main = editor->getMainTabView();
  ASSERT_EQ(main->getNbTabs(), 1);
  // The cast gives null for a page that is not a container, and the assertion then ends the test
  // before the page is used.
  auto* page = dynamic_cast<CViewContainer*>(main->getTabView(0));
  ASSERT_NE(page, nullptr);
  // Child rectangles are relative to their parent. The main tab view is 599 by 150 (603 - 4, 154 -
  // 4), so the page fills its width and leaves the top 16 rows free.
  EXPECT_EQ(rect_of(page), CRect(0, 16, 599, 150));
  EXPECT_EQ(bitmap_id(page), kPageBackgroundId);
  ASSERT_EQ(page->getNbViews(), 5);

  CControl* gain = editor->getControl(0);
  EXPECT_EQ(page->getView(0), gain);
  EXPECT_TRUE(gain->isTypeOf("CAnimKnob"));
  EXPECT_EQ(rect_of(gain), CRect(46, 60, 84, 98));
  EXPECT_EQ(bitmap_id(gain), kGainKnobId);
  EXPECT_EQ(gain->getValue(), 0.5f);
  EXPECT_EQ(gain->getDefaultValue(), 0.5f);
  EXPECT_EQ(static_cast<CAnimKnob*>(gain)->getNumSubPixmaps(), 65);

  EXPECT_EQ(page->getView(1), editor->getGainDisplay());
  EXPECT_EQ(rect_of(editor->getGainDisplay()), CRect(47, 98, 91, 112));
  // The display holds a gain factor, twice the knob's value: the knob at 0.5 gives 1.0, and 20 *
  // log10(1.0) is 0.0 dB.
  EXPECT_EQ(editor->getGainDisplay()->getValue(), 1.0f);
  EXPECT_EQ(editor->getGainDisplay()->getDisplayText(), "0.0 dB");
  EXPECT_EQ(editor->getGainDisplay()->getFont(), kNormalFontSmall);
  EXPECT_EQ(editor->getGainDisplay()->getFontColor(), kBlackCColor);
  EXPECT_EQ(editor->getGainDisplay()->getBackColor(), kWhiteCColor);
  EXPECT_EQ(editor->getGainDisplay()->getFrameColor(), kWhiteCColor);

  CControl* filters = editor->getControl(1);
  EXPECT_EQ(page->getView(2), filters);
  EXPECT_TRUE(filters->isTypeOf("COnOffButton"));
  EXPECT_EQ(rect_of(filters), CRect(582, 4, 598, 20));
  EXPECT_EQ(bitmap_id(filters), kFiltersButtonId);
  // The current value and the default are separate: the button opens at 1 although its default is
  // 0.
  EXPECT_EQ(filters->getValue(), 1.0f);
  EXPECT_EQ(filters->getDefaultValue(), 0.0f);

  COptionMenu* menu = editor->getFirLengthMenu();
  EXPECT_EQ(page->getView(3), menu);
  EXPECT_EQ(menu->getTag(), kFirLengthMenuTag);
  EXPECT_EQ(rect_of(menu), CRect(509, 116, 599, 130));
  EXPECT_EQ(bitmap_id(menu), kMenuBackgroundId);
  EXPECT_EQ(menu->getHoriAlign(), kRightText);
  EXPECT_EQ(menu->getFontColor(), kBlackCColor);
  ASSERT_EQ(menu->getNbEntries(), 8);
  // The five trailing spaces belong to the entry's text and have to match as well.
  EXPECT_EQ(menu->getEntry(0), "512 samples     ");
  EXPECT_EQ(menu->getEntry(7), "65536 samples     ");
  // The value is the index of the entry. The lengths double from 512, so 8192 = 512 * 2^4 is entry
  // 4, and the last entry, 7, is 512 * 2^7 = 65536.
  EXPECT_EQ(menu->getValue(), 4.0f);  // Latency 8192

  CTabView* bands = editor->getBandTabView();
  EXPECT_EQ(page->getView(4), static_cast<CView*>(bands));
  // In the page's coordinates, 325 by 112. The band pages checked in BandPages are 325 by 99 and
  // start at row 0, which leaves 13 rows below them.
  EXPECT_EQ(rect_of(bands), CRect(137, 20, 462, 132));
  ASSERT_EQ(bands->getNbTabs(), 5);
}

TEST_F(EditorTest, BandPages) {
  open();
  CTabView* bands = editor->getBandTabView();
  const fir_cascaded_biquad* bank = plugin->get_fir_eq();
  // Each band owns five consecutive tags, 2 + 5k to 6 + 5k, after the global tags 0 and 1. Band 1
  // has 2 to 6 and band 5 has 22 to 26.
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("band " + std::to_string(k + 1));
    auto* page = dynamic_cast<CViewContainer*>(bands->getTabView(k));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rect_of(page), CRect(0, 0, 325, 99));
    EXPECT_EQ(bitmap_id(page), kBandPageBackgroundId);
    ASSERT_EQ(page->getNbViews(), 9);

    struct expected_control {
      int tag;
      const char* type;
      CRect rect;
      int bitmap;
      float default_value;
    };
    // The switch artwork depends on the band's place: bands 1 and 2 share the low one, band 3 has
    // the middle one, bands 4 and 5 share the high one.
    const int switch_id = k < 2 ? kModeSwitchLowId : (k == 2 ? kModeSwitchMidId : kModeSwitchHighId);
    // The rows stand in the order of the page's children, which is not tag order. For band 1 the
    // tags run 5, 4, 6, 3, 2, so row i must match getView(i).
    const expected_control order[] = {
        {5 + 5 * k, "CAnimKnob", CRect(16, 40, 54, 78), kGainKnobId, 0.5f},
        {4 + 5 * k, "CAnimKnob", CRect(62, 40, 100, 78), kFreqQKnobId, 0.5f},
        {6 + 5 * k, "CAnimKnob", CRect(108, 40, 146, 78), kFreqQKnobId, 0.5f},
        {3 + 5 * k, "CVerticalSwitch", CRect(200, 42, 240, 74), switch_id, 0.0f},
        {2 + 5 * k, "COnOffButton", CRect(255, 47, 275, 67), kBandButtonId, 0.0f},
    };
    for (int i = 0; i < 5; ++i) {
      const expected_control& e = order[i];
      CControl* control = editor->getControl(e.tag);
      ASSERT_NE(control, nullptr) << e.tag;
      EXPECT_EQ(page->getView(i), control) << e.tag;
      EXPECT_EQ(control->getTag(), e.tag);
      EXPECT_TRUE(control->isTypeOf(e.type)) << e.tag;
      EXPECT_EQ(rect_of(control), e.rect) << e.tag;
      EXPECT_EQ(bitmap_id(control), e.bitmap) << e.tag;
      // The expected value comes from the plug-in, since the bands need not start alike, while the
      // default in the next check is a constant of the table.
      EXPECT_EQ(control->getValue(), plugin->getParameter(e.tag)) << e.tag;
      EXPECT_EQ(control->getDefaultValue(), e.default_value) << e.tag;
      EXPECT_EQ(control->getListener(), static_cast<CControlListener*>(editor));
    }

    // The displays show the band's real units (dB, Hz, Q) and not the 0 to 1 parameters, so they
    // are compared with the filter itself.
    const biquad* band = bank->get_biquad(k, 0);
    EXPECT_EQ(page->getView(5), editor->getBandGainDisplay(k));
    EXPECT_EQ(page->getView(6), editor->getBandFreqDisplay(k));
    EXPECT_EQ(page->getView(7), editor->getBandQDisplay(k));
    EXPECT_EQ(page->getView(8), editor->getBandTypeLabel(k));
    EXPECT_EQ(rect_of(editor->getBandGainDisplay(k)), CRect(13, 78, 58, 92));
    EXPECT_EQ(rect_of(editor->getBandFreqDisplay(k)), CRect(59, 78, 104, 92));
    EXPECT_EQ(rect_of(editor->getBandQDisplay(k)), CRect(105, 78, 150, 92));
    EXPECT_EQ(rect_of(editor->getBandTypeLabel(k)), CRect(197, 78, 242, 92));
    EXPECT_EQ(editor->getBandGainDisplay(k)->getValue(), band->get_gain_db());
    EXPECT_EQ(editor->getBandFreqDisplay(k)->getValue(), band->get_frequency_hz());
    EXPECT_EQ(editor->getBandQDisplay(k)->getValue(), band->get_q());
    EXPECT_EQ(editor->getBandTypeLabel(k)->getText(), band->get_short_type_name());
    EXPECT_EQ(editor->getBandTypeLabel(k)->getHoriAlign(), kCenterText);
    EXPECT_EQ(editor->getBandQDisplay(k)->getDisplayText(), "Q = 1.0");
    EXPECT_EQ(editor->getBandGainDisplay(k)->getDisplayText(), "0.0 dB");
    // The frequency differs from band to band, so its expected text is made with the converter;
    // the gain and Q texts above are the same for all five and are written out.
    char text[editor_text::kStringConvertSize];
    frequencyStringConvert(band->get_frequency_hz(), text);
    EXPECT_EQ(editor->getBandFreqDisplay(k)->getDisplayText(), text);
  }
  // The loop only shows that a label agrees with its band. This literal also fixes what the middle
  // band's type is called.
  EXPECT_EQ(editor->getBandTypeLabel(2)->getText(), "Peak");
}

TEST_F(EditorTest, EveryKnobZoomsTwelveAtEveryOpen) {
  // The second round catches anything carried over from the first: a zoom factor multiplied onto
  // the earlier one, for example, would no longer be 12.
  for (int round = 0; round < 2; ++round) {
    open();
    EXPECT_EQ(editor->getKnobZoomBase(), 1.5f);
    // These are the gain knob, tag 0, and the three knobs of each band, 4 + 5k to 6 + 5k: sixteen
    // in all.
    for (int tag : {0, 4, 5, 6, 9, 10, 11, 14, 15, 16, 19, 20, 21, 24, 25, 26})
      EXPECT_EQ(static_cast<CAnimKnob*>(editor->getControl(tag))->getZoomFactor(), 12.0f) << tag;
    EXPECT_EQ(rect_of(editor->getVisPanel()), CRect(5, 181, 602, 378));
    editor->close();
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(editor->getControl(0), nullptr);
    EXPECT_EQ(editor->getBandTabView(), nullptr);
  }
}

// The widest text each display can show, and the labels of the response display, fit their rectangles in their
// fonts (the displays write inside a one-pixel margin).
TEST_F(EditorTest, EveryTextFitsItsRectangle) {
  open();
  struct text_case {
    std::string text;
    CFont font;
    CCoord width;
  };
  std::vector<text_case> cases;
  // The display formats the value itself, so the text measured is the one it would draw. Two
  // pixels come off for the margin on both sides: the gain display, 44 wide, leaves 42.
  auto shown = [&](CParamDisplay* display, float value) {
    display->setValue(value);
    cases.push_back({display->getDisplayText(), display->getFont(), display->getWidth() - 2});
  };
  // At 0.001 the text would be the shorter "-oo dB", so the value has to lie just above that
  // threshold.
  shown(editor->getGainDisplay(), 0.00101f);  // the lowest finite level, -59.9 dB
  shown(editor->getBandFreqDisplay(4), 22000.0f);
  shown(editor->getBandGainDisplay(0), -20.0f);
  shown(editor->getBandQDisplay(0), 10.0f);
  // The label holds one type name at a time, so all five are listed by hand; a further type name
  // needs its entry here.
  for (const char* type : {"High Cut", "Low Cut", "L. Shelf", "H. Shelf", "Peak"})
    cases.push_back({type, editor->getBandTypeLabel(0)->getFont(), editor->getBandTypeLabel(0)->getWidth() - 2});
  COptionMenu* menu = editor->getFirLengthMenu();
  for (int i = 0; i < menu->getNbEntries(); ++i)
    cases.push_back({menu->getEntry(i), menu->getFont(), menu->getWidth() - 2});
  // The response display's labels have no view of their own to ask for a width, so their limits
  // are given as numbers.
  for (const char* tick : {"100 Hz", "1 kHz", "10 kHz"}) cases.push_back({tick, kNormalFontSmaller, 30});
  for (const char* level : {"20 dB", "-15 dB", "-20 dB"}) cases.push_back({level, kNormalFontSmaller, 34});

  // Used only to measure, so its 8 by 8 size does not matter. The font must be set before each
  // measurement, because the cases use different ones.
  COffscreenContext measure(frame(), 8, 8, kWhiteCColor);
  for (const text_case& c : cases) {
    measure.setFont(c.font);
    EXPECT_LE(measure.getStringWidth(c.text.c_str()), c.width) << '"' << c.text << '"';
  }
}

TEST_F(EditorTest, OpenShowsTheCurrentProgram) {
  // The values are set before open, so the views can only get them by reading the plug-in while
  // they are built.
  host_sets(0, 0.25f);
  host_sets(4, 0.7f);
  host_sets(3, 0.5f);  // band 1: low cut
  open();
  EXPECT_EQ(editor->getControl(0)->getValue(), 0.25f);
  // Twice the knob's 0.25, as the display holds the gain factor.
  EXPECT_EQ(editor->getGainDisplay()->getValue(), 0.5f);
  EXPECT_EQ(editor->getControl(4)->getValue(), 0.7f);
  EXPECT_EQ(editor->getBandFreqDisplay(0)->getValue(), plugin->get_fir_eq()->get_biquad(0, 0)->get_frequency_hz());
  EXPECT_EQ(editor->getBandTypeLabel(0)->getText(), "Low Cut");
}

}  // namespace

namespace {

// A plug-in whose start-up failed (no settings at all) still has an editor that
// opens: every value reads 0, the menu cannot read its setting, the about view
// cannot read the block size; nothing of it reaches the host.
TEST(EditorOnLockedPlugin, OpensDrawsAndCloses) {
  // Declaration order matters: locals are destroyed in reverse, so the plug-in goes first, while
  // the recorder and the root still exist.
  temp_root root;
  message_box_recorder boxes;
  VST_Plugin plugin(editor_test::host_callback);
  ASSERT_FALSE(plugin.is_initialised());
  // Drops whatever the failed start-up reported, so that the count at the end covers the editor
  // alone.
  boxes.clear();
  SDEditor* editor = editor_test::editor_of(plugin);
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_EQ(editor->getFirLengthMenu()->getValue(), 0.0f);
  EXPECT_EQ(editor->getControl(0)->getValue(), 0.0f);
  // The knob reads 0, so the gain factor is 0, which has no finite level in dB.
  EXPECT_EQ(editor->getGainDisplay()->getDisplayText(), "-oo dB");
  // Inside the splash control's rectangle, (526, 156) to (603, 167), so the click brings up the
  // about view before the frame is drawn.
  CPoint where(530, 160);
  editor->getSplashScreen()->onMouseDown(where, kLButton);
  const std::string path = std::string(TESSARY_EDITOR_OUTPUT_DIR) + "/editor_locked.png";
  EXPECT_TRUE(editor->getFrame()->draw_to_png(path.c_str()));
  editor->setParameter(4, 0.5f);
  editor->close();
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
