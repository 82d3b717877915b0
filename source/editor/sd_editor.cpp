/*
 * Builds the editor window, carries control changes to the effect and parameter changes back to
 * the views. open lays out the tab pages, plot and about view under a new frame, each building
 * step borrowing bitmaps from shared slots and emptying them at its end; only a finished window is
 * published to other threads. A control's change enters through valueChanged and goes to the
 * effect, while setParameter re-reads the effect and the filter bank and redraws. close undoes
 * this in strict order: open gestures, the guard, the frame, then the borrowed pointers.
 */
#include "sd_editor.h"

#include <cstdio>
#include <exception>
#include <new>
#include <thread>

#include "audioeffect.h"
#include "biquad.h"
#include "editor_resources.h"
#include "fir_cascaded_biquad.h"
#include "message_title.h"
#include "settings.h"
#include "splash_screen_ext1.h"
#include "string_convert.h"
#include "tab_view_ext1.h"
#include "vis_panel.h"
#include "win32.h"

using namespace VSTGUI;

namespace {

constexpr CColor kTabDeselectedColor{120, 120, 120, 255};
constexpr int kFirLengthEntries = 8;  // 512 * 2^i samples, i = 0..7
constexpr int kMenuWidth = 90;

// The single %i takes the chosen length. valueChanged formats this into a 640-character buffer,
// and a longer text would be cut there.
constexpr const char* kFirLengthNotice =
    "Linear phase FIR of %i samples selected and will be used the next time the plugin is started (affects all "
    "instances of the plugin, a restart is required in order to set up the correct delay compensation using VST "
    "plugins). Larger FIR sizes result in a greater low-frequency filtering accuracy but larger processing delay "
    "which can be an issue if delay compensation is not possible.";

}  // namespace

// The artwork is installed first so that it is in place before any open loads a bitmap. A failed
// allocation of the object gives null instead of an exception.
AEffEditor* createEditor(AudioEffect* effect, editor_host* host) {
  install_editor_resources();
  return new (std::nothrow) SDEditor(effect, host);
}

// Hosts ask for the window size before they open the editor (Ardour, Reaper and Carla
// size their window from effEditGetRect first), so the background's size is known
// from the start; open sets it again from the image itself.
constexpr VstInt16 kWindowWidth = 607, kWindowHeight = 383;

SDEditor::SDEditor(AudioEffect* effect, editor_host* host) : AEffGUIEditor(effect), host(host) {
  clearViews();
  rect.top = 0;
  rect.left = 0;
  rect.bottom = kWindowHeight;
  rect.right = kWindowWidth;
}

// A virtual call in a destructor resolves to this class's close, so a window still open is taken
// down while the members close uses are alive.
SDEditor::~SDEditor() {
  if (frame) close();
}

float SDEditor::parameter(int index) const { return effect ? effect->getParameter(index) : 0.0f; }

// Only drops pointers and releases nothing. A slot still holding a bitmap would lose its reference
// here, so releaseBitmaps has to run first, as it does in open's failure path and at the end of
// each building step.
void SDEditor::clearViews() {
  for (CBitmap*& slot : bitmapSlots) slot = nullptr;
  for (CControl*& control : controls) control = nullptr;
  busyIndicator = nullptr;
  firLengthMenu = nullptr;
  gainDisplay = nullptr;
  for (int k = 0; k < kNumBands; ++k) {
    bandTypeLabel[k] = nullptr;
    bandFreqDisplay[k] = nullptr;
    bandGainDisplay[k] = nullptr;
    bandQDisplay[k] = nullptr;
  }
  splashScreen = nullptr;
  visPanel = nullptr;
  bandTabView = nullptr;
  mainTabView = nullptr;
}

bool SDEditor::holdsBitmaps() const {
  for (CBitmap* slot : bitmapSlots)
    if (slot) return true;
  return false;
}

