/*
 * Turns the settings of a bank of biquad bands into one FIR filter, by sending an impulse through
 * the bands in turn and windowing what comes out. Bands are held by row and channel; channel 0
 * alone shapes the FIR, which is then copied to the other channels. The parameter setters only
 * store into the bands, so a change reaches the FIR at the next get_coeffs call. The windows, the
 * taps, the filter state and the design records are shared working memory without a lock, so only
 * one get_coeffs call may run at a time on an object.
 */
#include "fir_cascaded_biquad.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

constexpr const char* kLengthError = "Error in fir_cascaded_biquad::get_coeffs, MAX_FIR_LENGTH exceeded";

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and release

fir_cascaded_biquad::fir_cascaded_biquad(int band_count_, int sample_rate_, int channel_count_)
    : band_count(band_count_), sample_rate(sample_rate_), channel_count(channel_count_) {
  // A constructor that throws gets no destructor call, so whatever was made up to that point is
  // released by hand before the error goes on.
  try {
    allocate_biquads();
    // Built for the longest FIR at the start; get_coeffs builds them again only when asked for
    // another length.
    init_window_memory(MAX_FIR_LENGTH);
    designs = new biquad_design[band_count > 0 ? band_count : 1];
    // Without either, every design would come out unfiltered and look valid.
    taps = dsp_alloc_floats(6);
    if (!taps) throw std::runtime_error("Memory allocation error in fir_cascaded_biquad #3");
    // Every byte 1: each tap is about 2.37e-38, so a0 is not 0 and creation succeeds.
    std::memset(taps, 1, 6 * sizeof(float));
    dsp_iir_create(&filter_state, taps, 2, nullptr);
    if (!filter_state) throw std::runtime_error("Memory allocation error in fir_cascaded_biquad #4");
  } catch (...) {
    release_resources();
    throw;
  }
}

fir_cascaded_biquad::~fir_cascaded_biquad() noexcept(false) {
  // free_biquads can throw. Its error is held back until everything else is released, and dropped
  // if another exception is already in flight, because throwing during unwinding would end the
  // program.
  std::exception_ptr error;
  try {
    free_biquads();
  } catch (...) {
    error = std::current_exception();
  }
  release_resources();
  if (error && std::uncaught_exceptions() == 0) std::rethrow_exception(error);
}

// Everything but the bands.
void fir_cascaded_biquad::release_resources() {
  if (bands) {
    // Only reached from a failed constructor, where the rows may be partly made.
    for (int row = 0; row < band_count; ++row) {
      // The tables come from calloc, so a row or band that was never made is null: the row is
      // skipped here, and deleting a null band does nothing.
      if (!bands[row]) continue;
      for (int ch = 0; ch < channel_count; ++ch) delete bands[row][ch];
      std::free(bands[row]);
    }
    std::free(bands);
    bands = nullptr;
  }
  // Pointers are cleared as they are freed, so running this a second time finds nothing left to
  // release.
  free_window_memory();
  window_length = 0;
  if (filter_state) dsp_iir_destroy(filter_state);
  filter_state = nullptr;
  if (taps) dsp_free(taps);
  taps = nullptr;
  delete[] designs;
  designs = nullptr;
}

void fir_cascaded_biquad::allocate_biquads() {
  if (band_count < 0) throw std::runtime_error("Memory allocation error in fir_cascaded_biquad #1");
  // A second call would leak the bands it replaces.
  if (bands) free_biquads();
  // At least one slot is requested, since calloc may return null for zero elements and that would
  // look like a failed allocation.
  bands = static_cast<biquad***>(std::calloc(band_count > 0 ? band_count : 1, sizeof(biquad**)));
  if (!bands) throw std::runtime_error("Memory allocation error in fir_cascaded_biquad #1");
  for (int row = 0; row < band_count; ++row) {
    // A negative channel count leaves the row null and so ends in the error below.
    if (channel_count >= 0)
      bands[row] = static_cast<biquad**>(std::calloc(channel_count > 0 ? channel_count : 1, sizeof(biquad*)));
    if (!bands[row]) throw std::runtime_error("Memory allocation error in fir_cascaded_biquad #2");
    for (int ch = 0; ch < channel_count; ++ch) {
      bands[row][ch] = new biquad;
      bands[row][ch]->set_sample_rate(static_cast<float>(sample_rate));
    }
  }
  // The class table has five entries and fits no other band count. The classes are set before the
  // first design runs.
  if (band_count == 5) set_band_classes();
  calculate_all_coefficients();
}

void fir_cascaded_biquad::set_band_classes() {
  // Indexed by row, the same for each channel: rows 0 and 1 share a class, row 2 has its own, rows
  // 3 and 4 share another.
  static constexpr int kClasses[5] = {1, 1, 2, 3, 3};
  if (!bands || band_count != 5) return;
  for (int ch = 0; ch < channel_count; ++ch)
    for (int row = 0; row < 5; ++row) bands[row][ch]->set_band_class(kClasses[row]);
}

