// What the editor reads of its plug-in beyond the effect interface (parameters, automation and edit gestures go
// through AudioEffect): the filter bank whose channel-0 bands the controls and the response display show, the
// FIR length and sample rate the about view turns into a delay, and the version it shows. The plug-in implements
// it and owns its editor, so the host outlives every view that holds it. Window thread, and the threads that
// refresh the editor (plugin_editor.h).
#pragma once

#include <cstdint>

#include "aeffect.h"

class fir_cascaded_biquad;

class editor_host {
 public:
  virtual fir_cascaded_biquad* get_fir_eq() const = 0;
  virtual int32_t get_fir_length() const = 0;
  virtual int32_t get_integer_sample_rate() const = 0;
  virtual VstInt32 getVendorVersion() = 0;

 protected:
  // The editor never deletes its host.
  ~editor_host() = default;
};
