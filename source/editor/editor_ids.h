// Resource ids of the editor's artwork and the tags of its views that are not
// parameters (parameters use their index, 0..26, as tag).
#pragma once

enum editor_bitmap_id {
  kBackgroundId = 130,          // 607 x 383, the frame and the editor rectangle
  kSplashId = 131,              // 350 x 100, the about view
  kModeSwitchLowId = 133,       // 40 x 96, bands 1 and 2: three positions
  kModeSwitchMidId = 134,       // 40 x 32, band 3: one position
  kModeSwitchHighId = 135,      // 40 x 96, bands 4 and 5: three positions
  kKnobSizeId = 136,            // read for its width only: the band knobs' size
  kGainKnobId = 137,            // 38 x 2470 strip of 65 images
  kFreqQKnobId = 138,           // 38 x 2470 strip of 65 images
  kBusyLightId = 142,           // 16 x 32, off and on
  kFiltersButtonId = 143,       // 16 x 32, off and on
  kBandButtonId = 144,          // 20 x 40, off and on
  kVisPanelId = 145,            // 597 x 197, the plot size
  kMenuBackgroundId = 146,      // Windows bitmap 90 x 12
  kMainTabId = 147,             // 67 x 32, two states
  kBandTabId = 148,             // 22 x 26, two states
  kMainTabBackgroundId = 149,   // 599 x 196
  kPageBackgroundId = 150,      // 599 x 134
  kBandPageBackgroundId = 151,  // 325 x 99
};

enum editor_tag {
  kSplashTag = 28,
  kBusyIndicatorTag = 29,
  kVisPanelTag = 30,
  kFirLengthMenuTag = 31,
};
