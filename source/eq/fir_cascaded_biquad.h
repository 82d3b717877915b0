// The equaliser's filter bank: one biquad per band and channel, and the design that
// turns the bands into one long FIR filter.
//
// The plug-in creates it (5 bands, 44100 Hz, 2 channels), gives the bands their values
// through the row/channel setters (channel -1 for every channel) and set_sample_rate on
// the host's threads, and calls get_coeffs on its FIR worker. Rows are bands, columns
// are channels; only channel 0's bands take part in a design, the others follow the
// same settings.
//
// Threads. get_coeffs is the only user of the windows, the taps and the filter state,
// and runs on one thread at a time (the worker). It shares the bands with the host's
// threads without a lock, because the setters may run on the audio thread:
//  - The half-gain pass never touches a band's stored gain. Each channel-0 band is
//    designed with half its gain passed as an argument (biquad::
//    calculate_coefficients_at_gain), so there is no halve-and-restore window in which
//    a host write could be lost or overwritten by the restore, a reader could see half
//    the gain, or a design could pick up someone else's halved value.
//  - Each band's design reads every setting once and hands back the coefficients it
//    produced; both filter passes run from those copies. A setter or a sample-rate
//    change that lands during a design cannot make the forward and backward passes
//    differ (the FIR stays symmetric) nor let an off band's pass-through set reach
//    the filter.
//  - Every band field is a lock-free 32-bit atomic; a write that lands during a design
//    may or may not be in that design, and the plug-in marks the FIR dirty after it,
//    so the next design includes it.
// What a concurrent reader of the coefficients (the response display) can see is a set
// that mixes two designs of one band, and only while a sample-rate change redesigns
// the bands during a FIR design; the design that the change triggers rewrites it.
//
// Failures are std::runtime_error with fixed messages; the bank catches nothing.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "dsp.h"

class fir_cascaded_biquad {
 public:
  // The longest FIR, and the window length prepared at construction.
  static constexpr int32_t MAX_FIR_LENGTH = 131072;

  fir_cascaded_biquad(int band_count, int sample_rate, int channel_count);
  // Releases everything, then reports a missing band table or row (free_biquads).
  ~fir_cascaded_biquad() noexcept(false);
  fir_cascaded_biquad(const fir_cascaded_biquad&) = delete;
  fir_cascaded_biquad& operator=(const fir_cascaded_biquad&) = delete;

  // Writes `length` floats into each channel's buffer: the linear-phase FIR (the bands
  // at half gain, forwards and backwards, Hann-windowed) or the minimum-phase one.
  // Returns the status of the last channel copy. 3 <= length <= MAX_FIR_LENGTH.
  dsp_status get_coeffs(float** out, int length, bool linear_phase);

  // Band (row, channel); null outside the bank.
  biquad* get_biquad(int row, int channel) const;

  // Every band of every channel gets the rate and a full-gain design.
  void set_sample_rate(int rate);

  // Band (row, channel), or every channel's band of the row for channel -1; values
  // outside the bank change nothing.
  void set_on(int row, int channel, float value);
  void set_frequency_normalised(int row, int channel, float value);
  void set_gain_normalised(int row, int channel, float value);
  void set_q_normalised(int row, int channel, float value);
  void set_mode_normalised(int row, int channel, float value);
  void set_gain_db(int row, int channel, float value);

  // Band values by (row, channel); 0 outside the bank.
  float get_on(int row, int channel) const;
  float get_frequency_normalised(int row, int channel) const;
  float get_gain_normalised(int row, int channel) const;
  float get_q_normalised(int row, int channel) const;
  float get_mode_value(int row, int channel) const;
  float get_gain_db(int row, int channel) const;

  void calculate_all_coefficients();

  // Both windows for length n; nothing happens when they already are.
  void init_window_memory(int n);
  void free_window_memory();
  int get_window_length() const { return window_length; }

  void allocate_biquads();
  void free_biquads();
  void set_band_classes();

 private:
  void filter_impulse(float* buffer, int length, const biquad_design& band);
  void release_resources();

  int32_t band_count;
  int32_t sample_rate;
  int32_t channel_count;
  biquad*** bands = nullptr;
  dsp_iir_state* filter_state = nullptr;
  float* taps = nullptr;
  float* window = nullptr;
  float* half_window = nullptr;
  int32_t window_length = 0;
  // One design per band row, taken once per get_coeffs; kept so a design allocates nothing.
  biquad_design* designs = nullptr;
};
