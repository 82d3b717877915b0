// The straight-line kernels: every slot of the ten tables against a double DFT,
// and the bit-level properties the transforms rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fft_kernels.h"
#include "fft_reference.h"
#include "levels.h"
#include "noise.h"
#include "processor_info.h"

namespace {

using fft_ref::cd;

constexpr float kFactor = 0.37f;

// Folded spectrum of a real signal: X0, X(N/2), Re X1, Im X1, ...
std::vector<double> folded_dft(const std::vector<float>& x) {
  const size_t N = x.size();
  const std::vector<cd> X = fft_ref::real_dft(x);
  if (N == 1) return {X[0].real()};
  std::vector<double> f(N);
  f[0] = X[0].real();
  f[1] = X[N / 2].real();
  for (size_t k = 1; k < N / 2; ++k) {
    f[2 * k] = X[k].real();
    f[2 * k + 1] = X[k].imag();
  }
  return f;
}

// Runs a slot on input and returns the output; scaled slots get kFactor.
std::vector<float> run(const dsp_fft_kernel_table& t, int group, int o, const std::vector<float>& in,
                       int offset = 0, bool in_place = false) {
  const size_t len = in.size();
  std::vector<float> src(len + 8), dst(len + 8, -999.0f);
  std::memcpy(src.data() + offset, in.data(), len * 4);
  float* d = in_place ? src.data() + offset : dst.data() + offset;
  switch (group) {
    case 0: t.real[o](src.data() + offset, d); break;
    case 1: t.real_scaled[o](src.data() + offset, d, kFactor); break;
    case 2: t.complex[o](src.data() + offset, d); break;
    default: t.complex_scaled[o](src.data() + offset, d, kFactor); break;
  }
  return std::vector<float>(d, d + len);
}

class Kernels : public AtEveryLevel {};

TEST_P(Kernels, EverySlotComputesItsTransform) {
  for (bool forward : {true, false}) {
    const dsp_fft_kernel_table& t = dsp_fft_kernels(forward, level());
    for (int group = 0; group < 4; ++group) {
      for (int o = 0; o <= 5; ++o) {
        const int size = 1 << o;
        const bool real = group < 2;
        const double scale = (group & 1) ? kFactor : 1.0;
        std::vector<float> in;
        std::vector<double> want;
        if (real && forward) {
          in = noise(size, 10 + o);
          want = folded_dft(in);
        } else if (real) {
          // The folded spectrum of a real x comes back as N x.
          const std::vector<float> x = noise(size, 20 + o);
          const std::vector<double> f = folded_dft(x);
          in.assign(f.begin(), f.end());
          for (float v : x) want.push_back(size * static_cast<double>(v));
        } else {
          in = noise(2 * size, 30 + o);
          for (const cd& v : fft_ref::dft(fft_ref::from_interleaved(in.data(), size), forward ? -1 : +1)) {
            want.push_back(v.real());
            want.push_back(v.imag());
          }
        }
        for (double& v : want) v *= scale;
        const std::vector<float> got = run(t, group, o, in);
        EXPECT_LT(fft_ref::relative_rms_error(want, got.data()), 3e-7)
            << (forward ? "forward" : "inverse") << " group " << group << " size " << size;
        // In place and at any float alignment: the same bits.
        EXPECT_EQ(run(t, group, o, in, 0, true), got) << "in place, group " << group << " size " << size;
        EXPECT_EQ(run(t, group, o, in, 1, false), got) << "offset 1, group " << group << " size " << size;
        EXPECT_EQ(run(t, group, o, in, 3, true), got) << "offset 3 in place, group " << group;
      }
    }
  }
}

TEST_P(Kernels, OnePointPassesEveryBitPattern) {
  for (bool forward : {true, false}) {
    const dsp_fft_kernel_table& t = dsp_fft_kernels(forward, level());
    for (uint32_t bits : {0x7fc12345u, 0x80000000u, 0xff800001u, 0x00000001u}) {
      float in, out = 1;
      std::memcpy(&in, &bits, 4);
      t.real[0](&in, &out);
      uint32_t got;
      std::memcpy(&got, &out, 4);
      EXPECT_EQ(got, bits);
    }
    float in = 3.0f, out = 0;
    t.real_scaled[0](&in, &out, 0.5f);
    EXPECT_EQ(out, 1.5f);
    float two[2] = {5.0f, 2.0f};
    t.real[1](two, two);
    EXPECT_EQ(two[0], 7.0f);
    EXPECT_EQ(two[1], 3.0f);
  }
}

TEST_P(Kernels, ImpulseThroughEightPoints) {
  float x[8] = {0, 1, 0, 0, 0, 0, 0, 0}, X[8];
  dsp_fft_kernels(true, level()).real[3](x, X);
  const float c = std::bit_cast<float>(0x3F3504F3u);
  const float want[8] = {1, -1, c, -c, 0, -1, -c, -c};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(X[i], want[i]) << i;
}

TEST_P(Kernels, ConstantInputHasExactZeros) {
  for (int o = 2; o <= 5; ++o) {
    const int N = 1 << o;
    std::vector<float> x(N, 3.0f), X(N, 1.0f);
    dsp_fft_kernels(true, level()).real[o](x.data(), X.data());
    EXPECT_EQ(X[0], 3.0f * N);
    for (int i = 1; i < N; ++i) EXPECT_EQ(X[i], 0.0f) << "N " << N << " i " << i;
  }
}

TEST_P(Kernels, ForwardThenInverseReturnsTheInput) {
  for (int o = 0; o <= 5; ++o) {
    const int N = 1 << o;
    const std::vector<float> x = noise(N, 40 + o);
    std::vector<float> X(N), y(N);
    dsp_fft_kernels(true, level()).real_scaled[o](x.data(), X.data(), 1.0f / N);
    dsp_fft_kernels(false, level()).real[o](X.data(), y.data());
    for (int i = 0; i < N; ++i) EXPECT_NEAR(y[i], x[i], 4e-7) << "N " << N;
  }
}

// The inverse of z is, bit for bit, the conjugate of the forward of conj(z).
TEST_P(Kernels, InverseIsConjugatedForward) {
  for (int group : {2, 3}) {
    for (int o = 0; o <= 5; ++o) {
      const int M = 1 << o;
      const std::vector<float> z = noise(2 * M, 50 + o);
      std::vector<float> zc = z;
      for (int i = 1; i < 2 * M; i += 2) zc[i] = -zc[i];
      const std::vector<float> inv = run(dsp_fft_kernels(false, level()), group, o, z);
      std::vector<float> fwd = run(dsp_fft_kernels(true, level()), group, o, zc);
      for (int i = 1; i < 2 * M; i += 2) fwd[i] = -fwd[i];
      for (int i = 0; i < 2 * M; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(inv[i]), std::bit_cast<uint32_t>(fwd[i]))
            << "group " << group << " M " << M << " i " << i;
    }
  }
}

TESSARY_AT_EVERY_LEVEL(Kernels);

// The four SIMD levels give identical bits in every slot.
TEST(KernelsSimd, LevelsAgreeBitForBit) {
  for (bool forward : {true, false})
    for (int group = 0; group < 4; ++group)
      for (int o = 0; o <= 5; ++o) {
        const int len = (group < 2 ? 1 : 2) << o;
        const std::vector<float> in = noise(len, 60 + o);
        const std::vector<float> base = run(dsp_fft_kernels(forward, DSP_LEVEL_SSE2), group, o, in);
        for (int level = 2; level <= 4; ++level)
          EXPECT_EQ(run(dsp_fft_kernels(forward, level), group, o, in), base)
              << "level " << level << " group " << group << " size " << (1 << o);
      }
}

// The scaled inverse real kernels multiply the first sums, differences and doublings
// by the factor and run the rest unscaled. At four points that is all there is:
// x0, x2 = (X0 + X2)f +- (2 Re X1)f and x1, x3 = (X0 - X2)f -+ (2 Im X1)f.
TEST(KernelsSimd, ScaledInverseOfFourScalesTheFirstSumsAndDoublings) {
  const float f = static_cast<float>(1 / std::sqrt(8.0));
  const std::vector<float> in = noise(4 * 20000, 70);
  for (int level = DSP_LEVEL_SSE2; level <= DSP_LEVEL_SSE41; ++level) {
    dsp_fft_scaled_kernel_fn* kernel = dsp_fft_kernels(false, level).real_scaled[2];
    int differ = 0;
    for (size_t i = 0; i < in.size(); i += 4) {
      const float* X = &in[i];
      const float s = (X[0] + X[1]) * f, d = (X[0] - X[1]) * f;
      const float r = (X[2] + X[2]) * f, m = (X[3] + X[3]) * f;
      const float want[4] = {s + r, d - m, s - r, d + m};
      float got[4];
      kernel(X, got, f);
      differ += std::memcmp(got, want, sizeof want) != 0;
    }
    EXPECT_EQ(differ, 0) << "level " << level;
  }
}

// At every size the first sums of the even chain are X0 + X(N/2) and X0 - X(N/2); with
// every other bin 0 the later stages only add zeros, so the even samples come out as
// (X0 + X(N/2))f and the odd ones as (X0 - X(N/2))f, each rounded twice.
TEST(KernelsSimd, ScaledInverseScalesBeforeTheLaterStages) {
  const float f = static_cast<float>(1 / std::sqrt(8.0));
  const std::vector<float> ends = noise(2 * 2000, 71);
  for (int level = DSP_LEVEL_SSE2; level <= DSP_LEVEL_SSE41; ++level) {
    for (int o = 3; o <= 5; ++o) {
      const int N = 1 << o;
      int differ = 0;
      for (size_t i = 0; i < ends.size(); i += 2) {
        std::vector<float> X(N, 0.0f), x(N);
        X[0] = ends[i];
        X[1] = ends[i + 1];
        dsp_fft_kernels(false, level).real_scaled[o](X.data(), x.data(), f);
        const float even = (X[0] + X[1]) * f, odd = (X[0] - X[1]) * f;
        for (int n = 0; n < N; ++n) differ += x[n] != (n % 2 ? odd : even);
      }
      EXPECT_EQ(differ, 0) << "level " << level << " size " << N;
    }
  }
}

// The generic real kernels do the SIMD levels' arithmetic in the same order, only at
// the x87 unit's precision: with the unit set to single precision they give the SIMD bits.
TEST(KernelsGeneric, AtSinglePrecisionTheRealKernelsGiveTheSimdBits) {
  for (bool forward : {true, false})
    for (int group : {0, 1})
      for (int o = 0; o <= 5; ++o) {
        const std::vector<float> in = noise(1 << o, 80 + o);
        const std::vector<float> simd = run(dsp_fft_kernels(forward, DSP_LEVEL_SSE2), group, o, in);
        const uint16_t caller_word = cpu_update_fpu_control(0x0000, 0x0300);  // 24-bit significands
        const std::vector<float> generic = run(dsp_fft_kernels(forward, DSP_LEVEL_GENERIC), group, o, in);
        cpu_load_fpu_control(caller_word);
        EXPECT_EQ(generic, simd) << (forward ? "forward" : "inverse") << " group " << group << " size "
                                 << (1 << o);
      }
}

TEST(KernelsSimd, TablesAreOrderedByDirectionAndLevel) {
  // Slot sharing as named: the 2-point and 1-point scaled kernels serve every SIMD table.
  for (int i = 0; i < 10; ++i) {
    const bool generic = i % 5 == 4;
    EXPECT_EQ(dsp_fft_kernel_tables[i].real[0], dsp_fft_kernel_tables[0].real[0]);
    EXPECT_EQ(dsp_fft_kernel_tables[i].real[1] == dsp_fft_kernel_tables[0].real[1], !generic);
  }
  EXPECT_EQ(&dsp_fft_kernels(false, DSP_LEVEL_SSE41), &dsp_fft_kernel_tables[0]);
  EXPECT_EQ(&dsp_fft_kernels(true, DSP_LEVEL_GENERIC), &dsp_fft_kernel_tables[9]);
  EXPECT_EQ(dsp_fft_kernel_tables[5].real[2], dsp_fft_kernel_tables[6].real[2]);  // 4 points: SSSE3 serves SSE4.1
  EXPECT_NE(dsp_fft_kernel_tables[5].real[3], dsp_fft_kernel_tables[6].real[3]);
}

}  // namespace
