// The program record and the parameter table.
//
// VST_Program is a persisted format: hosts store it (and the bank of 48 of them) in
// their projects, so its layout is byte-exact and has no padding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNumPrograms = 48;
constexpr int kNumParams = 27;
constexpr int kNumBands = 5;
constexpr int kProgramNameLength = 24;

// Parameter indexes: two global ones, then five per band (on, mode, freq, gain, Q).
enum : int32_t {
  kParamGain = 0,
  kParamFilters = 1,
};
// Index of a band parameter: band 0..4, role 0 on, 1 mode, 2 frequency, 3 gain, 4 Q.
constexpr int32_t band_param(int band, int role) { return 5 * band + 2 + role; }

struct VST_Program {
  char name[kProgramNameLength];
  float params[kNumParams];  // little-endian on every machine this builds for
  uint8_t reserved[400];

  // Name "Default" and every parameter's default; reserved bytes and the name's
  // bytes behind its terminator stay as they are.
  void set_defaults();
};
static_assert(sizeof(VST_Program) == 532, "VST_Program is a stored format");
static_assert(offsetof(VST_Program, params) == 24 && offsetof(VST_Program, reserved) == 132);

constexpr int kBankChunkBytes = kNumPrograms * static_cast<int>(sizeof(VST_Program));  // 25536
constexpr int kBankFileBytes = 160 + kBankChunkBytes;  // a bank file holding an opaque chunk

struct parameter_info {
  const char* name;
  const char* label;
  float default_value;
};
// The 27 parameters in index order.
extern const parameter_info kParameters[kNumParams];
