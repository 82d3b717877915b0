// One band of the equaliser: a second-order section with its settings, the tapers
// that turn the plug-in's normalised parameter values (0..1) into those settings, and
// the cookbook design of its coefficients.
//
// Owned by fir_cascaded_biquad. The setters run on the host's threads (the audio thread
// included), the FIR worker designs from the settings, the parameter displays and the
// editor read settings and coefficients. There is no lock: every field is a single
// 32-bit value read and written whole (relaxed), a setter only stores, and a design
// reads each setting once, so it works from one consistent set of values and never
// writes a setting back. Setters never redesign; coefficients change only when a
// design runs.
#pragma once

#include <cstdint>
#include <memory>

#include "shared_field.h"
#include "sin_cos_table.h"

class oversampled_biquad;

// What one design produced: whether the band filters at all, and its raw coefficients
// (as designed, before the division by a0).
struct biquad_design {
  bool on = false;
  float b[3] = {1.0f, 0.0f, 0.0f};
  float a[3] = {0.0f, 0.0f, 0.0f};
};

class biquad {
 public:
  enum band_type : int32_t { low_pass = 0, high_pass = 1, low_shelf = 2, high_shelf = 3, peaking = 4 };

  biquad();
  ~biquad();
  biquad(const biquad&) = delete;
  // Copies every setting and both coefficient sets; keeps this band's class, mode
  // value, LFO counters, table and filter history.
  biquad& operator=(const biquad& other);

  // Settings (each only stores).
  void set_sample_rate(float rate);
  void set_frequency_hz(float hz);
  void set_gain_db(float db);
  void set_band_class(int band_class);
  void set_on(float value);
  void set_q(float q);
  void set_type(int type);
  void set_q_normalised(float x);
  void set_mode_normalised(float x);
  void set_frequency_normalised(float x);
  void set_gain_normalised(float x);

  // The design from the stored settings (full gain).
  void calculate_coefficients();
  // The same design with gain_db in place of the stored gain, which is left as it is.
  // The FIR design uses it for the half-gain pass; it returns what it stored.
  biquad_design calculate_coefficients_at_gain(float gain_db);

  float get_sample_rate() const { return sample_rate; }
  float get_frequency_hz() const { return frequency; }
  float get_gain_db() const { return gain; }
  float get_q() const { return Q; }
  float get_on_value() const { return on_value; }
  int get_type() const { return type; }
  float get_mode_value() const { return mode_value; }

  // Coefficients; the caller keeps i in 0..2. The normalised set is divided by raw a0.
  float get_raw_a(int i) const { return raw_a[i]; }
  float get_raw_b(int i) const { return raw_b[i]; }
  float get_a(int i) const { return norm_a[i]; }
  float get_b(int i) const { return norm_b[i]; }

  // Texts. The char* forms copy the text with its terminating zero (at most 8 bytes).
  void get_type_name(char* destination) const;
  const char* get_type_name() const;
  const char* get_short_type_name() const;
  void get_on_text(char* destination) const;
  const char* get_on_text() const;

  // Normalised getters: the inverses of the tapers.
  float get_frequency_normalised() const;
  float get_gain_normalised() const;
  float get_q_normalised() const;

  // Modulation part (sine LFOs on frequency and gain).
  void set_gain_lfo_rate(float hz) { gain_lfo_rate = hz; }
  void set_frequency_lfo_rate(float hz) { frequency_lfo_rate = hz; }
  float get_gain_lfo_rate() const { return gain_lfo_rate; }
  float get_frequency_lfo_rate() const { return frequency_lfo_rate; }
  void set_frequency_modulation_depth(float hz);
  void set_gain_modulation_depth(float db);
  void set_gain_modulation_depth_normalised(float x);
  void set_frequency_lfo_phase(float phase);
  void set_gain_lfo_phase(float phase);
  float get_frequency_modulation_depth() const { return frequency_mod_depth; }
  float get_frequency_modulation_depth_normalised() const;
  // The gain depth shifted by 20 dB, so 0..40.
  float get_gain_modulation_depth_offset() const { return gain_mod_depth + 20.0f; }
  float get_frequency_lfo_phase() const { return frequency_lfo_phase; }
  float get_gain_lfo_phase() const { return gain_lfo_phase; }

  // Oversampled operation: the band runs at twice `rate`, and the frequency limits
  // follow the base rate.
  void set_oversampled_sample_rate(float rate);
  float get_base_sample_rate() const { return base_sample_rate; }
  void set_frequency_hz_oversampled(float hz);
  void set_frequency_normalised_oversampled(float x);
  void set_frequency_modulation_depth_oversampled(float hz);
  float get_frequency_normalised_oversampled() const;
  float get_frequency_modulation_depth_normalised_oversampled() const;

  // Direct-form-I filtering with the normalised coefficients and this band's history.
  float filter_sample(float x);
  // The block form of filter_sample; returns at once when the on value is exactly 0.
  void process_block(float* buffer, int length);

  const sin_cos_table* get_table() const { return table.get(); }

  // Tapers (single precision throughout).
  static float log_taper(float x);
  static float inverse_log_taper(float y);
  static float symmetric_log_taper(float x);
  static float inverse_symmetric_log_taper(float y);
  static float log2(float x);

 private:
  friend void filter_oversampled_modulated(oversampled_biquad& first, biquad* const others[4],
                                           float* buffer, int length);

  biquad_design design(float frequency_hz, float gain_db);
  float frequency_limit() const { return sample_rate * 0.5f; }

  shared_field<float> Q{1.0f};
  shared_field<int32_t> type{peaking};
  shared_field<float> mode_value{0.0f};
  shared_field<int32_t> band_class{0};
  shared_field<float> A{1.0f};
  shared_field<float> w0{0.0f};
  shared_field<float> sin_w0{0.0f};
  shared_field<float> cos_w0{1.0f};
  shared_field<float> alpha{0.0f};
  shared_field<float> gain_lfo_rate{1.0f};
  shared_field<float> frequency_lfo_rate{1.0f};
  shared_field<float> frequency{250.0f};
  shared_field<float> frequency_mod_depth{0.0f};
  shared_field<float> frequency_lfo_phase{0.0f};
  shared_field<float> sample_rate{1000.0f};
  shared_field<float> base_sample_rate{0.0f};
  shared_field<float> gain{0.0f};
  shared_field<float> gain_mod_depth{0.0f};
  shared_field<float> gain_lfo_phase{0.0f};
  int32_t gain_lfo_counter = 0;
  int32_t frequency_lfo_counter = 0;
  std::unique_ptr<sin_cos_table> table;
  float history[6] = {};  // x0, x1, x2, y0, y1, y2
  shared_field<float> raw_a[3]{0.0f, 0.0f, 0.0f};
  shared_field<float> raw_b[3]{0.0f, 0.0f, 0.0f};
  shared_field<float> norm_a[3]{0.0f, 0.0f, 0.0f};
  shared_field<float> norm_b[3]{0.0f, 0.0f, 0.0f};
  // Off until the plug-in gives the band its values.
  shared_field<float> on_value{0.0f};
};

// Five bands in turn over a buffer in place, sample by sample, each in direct form I
// with its own history; no band is skipped.
void filter_cascade(biquad* const bands[5], float* buffer, int length);
