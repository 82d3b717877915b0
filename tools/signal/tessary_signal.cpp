// tessary-signal: the test signal of the main job and the measurement of what the
// plug-in did to it.
//
//   tessary-signal generate OUT.wav [--rate R] [--seconds S]
//       a stereo logarithmic sweep (20 Hz to 20 kHz) followed by white noise, -12 dBFS
//   tessary-signal response IN.wav OUT.wav --latency D --fir-length L --plot PLOT.png
//                           [--set INDEX=VALUE ...]
//       measures the magnitude response from the noise half (output aligned by D) and
//       draws it beside the response of the FIR designed from the same band settings
#include <cairo.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fir_cascaded_biquad.h"
#include "vst_program.h"

namespace {

// Writes a test file, and later compares a processed copy of it with the filter computed from the
// given settings. response reads both files, shifts the output back by the latency, and then takes
// two levels in dB at each frequency: measured_db works from the samples, fir_db from the
// coefficients of a fir_cascaded_biquad. Both curves go to plot, and the largest gap is printed.
// The two commands share one convention, that the noise starts at half the file, so generate and
// response must keep the same split.
constexpr double kPi = 3.14159265358979323846;

int usage() {
  std::fprintf(stderr,
               "usage: tessary-signal generate OUT.wav [--rate R] [--seconds S]\n"
               "       tessary-signal response IN.wav OUT.wav --latency D --fir-length L --plot PLOT.png\n"
               "                               [--set INDEX=VALUE ...]\n");
  return 2;
}

bool write_wav(const std::string& path, const std::vector<float>& interleaved, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // The writef calls of libsndfile count frames, not samples, so the interleaved stereo size is
  // halved; a short write makes the result false.
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / 2);
  const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
  sf_close(file);
  return ok;
}

// Channel 0 of a WAV file.
bool read_left(const std::string& path, std::vector<float>& left, int& rate) {
  // libsndfile expects a zero format field when opening a WAV for reading; sf_open then fills in
  // the frame count, channels and rate used below.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  std::vector<float> all(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, all.data(), info.frames);
  sf_close(file);
  left.resize(static_cast<size_t>(info.frames));
  // Frame i begins at i * channels in the interleaved data: in a stereo file, frame 3 of channel 0
  // is all[6].
  for (sf_count_t i = 0; i < info.frames; ++i) left[i] = all[static_cast<size_t>(i) * info.channels];
  rate = info.samplerate;
  return true;
}