// Loads on first request and returns the same object until releaseBitmaps, so the two knobs of a
// band page that share a strip load it once. The slot keeps the reference; callers must not forget
// the bitmap themselves.
CBitmap* SDEditor::slotBitmap(int id) {
  for (int i = 0; i < kNumSlots; ++i) {
    if (kSlotIds[i] != id) continue;
    if (!bitmapSlots[i]) bitmapSlots[i] = new CBitmap(id);
    return bitmapSlots[i];
  }
  return nullptr;
}

// Empties every slot, not just those of the calling step, so a pointer from slotBitmap must not be
// used after this call. Views keep a bitmap alive through their own reference.
void SDEditor::releaseBitmaps() {
  for (CBitmap*& slot : bitmapSlots) {
    if (slot) slot->forget();
    slot = nullptr;
  }
}

// The count goes up before the flag is read. The other way round, a thread could read true, close
// could then find no users and destroy the frame, and the thread would go on to use dead views.
bool SDEditor::enterViews() {
  // Sequentially consistent on both sides: either close sees this use in viewUsers,
  // or this use sees viewsOpen false.
  viewUsers.fetch_add(1);
  if (viewsOpen.load()) return true;
  // A refused entry takes its count back, otherwise close would wait forever for a use that never
  // started.
  viewUsers.fetch_sub(1);
  return false;
}

// Call once for each enterViews that returned true, and never after a refusal: close waits for
// exactly zero, which a negative count would not satisfy.
void SDEditor::leaveViews() { viewUsers.fetch_sub(1); }

bool SDEditor::open(void* ptr) {
  if (frame) return true;  // already open
  // Both are declared outside the try block so that the handler can release whichever of them
  // exists.
  CBitmap* background = nullptr;
  CFrame* newFrame = nullptr;
  try {
    background = new CBitmap(kBackgroundId);
    if (!background->isLoaded()) {
      // Without the background there is no size to lay the window out on.
      background->forget();
      return false;
    }
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(background->getHeight());
    rect.right = static_cast<VstInt16>(background->getWidth());
    visPanel = nullptr;
    spareValue = -100;
    AEffGUIEditor::open(ptr);

    newFrame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), ptr, this);
    newFrame->setBackground(background);
    // A starting value only: createGlobalPage replaces it with the gain knob's own zoom factor.
    // setKnobZoom therefore has to follow createTabViews, which creates the knobs and sets the
    // base.
    knobZoomBase = 1.0f;
    createTabViews(newFrame);
    setKnobZoom(8.0f);
    createVisPanel(newFrame);
    createSplashScreen(newFrame);

    // From here on other threads may reach the views.
    frame = newFrame;
    // Stored after all view pointers and frame are written, so a thread that reads true also sees
    // the completed pointers.
    viewsOpen.store(true);
    frame->useOffscreen(true);
    // The frame holds its own reference to its background; this gives up the one taken by new.
    background->forget();
    return true;
  } catch (...) {
    // Out of memory or a toolkit failure: nothing of the half-built window stays, and
    // nothing reaches the host.
    releaseBitmaps();
    // Views already added to the frame are destroyed with it, so they need no release of their
    // own.
    if (newFrame) newFrame->forget();
    if (background) background->forget();
    clearViews();
    AEffGUIEditor::close();
    return false;
  }
}

void SDEditor::close() {
  // endEdit lowers the count itself, which ends the inner loop. A parameter begun twice and never
  // ended gets two endEdit calls.
  for (int index = 0; index < kNumControls; ++index)
    while (openGestures[index] > 0) endEdit(index);
  if (frame) {
    // Shut the guard, then wait out the uses already inside: from here no other
    // thread reaches a view, and none is using one when the frame goes.
    viewsOpen.store(false);
    while (viewUsers.load() != 0) std::this_thread::yield();
    CFrame* oldFrame = frame;
    // Cleared before the views are destroyed, so an idleFrame arriving during the teardown finds
    // no frame to use.
    frame = nullptr;
    oldFrame->forget();
  }
  // Must stay after the wait above: a thread still inside the guard may be reading these pointers.
  clearViews();
  AEffGUIEditor::close();
}

