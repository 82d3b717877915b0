/*
 * Designs one second-order filter section of five possible types from frequency, gain and Q. The
 * setters bring their input into range and store it without redesigning; calculate_coefficients or
 * calculate_coefficients_at_gain then runs design, which replaces the raw coefficients and those
 * divided by a0. The oversampled setters work from a base rate while the design runs at twice that
 * rate. Frequencies are limited when they are stored and not again when the rate changes, so set
 * the rate first.
 */
#include "biquad.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 2*pi as the design has always used it, in single precision.
constexpr float kTwoPi = 6.2831855f;

float pow10f(float x) { return std::pow(10.0f, x); }

// floor of a single-precision product as an integer; NaN and values beyond the
// integer range give INT32_MIN, which no mode table accepts.
int32_t floor_to_int(float product) {
  const float n = std::floor(product);
  // Written as a negated range test so that NaN fails it too. The upper bound is exclusive because
  // 2147483648 does not fit in an int32_t.
  if (!(n >= -2147483648.0f && n < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(n);
}

// A gain that is not a number would turn the whole FIR into NaN; it is taken as 0 dB.
float clamp_gain(float db) {
  if (std::isnan(db)) return 0.0f;
  if (db < -20.0f) return -20.0f;
  if (db > 20.0f) return 20.0f;
  return db;
}

// A frequency below `limit` (half the rate it is designed for), and never 20 Hz or less.
float clamp_frequency(float hz, float limit) {
  // NaN fails the comparison and becomes the limit. The 20 Hz floor is applied last, so it wins
  // over a limit that is lower still.
  const float f = hz < limit ? hz : limit;
  return f <= 20.0f ? 20.0f : f;
}

// Half the swing, when that is more than 20 Hz; a smaller one switches the modulation off.
float half_depth(float hz, float limit) {
  // A swing of 100 Hz is stored as 50. One of 40 Hz halves to exactly 20, which is not above the
  // threshold, and gives 0.
  const float depth = (hz < limit ? hz : limit) / 2.0f;
  return depth > 20.0f ? depth : 0.0f;
}

// The Q of the knob's lowest position. A smaller one is taken as this: Q = 0 (what
// 10^(2x)/10 underflows to for x of about -18.5 or below) makes alpha infinite and
// every coefficient NaN, and a Q near 0 turns the rounding of w0 at half the rate
// into poles outside the unit circle.
constexpr float kSmallestQ = 0.1f;

float valid_q(float q) {
  // Values outside 0..10, and NaN, fall back to 1 and are not clamped to the nearer end: 12 gives
  // 1, while 0.05 gives 0.1.
  if (!(q >= 0.0f && q <= 10.0f)) return 1.0f;
  return q < kSmallestQ ? kSmallestQ : q;
}

float clamp_unit(float x) {
  // The negated test sends NaN to 0 together with the negative values.
  if (!(x >= 0.0f)) return 0.0f;
  return x > 1.0f ? 1.0f : x;
}

// There is no length check: the destination must have room for the text and its terminator. The
// longest text passed here has 7 characters, so it needs 8 bytes.
void copy_text(char* destination, const char* text) {
  std::memcpy(destination, text, std::strlen(text) + 1);
}

// Both tables are indexed by the type value and must keep the same order. The short names say what
// is removed, so the low pass is the High Cut.
constexpr const char* kTypeNames[] = {"LoPass", "HiPass", "LoShelf", "HiShelf", "Peaking"};
constexpr const char* kShortTypeNames[] = {"High Cut", "Low Cut", "L. Shelf", "H. Shelf", "Peak"};

}  // namespace

// ---------------------------------------------------------------------------------------
// Tapers

float biquad::log_taper(float x) {
  // Maps 0 to 0 and 1 to 1 with a slow start: 0.5 gives 0.082, which set_frequency_normalised
  // turns into about 1806 Hz.
  const float inner = (pow10f(x) - 1.0f) / 9.0f;
  return (pow10f(inner) - 1.0f) / 9.0f;
}

float biquad::inverse_log_taper(float y) {
  return std::log10(9.0f * std::log10(9.0f * y + 1.0f) + 1.0f);
}

float biquad::symmetric_log_taper(float x) {
  // The taper mirrored around the middle, with its finest resolution there: 0.5 stays 0.5, and
  // 0.75 gives s = 0.240 and a result of 0.620.
  const float a = 2.0f * x - 1.0f;
  const float s = a > 0.0f ? (pow10f(a) - 1.0f) / 9.0f : -(pow10f(-a) - 1.0f) / 9.0f;
  return (s + 1.0f) / 2.0f;
}

float biquad::inverse_symmetric_log_taper(float y) {
  const float s = 2.0f * y - 1.0f;
  // Each half uses the form whose logarithm argument is at least 1, so the result is defined for
  // the whole range 0..1.
  const float a = s > 0.0f ? std::log10(9.0f * s + 1.0f) : -std::log10(1.0f - 9.0f * s);
  return (a + 1.0f) / 2.0f;
}

float biquad::log2(float x) { return std::log10(x) / std::log10(2.0f); }

// ---------------------------------------------------------------------------------------
// Life cycle

biquad::biquad() : table(std::make_unique<sin_cos_table>()) { calculate_coefficients(); }

biquad::~biquad() = default;

// Copies field by field. The table, band_class and mode_value are left out, so the target keeps
// its own. A reader on another thread can see a mixture of old and new fields during the copy.
biquad& biquad::operator=(const biquad& other) {
  if (this == &other) return *this;
  Q = other.Q;
  type = other.type;
  A = other.A;
  w0 = other.w0;
  sin_w0 = other.sin_w0;
  cos_w0 = other.cos_w0;
  alpha = other.alpha;
  gain_lfo_rate = other.gain_lfo_rate;
  frequency_lfo_rate = other.frequency_lfo_rate;
  frequency = other.frequency;
  frequency_mod_depth = other.frequency_mod_depth;
  frequency_lfo_phase = other.frequency_lfo_phase;
  sample_rate = other.sample_rate;
  base_sample_rate = other.base_sample_rate;
  gain = other.gain;
  gain_mod_depth = other.gain_mod_depth;
  gain_lfo_phase = other.gain_lfo_phase;
  for (int i = 0; i < 3; ++i) {
    raw_a[i] = other.raw_a[i];
    raw_b[i] = other.raw_b[i];
    norm_a[i] = other.norm_a[i];
    norm_b[i] = other.norm_b[i];
  }
  on_value = other.on_value;
  return *this;
}

// ---------------------------------------------------------------------------------------
// Settings

void biquad::set_sample_rate(float rate) { sample_rate = rate > 0.0f ? rate : 1000.0f; }

void biquad::set_frequency_hz(float hz) { frequency = clamp_frequency(hz, frequency_limit()); }

void biquad::set_gain_db(float db) { gain = clamp_gain(db); }

void biquad::set_band_class(int value) { band_class = value; }

void biquad::set_on(float value) { on_value = value; }

void biquad::set_q(float q) { Q = valid_q(q); }

void biquad::set_type(int value) { type = (value >= 0 && value <= 4) ? value : 0; }

// Exponential in x: 0 gives 0.1, 0.5 gives 1 and 1 gives 10.
void biquad::set_q_normalised(float x) { Q = valid_q(pow10f(2.0f * x) / 10.0f); }

// The band class decides which types x can reach, so it has to be set before the mode; changing
// the class later does not re-evaluate the stored mode.
void biquad::set_mode_normalised(float x) {
  mode_value = x;
  switch (band_class.load()) {
    case 0: {
      // The five types do not get equal shares: each of the first four covers a quarter of the
      // range, and type 4 needs x = 1 exactly.
      const int32_t n = floor_to_int(4.0f * x);
      type = (n >= 0 && n <= 4) ? n : 0;
      break;
    }
    case 1:
      // Below 0.5 is peaking, from 0.5 to just below 1 is high pass, and 1 is low shelf. Other
      // results leave the type as it was.
      switch (floor_to_int(2.0f * x)) {
        case 0: type = peaking; break;
        case 1: type = high_pass; break;
        case 2: type = low_shelf; break;
        default: break;
      }
      break;
    case 2:
      type = peaking;
      break;
    case 3:
      // The same split as class 1, with the types that act on the upper end of the spectrum.
      switch (floor_to_int(2.0f * x)) {
        case 0: type = peaking; break;
        case 1: type = low_pass; break;
        case 2: type = high_shelf; break;
        default: break;
      }
      break;
    default:
      break;
  }
}

void biquad::set_frequency_normalised(float x) {
  const float t = log_taper(x);
  // An x outside 0..1 or NaN fails this test and gets the fallback below: 11000 Hz, or the limit
  // if that is lower.
  if (t >= 0.0f && t <= 1.0f) {
    set_frequency_hz(22000.0f * t);
    return;
  }
  const float limit = frequency_limit();
  float f = limit < 11000.0f ? limit : 11000.0f;
  if (f <= 20.0f) f = 20.0f;
  frequency = f;
}

void biquad::set_gain_normalised(float x) {
  // The tapered position is spread over -20..+20 dB: 0.5 gives 0 dB and 0.75 about 4.8 dB.
  gain = clamp_gain(20.0f - (1.0f - symmetric_log_taper(x)) * 40.0f);
}

// ---------------------------------------------------------------------------------------
// Design

void biquad::calculate_coefficients() { design(frequency, gain); }

// The stored gain stays as it is, but the object's coefficients become those for gain_db until the
// next design.
biquad_design biquad::calculate_coefficients_at_gain(float gain_db) {
  return design(frequency, clamp_gain(gain_db));
}

biquad_design biquad::design(float frequency_hz, float gain_db) {
  // Every setting is read once: a writer on another thread can change the band
  // between two designs, never inside one.
  const float q = Q;
  const int32_t band_type = type;
  const float rate = sample_rate;
  const float on = on_value;

  // Dividing by 40 and not 20 gives the square root of the amplitude factor: 20 dB gives 3.162,
  // and the formulas below reach its square, 10.
  const float a_lin = pow10f(gain_db / 40.0f);
  const float w = frequency_hz * kTwoPi / rate;
  const float s = std::sin(w);
  const float c = std::cos(w);
  // valid_q keeps q at 0.1 or more, so this cannot divide by zero.
  const float al = s / (2.0f * q);
  // Stored before the on test, so these intermediate values are current for an off band as well.
  A = a_lin;
  w0 = w;
  sin_w0 = s;
  cos_w0 = c;
  alpha = al;

  biquad_design d;
  // The negated comparison makes an on value of NaN count as off.
  if (!(on >= 0.5f) || band_type < 0 || band_type > 4) {
    // Pass-through. Raw a0 is 0 here; an off band is never filtered.
    for (int i = 0; i < 3; ++i) {
      raw_b[i] = d.b[i];
      raw_a[i] = d.a[i];
      // Copied without division, because dividing by a raw a0 of 0 would give NaN or infinity.
      norm_b[i] = d.b[i];
      norm_a[i] = d.a[i];
    }
    return d;
  }

  const float A1 = a_lin;
  float* b = d.b;
  float* a = d.a;
  switch (band_type) {
    // At 0 Hz the b and the a terms each add up to 2 * (1 - c), so low frequencies pass at unity
    // gain.
    case low_pass:
      b[0] = (1.0f - c) / 2.0f;
      b[1] = 1.0f - c;
      b[2] = (1.0f - c) / 2.0f;
      a[0] = 1.0f + al;
      a[1] = -2.0f * c;
      a[2] = 1.0f - al;
      break;
    // The mirror case: at half the sample rate both alternating sums are 2 * (1 + c), which gives
    // unity gain there.
    case high_pass:
      b[0] = (1.0f + c) / 2.0f;
      b[1] = -(1.0f + c);
      b[2] = (1.0f + c) / 2.0f;
      a[0] = 1.0f + al;
      a[1] = -2.0f * c;
      a[2] = 1.0f - al;
      break;
    // At 0 Hz the b terms add up to 4 * A1 * A1 * (1 - c) and the a terms to 4 * (1 - c), so the
    // shelf reaches the full gain A1 squared. The top end stays at unity.
    case low_shelf: {
      const float S = 2.0f * std::sqrt(A1) * al;
      b[0] = A1 * ((A1 + 1.0f) - (A1 - 1.0f) * c + S);
      b[1] = 2.0f * A1 * ((A1 - 1.0f) - (A1 + 1.0f) * c);
      b[2] = A1 * ((A1 + 1.0f) - (A1 - 1.0f) * c - S);
      a[0] = (A1 + 1.0f) + (A1 - 1.0f) * c + S;
      a[1] = -2.0f * ((A1 - 1.0f) + (A1 + 1.0f) * c);
      a[2] = (A1 + 1.0f) + (A1 - 1.0f) * c - S;
      break;
    }
    // The low shelf with the signs of the c terms turned round: unity at 0 Hz and A1 squared at
    // half the sample rate.
    case high_shelf: {
      const float S = 2.0f * std::sqrt(A1) * al;
      b[0] = A1 * ((A1 + 1.0f) + (A1 - 1.0f) * c + S);
      b[1] = -2.0f * A1 * ((A1 - 1.0f) + (A1 + 1.0f) * c);
      b[2] = A1 * ((A1 + 1.0f) + (A1 - 1.0f) * c - S);
      a[0] = (A1 + 1.0f) - (A1 - 1.0f) * c + S;
      a[1] = 2.0f * ((A1 - 1.0f) - (A1 + 1.0f) * c);
      a[2] = (A1 + 1.0f) - (A1 - 1.0f) * c - S;
      break;
    }
    default:  // peaking
      // At 0 dB A1 is 1, numerator and denominator are equal, and the band changes nothing.
      // Otherwise the gain at the centre frequency is A1 squared.
      b[0] = 1.0f + al * A1;
      b[1] = -2.0f * c;
      b[2] = 1.0f - al * A1;
      a[0] = 1.0f + al / A1;
      a[1] = -2.0f * c;
      a[2] = 1.0f - al / A1;
      break;
  }
  d.on = true;
  const float a0 = a[0];
  for (int i = 0; i < 3; ++i) {
    raw_b[i] = b[i];
    raw_a[i] = a[i];
    norm_b[i] = b[i] / a0;
    norm_a[i] = a[i] / a0;
  }
  // The caller gets the undivided coefficients; the ones divided by a0 stay in the object.
  return d;
}

// ---------------------------------------------------------------------------------------
// Texts

const char* biquad::get_type_name() const {
  // Read once, so the range test and the table index use the same value even if another thread
  // changes the type in between.
  const int32_t t = type;
  return (t >= 0 && t <= 4) ? kTypeNames[t] : "Error";
}

void biquad::get_type_name(char* destination) const { copy_text(destination, get_type_name()); }

const char* biquad::get_short_type_name() const {
  const int32_t t = type;
  return (t >= 0 && t <= 4) ? kShortTypeNames[t] : "Error";
}

// Uses the same 0.5 threshold as design, so the text agrees with what the next design does.
const char* biquad::get_on_text() const { return on_value >= 0.5f ? "On" : "Off"; }

void biquad::get_on_text(char* destination) const { copy_text(destination, get_on_text()); }

// ---------------------------------------------------------------------------------------
// Normalised getters

float biquad::get_frequency_normalised() const { return frequency / (sample_rate * 0.5f); }

float biquad::get_gain_normalised() const {
  // Undoes set_gain_normalised: -20..+20 dB becomes 0..1 before the inverse taper, and 0 dB
  // returns 0.5.
  return inverse_symmetric_log_taper((gain + 20.0f) / 40.0f);
}

// The inverse of set_q_normalised: Q = 1 returns 0.5. Since Q is never stored below 0.1, the
// result does not fall below 0 beyond rounding.
float biquad::get_q_normalised() const { return std::log10(10.0f * Q) / 2.0f; }

// ---------------------------------------------------------------------------------------
// Modulation part

void biquad::set_frequency_modulation_depth(float hz) {
  frequency_mod_depth = half_depth(hz, frequency_limit());
}

void biquad::set_gain_modulation_depth(float db) {
  // A depth beyond 20 dB either way, or NaN, switches the modulation off and is not clamped;
  // negative depths within the range are kept.
  gain_mod_depth = std::fabs(db) <= 20.0f ? db : 0.0f;
}

void biquad::set_gain_modulation_depth_normalised(float x) { set_gain_modulation_depth(x * 20.0f); }

void biquad::set_frequency_lfo_phase(float phase) { frequency_lfo_phase = clamp_unit(phase); }

void biquad::set_gain_lfo_phase(float phase) { gain_lfo_phase = clamp_unit(phase); }

float biquad::get_frequency_modulation_depth_normalised() const {
  // The stored depth is half the swing, so this returns half of what the setter was given, as a
  // fraction of half the sample rate.
  return frequency_mod_depth / (sample_rate * 0.5f);
}

// ---------------------------------------------------------------------------------------
// Oversampled operation

void biquad::set_oversampled_sample_rate(float rate) {
  // A rate of zero, a negative one or NaN is replaced by 1000, so later divisions by the rate have
  // a positive divisor.
  const float base = rate > 0.0f ? rate : 1000.0f;
  // For 48000 the design runs at 96000, while the frequency limits keep using the base of 48000.
  sample_rate = 2.0f * base;
  base_sample_rate = base;
}

void biquad::set_frequency_hz_oversampled(float hz) {
  // Limiting to half the base rate puts w0 at or below a quarter turn at the doubled design rate,
  // unless the 20 Hz floor takes over at a very low rate.
  frequency = clamp_frequency(hz, base_sample_rate * 0.5f);
}

void biquad::set_frequency_normalised_oversampled(float x) {
  const float t = log_taper(x);
  if (t >= 0.0f && t <= 1.0f) {
    // The top of the range follows the rate here, unlike the fixed 22000 Hz above: x = 1 gives
    // 24000 Hz at a base of 48000.
    set_frequency_hz_oversampled(t * (base_sample_rate * 0.5f));
    return;
  }
  // The fallback for an unusable x is the middle of the linear range, 12000 Hz at a base of 48000.
  float f = base_sample_rate * 0.25f;
  if (f <= 20.0f) f = 20.0f;
  frequency = f;
}

void biquad::set_frequency_modulation_depth_oversampled(float hz) {
  frequency_mod_depth = half_depth(hz, base_sample_rate * 0.5f);
}

float biquad::get_frequency_normalised_oversampled() const {
  // A linear fraction of half the base rate without the inverse taper, so it does not return the x
  // given to the normalised setter.
  return frequency / (base_sample_rate * 0.5f);
}

float biquad::get_frequency_modulation_depth_normalised_oversampled() const {
  return frequency_mod_depth / (base_sample_rate * 0.5f);
}
