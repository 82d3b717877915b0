// SDEditor: the plug-in's editor window.
//
// The plug-in creates one per instance (createEditor) and owns it from then on. The
// host's window thread runs open, idle, close, all drawing and valueChanged. Other
// threads reach the editor too: host threads through the plug-in's setParameter, and
// the FIR worker through the busy lamp and the plot refresh (plugin_editor). Those
// uses touch only what the toolkit allows from any thread (setValue, setText,
// invalid, the plot's dirty flag), and never overlap with close: each one enters
// through a guard that close shuts and then waits out. The guard is two atomics, so
// entering it never waits on a lock (a band label's setText holds only the label's
// own lock, for a copy of its text); close waits only for uses already inside.
//
// The frame owns every view; the pointers here borrow them, are set from the end of
// open to the start of close and are null otherwise.
#pragma once

#include <atomic>
#include <cstdint>

#include "aeffguieditor.h"
#include "editor_host.h"
#include "editor_ids.h"
#include "plugin_editor.h"
#include "vstgui.h"

class AudioEffect;
class CVisPanel;
class CSplashScreen_ext1;
class CTabView_ext1;

// Creates the editor of a plug-in: `effect` takes the parameter changes and gestures
// (the editor registers itself with it), `host` answers the editor's reads; the plug-in
// passes itself as both. Null when it cannot be allocated. Hands the library's artwork
// to the toolkit the first time.
AEffEditor* createEditor(AudioEffect* effect, editor_host* host);

class SDEditor : public AEffGUIEditor,
                 public VSTGUI::CControlListener,
                 public VSTGUI::VSTGUIEditorInterface,
                 public plugin_editor {
 public:
  SDEditor(AudioEffect* effect, editor_host* host);
  ~SDEditor() override;

  bool open(void* ptr) override;
  void close() override;
  // The base's idle; the frame's own pass is idleFrame.
  void idle() override;
  // Refreshes the control and displays of one parameter; any thread.
  void setParameter(VstInt32 index, float value) override;
  void valueChanged(VSTGUI::CControl* control) override;

  // Edit gestures of the controls, to the host (serves both bases). close ends every gesture still open (a drag
  // the window's closing cut short), so the host never holds a parameter for good.
  void beginEdit(VstInt32 index) override;
  void endEdit(VstInt32 index) override;
  void* hostX11Display() const override { return getHostDisplay(); }

  // The plug-in's worker: the busy lamp and the response display's refresh.
  bool set_busy_lamp(float value) override;
  void refresh_plot() override;

  // Every knob's zoom factor := knobZoomBase x factor.
  void setKnobZoom(float factor);

  // Set to -100 at every open; nothing reads it.
  int32_t getSpareValue() const { return spareValue; }
  void setSpareValue(int32_t value) { spareValue = value; }

  // The views, for the tab view subclass and for tests (window thread; null while closed).
  CVisPanel* getVisPanel() const { return visPanel; }
  VSTGUI::CControl* getControl(int tag) const { return tag >= 0 && tag < kNumControls ? controls[tag] : nullptr; }
  VSTGUI::CMovieBitmap* getBusyIndicator() const { return busyIndicator; }
  VSTGUI::COptionMenu* getFirLengthMenu() const { return firLengthMenu; }
  VSTGUI::CParamDisplay* getGainDisplay() const { return gainDisplay; }
  VSTGUI::CTextLabel* getBandTypeLabel(int k) const { return bandTypeLabel[k]; }
  VSTGUI::CParamDisplay* getBandFreqDisplay(int k) const { return bandFreqDisplay[k]; }
  VSTGUI::CParamDisplay* getBandGainDisplay(int k) const { return bandGainDisplay[k]; }
  VSTGUI::CParamDisplay* getBandQDisplay(int k) const { return bandQDisplay[k]; }
  CSplashScreen_ext1* getSplashScreen() const { return splashScreen; }
  VSTGUI::CTabView* getBandTabView() const { return bandTabView; }
  CTabView_ext1* getMainTabView() const { return mainTabView; }
  float getKnobZoomBase() const { return knobZoomBase; }
  // True while a bitmap slot holds a bitmap (only inside the building steps).
  bool holdsBitmaps() const;

  static constexpr int kNumControls = 27;
  static constexpr int kNumBands = 5;

 protected:
  void idleFrame() override;

 private:
  // The artwork ids of the bitmap slots, in slot order.
  static constexpr int kSlotIds[] = {kBackgroundId,    kSplashId,        kKnobSizeId,       kGainKnobId,
                                     kFreqQKnobId,     kModeSwitchLowId, kModeSwitchMidId,  kModeSwitchHighId,
                                     kBandButtonId,    kFiltersButtonId, kBusyLightId,      kVisPanelId,
                                     kMenuBackgroundId};
  static constexpr int kNumSlots = sizeof(kSlotIds) / sizeof(kSlotIds[0]);

  editor_host* plugin() const { return host; }
  float parameter(int index) const;

  void clearViews();
  // The slot's bitmap, loaded from the resources when the slot is empty; null when
  // the id has no slot or its image is missing.
  VSTGUI::CBitmap* slotBitmap(int id);
  void releaseBitmaps();

  void createTabViews(VSTGUI::CFrame* newFrame);
  void createGlobalPage(VSTGUI::CViewContainer* page);
  void createBandPage(int k, VSTGUI::CViewContainer* page);
  void createVisPanel(VSTGUI::CFrame* newFrame);
  void createSplashScreen(VSTGUI::CFrame* newFrame);
  void setDisplayStyle(VSTGUI::CParamDisplay* display);

  // The refresh of one parameter's views; inside the guard.
  void refreshParameter(int index);

  // The guard of the other threads' uses of the views (see the header comment).
  bool enterViews();
  void leaveViews();

  editor_host* host;  // the plug-in, which owns this editor
  VSTGUI::CBitmap* bitmapSlots[kNumSlots] = {};
  VSTGUI::CControl* controls[kNumControls] = {};
  VSTGUI::CMovieBitmap* busyIndicator = nullptr;
  VSTGUI::COptionMenu* firLengthMenu = nullptr;
  VSTGUI::CParamDisplay* gainDisplay = nullptr;
  VSTGUI::CTextLabel* bandTypeLabel[kNumBands] = {};
  VSTGUI::CParamDisplay* bandFreqDisplay[kNumBands] = {};
  VSTGUI::CParamDisplay* bandGainDisplay[kNumBands] = {};
  VSTGUI::CParamDisplay* bandQDisplay[kNumBands] = {};
  CSplashScreen_ext1* splashScreen = nullptr;
  CVisPanel* visPanel = nullptr;
  int32_t spareValue = 0;
  float knobZoomBase = 1.0f;
  VSTGUI::CTabView* bandTabView = nullptr;
  CTabView_ext1* mainTabView = nullptr;

  int32_t openGestures[kNumControls] = {};  // per parameter, begun and not yet ended; window thread

  std::atomic<bool> viewsOpen{false};
  std::atomic<int32_t> viewUsers{0};
};