void SDEditor::idle() { AEffGUIEditor::idle(); }

void SDEditor::idleFrame() {
  if (frame) frame->idle();
}

// Indices outside the parameters, such as the menu's tag 31, are passed on without being counted,
// since openGestures has 27 entries.
void SDEditor::beginEdit(VstInt32 index) {
  if (index >= 0 && index < kNumControls) ++openGestures[index];
  AEffGUIEditor::beginEdit(index);
}

// An end without a matching begin is still passed on, but the count stays at zero.
void SDEditor::endEdit(VstInt32 index) {
  if (index >= 0 && index < kNumControls && openGestures[index] > 0) --openGestures[index];
  AEffGUIEditor::endEdit(index);
}

void SDEditor::setDisplayStyle(CParamDisplay* display) {
  display->setFont(kNormalFontSmall);
  display->setFontColor(kBlackCColor);
  display->setBackColor(kWhiteCColor);
  display->setFrameColor(kWhiteCColor);
}

void SDEditor::createTabViews(CFrame* newFrame) {
  // These five are this step's alone (no slot); released when it ends, however it ends.
  struct step_bitmap {
    CBitmap* bitmap;
    explicit step_bitmap(int id) : bitmap(new CBitmap(id)) {}
    ~step_bitmap() { bitmap->forget(); }
    CBitmap* operator->() const { return bitmap; }
    operator CBitmap*() const { return bitmap; }
  };
  const step_bitmap pageBackground(kPageBackgroundId);
  const step_bitmap mainTabBackground(kMainTabBackgroundId);
  const step_bitmap bandPageBackground(kBandPageBackgroundId);
  const step_bitmap mainTab(kMainTabId);
  const step_bitmap bandTab(kBandTabId);

  const CCoord pageWidth = pageBackground->getWidth();
  const CCoord pageHeight = pageBackground->getHeight();
  // The tab image stacks two states, so half its height is one tab. With a 599 x 134 page and a 67
  // x 32 tab image the rectangle is (4, 4, 603, 154).
  mainTabView = new CTabView_ext1(CRect(4, 4, 4 + pageWidth, 4 + pageHeight + mainTab->getHeight() / 2), newFrame,
                                  mainTab, mainTabBackground, kPositionTop, 0);
  mainTabView->setEffect(plugin());
  mainTabView->setOwnerEditor(this);
  // Added before it is filled: from here the frame owns it, and a failure in a later step releases
  // it together with the frame.
  newFrame->addView(mainTabView);

  CRect pageSize;
  mainTabView->getTabViewSize(pageSize);
  CViewContainer* globalPage = new CViewContainer(pageSize, newFrame, pageBackground);
  createGlobalPage(globalPage);
  mainTabView->addTab(globalPage, "Linear EQ");

  const CCoord bandWidth = bandPageBackground->getWidth();
  const CCoord bandLeft = pageSize.getWidth() / 2 - bandWidth / 2;
  bandTabView = new CTabView(
      CRect(bandLeft, 20, bandLeft + bandWidth, 20 + bandPageBackground->getHeight() + bandTab->getHeight() / 2),
      newFrame, bandTab, pageBackground, kPositionBottom, 0);
  globalPage->addView(bandTabView);

  static const char* const kBandNames[kNumBands] = {"1", "2", "3", "4", "5"};
  for (int k = 0; k < kNumBands; ++k) {
    CRect bandPageSize;
    bandTabView->getTabViewSize(bandPageSize);
    CViewContainer* bandPage = new CViewContainer(bandPageSize, newFrame, bandPageBackground);
    createBandPage(k, bandPage);
    bandTabView->addTab(bandPage, kBandNames[k]);
  }

  // Styling and alignment come after the tabs are added, because CTabView applies them to the tabs
  // it already has.
  bandTabView->setTabFontStyle(kNormalFont, 9, kBlackCColor, kTabDeselectedColor);
  bandTabView->alignTabs(kAlignLeft);
  mainTabView->setTabFontStyle(kNormalFont, 10, kBlackCColor, kTabDeselectedColor);
  mainTabView->alignTabs(kAlignCenter);

  // Fetched only now because the page builders above empty all slots when they finish. The lamp
  // belongs to the frame, not to a page, so it stays visible whichever tab is selected.
  CBitmap* lamp = slotBitmap(kBusyLightId);
  busyIndicator = new CMovieBitmap(CRect(1, 4, 1 + lamp->getWidth(), 4 + lamp->getHeight() / 2), this,
                                   kBusyIndicatorTag, 2, 16, lamp, CPoint(0, 0));
  busyIndicator->setMax(1.0f);
  busyIndicator->setMin(0.0f);
  busyIndicator->setValue(0.0f);
  newFrame->addView(busyIndicator);

  releaseBitmaps();
}

