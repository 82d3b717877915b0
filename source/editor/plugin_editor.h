// What the plug-in and its worker need of the editor: the busy lamp, the response
// display's refresh and a control's refresh after a parameter change. The editor
// implements it and declares it here, below the plug-in that calls it (the other
// direction is editor_host.h); while the plug-in has no editor, none of these is reached.
#pragma once

#include <cstdint>

class plugin_editor {
 public:
  virtual ~plugin_editor() = default;
  // Lamp on (1) or off (0), redrawn; false when the lamp does not exist.
  virtual bool set_busy_lamp(float value) = 0;
  // Marks the response display's plot dirty and redraws it, when it exists.
  virtual void refresh_plot() = 0;
  // Re-reads parameter index and refreshes its control, value display and the plot.
  virtual void setParameter(int32_t index, float value) = 0;
};
