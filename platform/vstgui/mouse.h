// What a mouse event carries: the buttons and modifier keys held, and what the
// view that got it did with it.
#pragma once

#include <cstdint>

namespace VSTGUI {

using CButtonState = int32_t;

// Mouse buttons and modifier keys, as a bit set.
enum {
  kLButton = 1 << 0,
  kMButton = 1 << 1,
  kRButton = 1 << 2,
  kShift = 1 << 3,
  kControl = 1 << 4,
  kAlt = 1 << 5,
};

enum CMouseEventResult {
  kMouseEventNotImplemented = 0,
  kMouseEventHandled,
  kMouseEventNotHandled,
};

}  // namespace VSTGUI