void SDEditor::createGlobalPage(CViewContainer* page) {
  const CCoord pageWidth = page->getWidth();
  CBitmap* gainStrip = slotBitmap(kGainKnobId);
  const CCoord a = gainStrip->getWidth();

  // The strip's width serves as both sides of the knob: 38 gives (46, 60, 84, 98), with the value
  // display directly below it.
  CAnimKnob* gainKnob = new CAnimKnob(CRect(46, 60, 46 + a, 60 + a), this, 0, 64, 38, gainStrip, CPoint(0, 0));
  gainKnob->setValue(parameter(0));
  gainKnob->setDefaultValue(0.5f);
  gainKnob->setMin(0.0f);
  gainKnob->setMax(1.0f);
  page->addView(gainKnob);
  controls[0] = gainKnob;
  knobZoomBase = gainKnob->getZoomFactor();

  // The null listener means this display never reports to valueChanged; it only shows what the
  // editor sets.
  gainDisplay = new CParamDisplay(CRect(47, a + 60, a + 53, a + 74), nullptr, kHorizontal);
  setDisplayStyle(gainDisplay);
  // The display shows twice the parameter, so the knob's default 0.5 reads as 1.0.
  // refreshParameter uses the same factor, and the two must agree.
  gainDisplay->setValue(2.0f * parameter(0));
  gainDisplay->setStringConvert(gainStringConvert);
  page->addView(gainDisplay);

  CBitmap* filtersImage = slotBitmap(kFiltersButtonId);
  const CCoord w = filtersImage->getWidth();
  const CCoord h = filtersImage->getHeight();
  COnOffButton* filters = new COnOffButton(CRect(pageWidth - w - 1, 4, pageWidth - 1, 4 + h / 2), this, 1,
                                           filtersImage, 0);
  filters->setValue(parameter(1));
  filters->setDefaultValue(0.0f);
  page->addView(filters);
  controls[1] = filters;

  firLengthMenu = new COptionMenu(CRect(pageWidth - kMenuWidth, a + 78, pageWidth, a + 92), this, kFirLengthMenuTag,
                                  slotBitmap(kMenuBackgroundId), nullptr, kCheckStyle | k3DIn);
  setDisplayStyle(firLengthMenu);
  firLengthMenu->setHoriAlign(kRightText);
  // Entry i must stand for 512 << i, because valueChanged turns the selected index back into a
  // length with the same shift.
  for (int i = 0; i < kFirLengthEntries; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%d samples     ", 512 << i);
    firLengthMenu->addEntry(text, -1);
  }
  firLengthMenu->setValue(0.0f);
  try {
    const int latency = get_latency_setting();
    // A setting of 4096 selects entry 3. One that matches no entry, such as 1000, leaves the menu
    // on its first.
    for (int i = 0; i < kFirLengthEntries; ++i)
      if (latency == (512 << i)) firLengthMenu->setValue(static_cast<float>(i));
  } catch (const std::exception&) {
    // No setting to show: the menu stays on its first entry.
  }
  page->addView(firLengthMenu);

  releaseBitmaps();
}