int generate(int argc, char** argv) {
  if (argc < 3) return usage();
  int rate = 48000;
  double seconds = 10.0;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rate")) rate = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else return usage();
  }
  // The negated test also turns away NaN, which atof returns for "nan" and which would slip past
  // separate "too small" and "too large" checks. Text that is no number becomes 0 and fails as
  // well.
  if (rate < 1000 || rate > 384000 || !(seconds > 0.0 && seconds <= 3600.0)) {
    std::fprintf(stderr, "tessary-signal: --rate must be 1000..384000 and --seconds 0..3600\n");
    return 2;
  }
  // The defaults give 480000 frames, the first 240000 of them sweep. response finds the noise by
  // the same integer halving, so a later switch to noise here would mix sweep into the
  // measurement.
  const size_t total = static_cast<size_t>(seconds * rate), sweep = total / 2;
  const double amplitude = std::pow(10.0, -12.0 / 20.0), f0 = 20.0, f1 = 20000.0;
  const double t_sweep = static_cast<double>(sweep) / rate, k = std::log(f1 / f0);
  std::vector<float> out(total * 2);
  // The fixed seed repeats the same noise on each run with the same standard library, so
  // measurements can be compared between runs.
  std::mt19937 noise(12345);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (size_t n = 0; n < total; ++n) {
    float v;
    if (n < sweep) {
      const double t = static_cast<double>(n) / rate;
      // The phase is the integral of the frequency f0 * exp(t / t_sweep * k), hence the factor
      // t_sweep / k in front and the 1 subtracted so that it starts at zero. The pitch runs from
      // 20 Hz at t = 0 through about 632 Hz halfway to 20 kHz at the end.
      v = static_cast<float>(amplitude * std::sin(2 * kPi * f0 * t_sweep / k * (std::exp(t / t_sweep * k) - 1)));
    } else {
      v = static_cast<float>(amplitude) * uniform(noise);
    }
    out[2 * n] = out[2 * n + 1] = v;
  }
  if (!write_wav(argv[2], out, rate)) {
    std::fprintf(stderr, "tessary-signal: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

// H1 estimate |sum Y X*| / sum |X|^2 at frequency f over Hann-windowed segments.
double measured_db(const std::vector<float>& x, const std::vector<float>& y, size_t begin, size_t end, double f,
                   int rate) {
  constexpr size_t kSegment = 8192;
  std::complex<double> cross = 0;
  double power = 0;
  // Turning w by this step for each sample evaluates the transform at exactly f rather than at a
  // multiple of rate / 8192, at the price of a full pass over the noise per frequency.
  const std::complex<double> step = std::polar(1.0, -2 * kPi * f / rate);
  // Segments overlap by half, and an incomplete one at the end is dropped. w restarts at 1 in
  // each; X and Y share that phase reference, so it cancels in Y * conj(X).
  for (size_t s = begin; s + kSegment <= end; s += kSegment / 2) {
    std::complex<double> X = 0, Y = 0, w = 1;
    for (size_t n = 0; n < kSegment; ++n, w *= step) {
      const double hann = 0.5 - 0.5 * std::cos(2 * kPi * n / (kSegment - 1));
      X += hann * x[s + n] * w;
      Y += hann * y[s + n] * w;
    }
    // Summing the complex products before taking the magnitude lets output that is unrelated to
    // the input average out, which a sum of magnitudes would not.
    cross += Y * std::conj(X);
    power += std::norm(X);
  }
  // The small term keeps the logarithm finite when the ratio is zero: the result is then -240 dB.
  return 20 * std::log10(std::abs(cross) / power + 1e-12);
}

// Evaluates the FIR's transfer function directly at f. Only the magnitude is kept, so the filter's
// own delay drops out and the result compares with measured_db without any alignment.
double fir_db(const std::vector<float>& fir, double f, int rate) {
  std::complex<double> sum = 0;
  const std::complex<double> step = std::polar(1.0, -2 * kPi * f / rate);
  std::complex<double> w = 1;
  for (float c : fir) sum += static_cast<double>(c) * w, w *= step;
  return 20 * std::log10(std::abs(sum) + 1e-12);
}

void plot(const std::string& path, const std::vector<double>& freqs, const std::vector<double>& measured,
          const std::vector<double>& designed) {
  constexpr int W = 960, H = 540, left = 70, right = 20, top = 30, bottom = 50;
  constexpr double db_min = -24, db_max = 24;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(surface);
  // Three decades, 20 Hz to 20 kHz, span the plot width: 200 Hz lies a third of the way in, at 70
  // + 870 / 3 = 360.
  auto x_of = [&](double f) { return left + (W - left - right) * std::log10(f / 20.0) / 3.0; };
  auto y_of = [&](double db) { return top + (H - top - bottom) * (db_max - db) / (db_max - db_min); };
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_set_line_width(cr, 1);
  char label[32];
  for (double f : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, x_of(f), top);
    cairo_line_to(cr, x_of(f), H - bottom);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    std::snprintf(label, sizeof label, f >= 1000 ? "%gk" : "%g", f >= 1000 ? f / 1000 : f);
    cairo_move_to(cr, x_of(f) - 10, H - bottom + 18);
    cairo_show_text(cr, label);
  }
  for (double db = db_min; db <= db_max; db += 6) {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, left, y_of(db));
    cairo_line_to(cr, W - right, y_of(db));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    std::snprintf(label, sizeof label, "%+g dB", db);
    cairo_move_to(cr, 10, y_of(db) + 4);
    cairo_show_text(cr, label);
  }
  auto curve = [&](const std::vector<double>& db, double r, double g, double b, bool dashed) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, 2);
    const double dash[] = {6, 4};
    // A count of 0 switches dashing off, so the solid curve ignores the array.
    cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
    for (size_t i = 0; i < freqs.size(); ++i) {
      // Levels beyond 24 dB either way run flat along the edge of the plot instead of leaving the
      // frame.
      const double y = y_of(std::fmax(db_min, std::fmin(db_max, db[i])));
      if (i == 0) cairo_move_to(cr, x_of(freqs[i]), y);
      else cairo_line_to(cr, x_of(freqs[i]), y);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, dash, 0, 0);
  };
  curve(measured, 0.1, 0.35, 0.8, false);
  curve(designed, 0.9, 0.45, 0.1, true);
  cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
  cairo_move_to(cr, left + 10, top - 10);
  cairo_show_text(cr, "measured (output / input)");
  cairo_set_source_rgb(cr, 0.9, 0.45, 0.1);
  cairo_move_to(cr, left + 220, top - 10);
  cairo_show_text(cr, "designed FIR");
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