void fir_cascaded_biquad::free_biquads() {
  if (!bands) throw std::runtime_error("Memory deallocation error in fir_cascaded_biquad #2");
  // A missing row is only noted here and reported at the end, so the remaining rows are still
  // freed and bands is already null when the exception leaves. Calling this with no bands at all
  // throws at once.
  bool row_missing = false;
  for (int row = 0; row < band_count; ++row) {
    if (!bands[row]) {
      row_missing = true;
      continue;
    }
    for (int ch = 0; ch < channel_count; ++ch) delete bands[row][ch];
    std::free(bands[row]);
  }
  std::free(bands);
  bands = nullptr;
  if (row_missing) throw std::runtime_error("Memory deallocation error in fir_cascaded_biquad #1");
}

// ---------------------------------------------------------------------------------------
// Windows

void fir_cascaded_biquad::free_window_memory() {
  if (window) dsp_free(window);
  if (half_window) dsp_free(half_window);
  window = nullptr;
  half_window = nullptr;
}

void fir_cascaded_biquad::init_window_memory(int n) {
  // Repeated designs of the same length reuse the windows and allocate nothing here.
  if (n == window_length && window && half_window) return;
  free_window_memory();
  window_length = n;
  float* w = dsp_alloc_floats(n);
  float* h = dsp_alloc_floats(n);
  // The test keeps 2 * n from overflowing int; a longer n ends in error #3.
  float* temporary = n <= INT32_MAX / 2 ? dsp_alloc_floats(2 * n) : nullptr;
  if (!w || !h || !temporary) {
    if (w) dsp_free(w);
    if (h) dsp_free(h);
    if (temporary) dsp_free(temporary);
    // No length is kept for missing windows, so the next design builds them again.
    window_length = 0;
    if (!w) throw std::runtime_error("Memory allocation error in init_window_memory #1");
    if (!h) throw std::runtime_error("Memory allocation error in init_window_memory #2");
    throw std::runtime_error("Memory allocation error in init_window_memory #3");
  }
  // The window function works in place by multiplying, so the buffers have to start as ones.
  dsp_vec_fill(1.0f, w, n);
  dsp_vec_fill(1.0f, h, n);
  dsp_vec_fill(1.0f, temporary, 2 * n);
  dsp_window_hann_inplace(w, n);
  dsp_window_hann_inplace(temporary, 2 * n);
  // The falling half of a window twice as long, for the minimum-phase design.
  dsp_vec_copy(temporary + n, h, n);
  dsp_free(temporary);
  // The members are set only after all three allocations have succeeded, so they never point at
  // half-built windows.
  window = w;
  half_window = h;
}

// ---------------------------------------------------------------------------------------
// Design

void fir_cascaded_biquad::filter_impulse(float* buffer, int length, const biquad_design& band) {
  // An off band has the pass-through set (raw a0 = 0), which the filter would refuse
  // and then run the previous band's taps instead.
  if (!band.on || band.a[0] == 0.0f) return;
  // The shared taps take b0, b1, b2, then a0, a1, a2, as designed and not divided by a0.
  taps[0] = band.b[0];
  taps[1] = band.b[1];
  taps[2] = band.b[2];
  taps[3] = band.a[0];
  taps[4] = band.a[1];
  taps[5] = band.a[2];
  dsp_iir_set_taps(taps, filter_state);
  // One filter state serves all bands and both passes. Without a fresh delay line, the tail of the
  // previous run would ring into this one.
  dsp_iir_set_delay_line(filter_state, nullptr);
  dsp_iir_filter_inplace(buffer, length, filter_state);
}

dsp_status fir_cascaded_biquad::get_coeffs(float** out, int length, bool linear_phase) {
  // Lengths below 3 are refused with the same text as lengths that are too long.
  if (length < 3 || length > MAX_FIR_LENGTH) throw std::runtime_error(kLengthError);
  if (!out || !out[0] || !bands || channel_count < 1) return DSP_ERR_NULL;
  // Windows first: when they cannot be had, the caller's buffers stay as they were.
  init_window_memory(length);

  if (linear_phase) {
    for (int row = 0; row < band_count; ++row) {
      biquad* band = bands[row][0];
      // The impulse passes each band twice, and decibels add: a band set to +6 dB is designed at
      // +3 and reaches +6 over both passes. Channel 0's coefficients stay at half gain until its
      // next design. Keeping the results in designs makes both passes use the same values even if
      // a setter runs in between.
      designs[row] = band->calculate_coefficients_at_gain(band->get_gain_db() * 0.5f);
    }
  } else {
    for (int row = 0; row < band_count; ++row) {
      biquad* band = bands[row][0];
      // Full gain, as there is only one pass. This form is used because it returns the design,
      // which the FIR needs.
      designs[row] = band->calculate_coefficients_at_gain(band->get_gain_db());
      // The other channels do not shape the FIR; this only brings their own coefficients in line
      // with their settings.
      for (int ch = 1; ch < channel_count; ++ch) bands[row][ch]->calculate_coefficients();
    }
  }

  float* fir = out[0];
  dsp_vec_fill(0.0f, fir, length);
  // The linear-phase impulse sits in the middle, leaving room for a tail on both sides: index 512
  // for a length of 1024. The other design has nothing before its first sample and starts at 0.
  fir[linear_phase ? length / 2 : 0] = 1.0f;
  for (int row = 0; row < band_count; ++row) filter_impulse(fir, length, designs[row]);

  if (linear_phase) {
    // Forwards, then backwards through the same filters: the magnitude squared, zero phase.
    dsp_vec_reverse_inplace(fir, length);
    for (int row = 0; row < band_count; ++row) filter_impulse(fir, length, designs[row]);
    // The second reversal restores the time order. With a length of 1024 the impulse moved from
    // 512 to 511 for the backward pass and now returns to 512.
    dsp_vec_reverse_inplace(fir, length);
    dsp_vec_mul_inplace(window, fir, length);
  } else {
    // The full window is near zero at its start and would wipe out the impulse at index 0. The
    // falling half keeps the start and fades the tail.
    dsp_vec_mul_inplace(half_window, fir, length);
  }

  dsp_status status = DSP_OK;
  // out needs a buffer of length floats for each channel, not just the first.
  for (int ch = 1; ch < channel_count; ++ch) status = dsp_vec_copy(fir, out[ch], length);
  return status;
}