void SDEditor::createBandPage(int k, CViewContainer* page) {
  const CCoord s = slotBitmap(kKnobSizeId)->getWidth();
  // Each band takes five consecutive tags from 2 on: on, mode, frequency, gain, Q. Band 5 (k = 4)
  // uses 22 to 26, the last of the 27 controls. refreshParameter inverts this mapping.
  const int onTag = 2 + 5 * k;
  const int modeTag = 3 + 5 * k;
  const int freqTag = 4 + 5 * k;
  const int gainTag = 5 + 5 * k;
  const int qTag = 6 + 5 * k;

  auto knob = [&](int tag, CCoord left, int stripId) {
    CAnimKnob* control =
        new CAnimKnob(CRect(left, 40, left + s, 40 + s), this, tag, 64, 38, slotBitmap(stripId), CPoint(0, 0));
    control->setValue(parameter(tag));
    control->setDefaultValue(0.5f);
    control->setMin(0.0f);
    control->setMax(1.0f);
    page->addView(control);
    controls[tag] = control;
  };
  // The columns run gain, frequency, Q, unlike the tag order; the value displays below have to be
  // created in this same order.
  knob(gainTag, 16, kGainKnobId);
  knob(freqTag, 62, kFreqQKnobId);
  knob(qTag, 108, kFreqQKnobId);

  // Bands 1 and 2 step through peak, low cut and low shelf, band 3 is always a peak,
  // bands 4 and 5 step through peak, high cut and high shelf.
  const int positions = k == 2 ? 1 : 3;
  const int switchId = k < 2 ? kModeSwitchLowId : (k == 2 ? kModeSwitchMidId : kModeSwitchHighId);
  CVerticalSwitch* mode = new CVerticalSwitch(CRect(200, 42, 240, 74), this, modeTag, positions, 32, positions,
                                              slotBitmap(switchId), CPoint(0, 0));
  mode->setValue(parameter(modeTag));
  mode->setDefaultValue(0.0f);
  mode->setMin(0.0f);
  mode->setMax(1.0f);
  page->addView(mode);
  controls[modeTag] = mode;

  CBitmap* buttonImage = slotBitmap(kBandButtonId);
  const CCoord w = buttonImage->getWidth();
  const CCoord h = buttonImage->getHeight();
  // Centres one button state on a knob-sized square at (246, 38). With s = 38 and the 20 x 40
  // image the button covers (255, 47, 275, 67).
  const CCoord left = 246 + s / 2 - w / 2;
  const CCoord top = 38 + s / 2 - w / 2;
  COnOffButton* on = new COnOffButton(CRect(left, top, left + w, top + h / 2), this, onTag, buttonImage, 0);
  on->setValue(parameter(onTag));
  on->setDefaultValue(0.0f);
  page->addView(on);
  controls[onTag] = on;

  // Without a host or a filter bank there is no band, and the page is still built, with zeros in
  // the displays and an empty type label.
  const biquad* band = plugin() && plugin()->get_fir_eq() ? plugin()->get_fir_eq()->get_biquad(k, 0) : nullptr;
  CRect displaySize(13, s + 40, s + 20, s + 54);
  // Stores the new display through the slot reference and then moves the shared rectangle 46
  // right, the spacing of the knobs, so the left edges are 13, 59 and 105.
  auto display = [&](CParamDisplay*& slot, float value, CParamDisplayValueToStringProc convert) {
    slot = new CParamDisplay(displaySize, nullptr, kHorizontal);
    setDisplayStyle(slot);
    slot->setValue(value);
    slot->setStringConvert(convert);
    page->addView(slot);
    displaySize.offset(46, 0);
  };
  display(bandGainDisplay[k], band ? band->get_gain_db() : 0.0f, decibelStringConvert);
  display(bandFreqDisplay[k], band ? band->get_frequency_hz() : 0.0f, frequencyStringConvert);
  display(bandQDisplay[k], band ? band->get_q() : 0.0f, qStringConvert);

  // Starts from the Q display at 105 and moves 92 right to 197, which puts the label under the
  // mode switch at 200.
  CRect labelSize = bandQDisplay[k]->getViewSize();
  labelSize.offset(92, 0);
  bandTypeLabel[k] = new CTextLabel(labelSize, "", nullptr, 0);
  setDisplayStyle(bandTypeLabel[k]);
  bandTypeLabel[k]->setHoriAlign(kCenterText);
  bandTypeLabel[k]->setText(band ? band->get_short_type_name() : "");
  page->addView(bandTypeLabel[k]);

  releaseBitmaps();
}