int response(int argc, char** argv) {
  if (argc < 4) return usage();
  int latency = -1, fir_length = 8192;
  std::string plot_path;
  std::vector<std::pair<int, float>> settings;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--latency")) latency = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--fir-length")) fir_length = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--plot")) plot_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--set")) {
      int index;
      float value;
      if (std::sscanf(argv[i + 1], "%d=%f", &index, &value) != 2) return usage();
      settings.emplace_back(index, value);
    } else return usage();
  }
  // latency starts at -1 so that leaving out --latency ends here, while the FIR length has a
  // usable default.
  if (latency < 0 || plot_path.empty() || fir_length < 3 || fir_length > 131072) return usage();
  std::vector<float> x, y;
  int rate = 0, rate_out = 0;
  if (!read_left(argv[2], x, rate) || !read_left(argv[3], y, rate_out) || rate != rate_out) {
    std::fprintf(stderr, "tessary-signal: cannot read the two WAV files (or their rates differ)\n");
    return 1;
  }
  // Guarantees measured_db at least one full 8192-sample segment; with none it would divide zero
  // by zero. For a latency of 1000 the minimum is 18384 samples: begin is 9192 and end 17384,
  // exactly 8192 apart.
  if (x.size() < 2 * static_cast<size_t>(latency) + 16384) {
    std::fprintf(stderr, "tessary-signal: the input is too short for a latency of %d samples\n", latency);
    return 1;
  }
  // Align the output with the input; the noise is the second half of the input.
  std::vector<float> aligned(x.size(), 0.0f);
  for (size_t n = 0; n < x.size() && n + latency < y.size(); ++n) aligned[n] = y[n + latency];
  // When the output is no longer than the input, the last latency samples of aligned have no
  // counterpart and stay zero; counting them would pull the measured level down.
  const size_t begin = x.size() / 2, end = x.size() - static_cast<size_t>(latency);

  // The bands as the plug-in holds them: the program's defaults, then the settings.
  float params[kNumParams];
  for (int i = 0; i < kNumParams; ++i) params[i] = kParameters[i].default_value;
  // Settings apply in command-line order, so the last one for an index wins; an index out of range
  // is skipped without a message.
  for (auto [index, value] : settings)
    if (index >= 0 && index < kNumParams) params[index] = value;
  fir_cascaded_biquad bank(kNumBands, rate, 1);
  for (int index = 2; index < kNumParams; ++index) {
    const float value = params[index];
    // From index 2 on, each band takes five consecutive parameters: index 13 gives 11, so band 2
    // and case 1, its mode.
    const int band = (index - 2) / 5;
    switch ((index - 2) % 5) {
      case 0: bank.set_on(band, -1, value); break;
      case 1: bank.set_mode_normalised(band, -1, value); break;
      case 2: bank.set_frequency_normalised(band, -1, value); break;
      case 3: bank.set_gain_normalised(band, -1, value); break;
      case 4: bank.set_q_normalised(band, -1, value); break;
    }
  }
  std::vector<float> fir(static_cast<size_t>(fir_length));
  float* out[1] = {fir.data()};
  if (params[kParamFilters] > 0.0f) {
    bank.get_coeffs(out, fir_length, true);
  } else {
    // A single unit tap has magnitude 1 at each frequency, so the designed curve is flat at 0 dB
    // wherever the tap sits.
    fir[fir_length / 2] = 1.0f;  // the dry path
  }

  std::vector<double> freqs, measured, designed;
  double worst = 0;
  for (int i = 0; i <= 240; ++i) {
    // Up to 241 points, evenly spaced on the logarithmic axis: i = 80 gives 200 Hz, i = 160 gives
    // 2 kHz. The loop stops at half the sample rate, so a 32 kHz file yields no points from 16 kHz
    // up.
    const double f = 20.0 * std::pow(1000.0, i / 240.0);
    if (f >= rate / 2.0) break;
    freqs.push_back(f);
    measured.push_back(measured_db(x, aligned, begin, end, f, rate));
    designed.push_back(fir_db(fir, f, rate));
    // Points outside this range are still plotted but do not count towards the printed figure. The
    // figure has no effect on the exit status, so a caller that wants a limit has to read the
    // printed line.
    if (f >= 100 && f <= 16000) worst = std::fmax(worst, std::fabs(measured.back() - designed.back()));
  }
  plot(plot_path, freqs, measured, designed);
  std::printf("largest difference between measured and designed response (100 Hz to 16 kHz): %.3f dB\n", worst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (!std::strcmp(argv[1], "generate")) return generate(argc, argv);
  if (!std::strcmp(argv[1], "response")) return response(argc, argv);
  return usage();
}