// ---------------------------------------------------------------------------------------
// Bands by row and channel

biquad* fir_cascaded_biquad::get_biquad(int row, int channel) const {
  // Unlike the setters, this does not take -1 for all channels. The band still belongs to the
  // bank, so the pointer must not be deleted or kept beyond the bank's life.
  if (!bands || row < 0 || row >= band_count || channel < 0 || channel >= channel_count) return nullptr;
  return bands[row][channel];
}

void fir_cascaded_biquad::set_sample_rate(int rate) {
  if (!bands) return;
  for (int ch = 0; ch < channel_count; ++ch)
    for (int row = 0; row < band_count; ++row) {
      // The rate goes in first because the design reads it. Unlike the parameter setters below,
      // this redesigns at once.
      bands[row][ch]->set_sample_rate(static_cast<float>(rate));
      bands[row][ch]->calculate_coefficients();
    }
}

void fir_cascaded_biquad::calculate_all_coefficients() {
  if (!bands) return;
  // Designs from the stored gain, so it also puts channel 0 back to full gain after a linear-phase
  // get_coeffs.
  for (int ch = 0; ch < channel_count; ++ch)
    for (int row = 0; row < band_count; ++row) bands[row][ch]->calculate_coefficients();
}

namespace {

// Channel -1 applies op to all channels of the row; any other index outside the bank is ignored
// silently. With two channels, -1 reaches 0 and 1, while 2 reaches none. The row has no such
// wildcard.
template <class Op>
void for_bands(biquad*** bands, int band_count, int channel_count, int row, int channel, Op op) {
  if (!bands || row < 0 || row >= band_count) return;
  if (channel == -1) {
    for (int ch = 0; ch < channel_count; ++ch) op(*bands[row][ch]);
  } else if (channel >= 0 && channel < channel_count) {
    op(*bands[row][channel]);
  }
}

// A band value, or 0 for a band outside the bank.
float value_of(const biquad* band, float (biquad::*get)() const) { return band ? (band->*get)() : 0.0f; }

}  // namespace

// Stores only, like the setters that follow; get_coeffs reads the value when it next designs.
void fir_cascaded_biquad::set_on(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel, [value](biquad& b) { b.set_on(value); });
}

void fir_cascaded_biquad::set_frequency_normalised(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel,
            [value](biquad& b) { b.set_frequency_normalised(value); });
}

void fir_cascaded_biquad::set_gain_normalised(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel,
            [value](biquad& b) { b.set_gain_normalised(value); });
}

void fir_cascaded_biquad::set_q_normalised(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel,
            [value](biquad& b) { b.set_q_normalised(value); });
}

void fir_cascaded_biquad::set_mode_normalised(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel,
            [value](biquad& b) { b.set_mode_normalised(value); });
}

// Takes decibels directly, without the taper that set_gain_normalised goes through; both set the
// same gain.
void fir_cascaded_biquad::set_gain_db(int row, int channel, float value) {
  for_bands(bands, band_count, channel_count, row, channel, [value](biquad& b) { b.set_gain_db(value); });
}

// A band outside the bank reads as 0, the same as one that is switched off.
float fir_cascaded_biquad::get_on(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_on_value);
}

// Worked out from the stored frequency through the inverse taper, so a value set in Hz reads back
// correctly as well.
float fir_cascaded_biquad::get_frequency_normalised(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_frequency_normalised);
}

float fir_cascaded_biquad::get_gain_normalised(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_gain_normalised);
}

float fir_cascaded_biquad::get_q_normalised(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_q_normalised);
}

float fir_cascaded_biquad::get_mode_value(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_mode_value);
}

// 0 dB is also a band's initial gain, so a caller who must tell a missing band from a flat one
// should test get_biquad for null.
float fir_cascaded_biquad::get_gain_db(int row, int channel) const {
  return value_of(get_biquad(row, channel), &biquad::get_gain_db);
}