void SDEditor::createVisPanel(CFrame* newFrame) {
  CBitmap* plotImage = slotBitmap(kVisPanelId);
  // With the 597 x 197 plot image this is (5, 181, 602, 378), leaving 5 at the right and bottom of
  // a 607 x 383 window.
  visPanel = new CVisPanel(CRect(5, 181, 5 + plotImage->getWidth(), 181 + plotImage->getHeight()), this,
                           kVisPanelTag, plotImage);
  visPanel->setEffect(plugin());
  visPanel->setOwnerEditor(this);
  newFrame->addView(visPanel);
  visPanel->invalid();
  releaseBitmaps();
}

void SDEditor::createSplashScreen(CFrame* newFrame) {
  CBitmap* about = slotBitmap(kSplashId);
  // The about image centred on the window and moved 50 down, in frame coordinates.
  const CCoord left = (rect.right - rect.left - about->getWidth()) / 2;
  // Relies on rect, which open has already set from the background. For a 607 x 383 window and a
  // 350 x 100 image the corner is near (128, 191).
  const CCoord top = (rect.bottom - rect.top - about->getHeight()) / 2 + 50;
  const CRect aboutRect(left, top, left + about->getWidth(), top + about->getHeight());
  splashScreen = new CSplashScreen_ext1(CRect(526, 156, 603, 167), this, kSplashTag, about, aboutRect, CPoint(0, 0));
  splashScreen->setEffectAndEditor(plugin(), this);
  newFrame->addView(splashScreen);
  releaseBitmaps();
}

// Works from the stored base, not from the current zoom, so repeated calls do not add up. The cast
// holds because tags 0 and 4, 5, 6 + 5k are created as CAnimKnob; empty entries are skipped.
void SDEditor::setKnobZoom(float factor) {
  auto zoom = [&](int tag) {
    if (controls[tag]) static_cast<CAnimKnob*>(controls[tag])->setZoomFactor(knobZoomBase * factor);
  };
  zoom(0);
  for (int k = 0; k < kNumBands; ++k) {
    zoom(4 + 5 * k);
    zoom(5 + 5 * k);
    zoom(6 + 5 * k);
  }
}

// Tags 0 to 26 are parameters and go to the effect as automation; of the rest only the FIR length
// menu is handled. No display is updated here, that is setParameter's work.
void SDEditor::valueChanged(CControl* control) {
  const int32_t tag = control->getTag();
  if (tag < 0) return;
  if (tag < kNumControls) {
    if (effect) effect->setParameterAutomated(tag, control->getValue());
    return;
  }
  if (tag != kFirLengthMenuTag || !firLengthMenu) return;

  const float choice = firLengthMenu->getValue();
  // Written as a negated range so that a NaN is rejected too; the conversion and shift below then
  // see only 0 to 7.
  if (!(choice >= 0.0f && choice < static_cast<float>(kFirLengthEntries))) return;
  const int length = 512 << static_cast<int>(choice);
  try {
    // Choosing the length already running needs no restart, so the text turns black and no notice
    // appears; any other choice shows red.
    if (plugin() && length == plugin()->get_fir_length()) {
      firLengthMenu->setFontColor(kBlackCColor);
      firLengthMenu->invalid();
      set_latency_setting(length);
    } else {
      char notice[640];
      std::snprintf(notice, sizeof notice, kFirLengthNotice, length);
      firLengthMenu->setFontColor(kRedCColor);
      firLengthMenu->invalid();
      set_latency_setting(length);
      // Comes after the write, so the notice appears only once the setting is stored. The box is
      // modal and holds this call until it is dismissed.
      MessageBoxA(nullptr, notice, kMessageTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    }
  } catch (const std::exception&) {
    // The setting could not be written: no notice, the colour stays.
  }
}

// The value argument is ignored and the effect is asked instead, so the views show its present
// state. Any path added after enterViews must reach leaveViews, or close never finishes.
void SDEditor::setParameter(VstInt32 index, float) {
  if (index < 0 || index >= kNumControls) return;
  if (!enterViews()) return;
  refreshParameter(index);
  leaveViews();
}

void SDEditor::refreshParameter(int index) {
  CControl* control = controls[index];
  if (!control) return;
  control->setValue(parameter(index));
  control->invalid();

  if (index == 0) {
    if (gainDisplay) {
      gainDisplay->setValue(2.0f * parameter(0));
      gainDisplay->invalid();
    }
    return;  // the output gain does not change the response
  }
  if (index >= 2) {
    // Index 14 gives k = 2 and role 2, the frequency of band 3.
    const int k = (index - 2) / 5;
    const int role = (index - 2) % 5;  // 0 on, 1 mode, 2 frequency, 3 gain, 4 Q
    const fir_cascaded_biquad* bank = plugin() ? plugin()->get_fir_eq() : nullptr;
    const biquad* band = bank ? bank->get_biquad(k, 0) : nullptr;
    // The displays take the band's own figures in real units, not the 0..1 parameter. Role 0 has
    // no display, so refreshed stays null for it.
    if (band) {
      CView* refreshed = nullptr;
      switch (role) {
        case 1:
          if (bandTypeLabel[k]) bandTypeLabel[k]->setText(band->get_short_type_name());
          refreshed = bandTypeLabel[k];
          break;
        case 2:
          if (bandFreqDisplay[k]) bandFreqDisplay[k]->setValue(band->get_frequency_hz());
          refreshed = bandFreqDisplay[k];
          break;
        case 3:
          if (bandGainDisplay[k]) bandGainDisplay[k]->setValue(band->get_gain_db());
          refreshed = bandGainDisplay[k];
          break;
        case 4:
          if (bandQDisplay[k]) bandQDisplay[k]->setValue(band->get_q());
          refreshed = bandQDisplay[k];
          break;
        default:
          break;
      }
      if (refreshed) refreshed->invalid();
    }
  }
  // Reached for the filters button (index 1) and all band parameters. The dirty mark is set before
  // the redraw is requested, so that the redraw finds it.
  if (visPanel) {
    visPanel->setPlotDirty();
    visPanel->invalid();
  }
}

bool SDEditor::set_busy_lamp(float value) {
  if (!enterViews()) return false;
  // Remembered inside the guard, because the pointer may no longer be read after leaveViews. False
  // therefore covers both a closed window and a missing lamp.
  const bool exists = busyIndicator != nullptr;
  if (exists) {
    busyIndicator->setValue(value);
    busyIndicator->invalid();
  }
  leaveViews();
  return exists;
}

// Does nothing while the window is closed or not yet fully built.
void SDEditor::refresh_plot() {
  if (!enterViews()) return;
  if (visPanel) {
    visPanel->setPlotDirty();
    visPanel->invalid();
  }
  leaveViews();
}
