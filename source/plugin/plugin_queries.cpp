// Host queries: parameter names, labels and displays, program names, chunks, identity.
#include <cstdio>
#include <cstring>

#include "biquad.h"
#include "fir_cascaded_biquad.h"
#include "parameter_access.h"
#include "vst_plugin.h"

namespace {

constexpr const char* kEffectName = "Tessary (Vanta Edition)";

// Copies at most max characters and a terminator.
void copy_text(char* dst, const char* src, size_t max) {
  // The terminator comes on top of max, so dst needs max + 1 bytes: 9 for a limit of 8.
  size_t n = std::strlen(src);
  if (n > max) n = max;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// A program's name, which fills its field without a terminator when it is 24 characters long.
void copy_name(char* dst, const VST_Program& program) {
  // strnlen stops at the field's end, where a full name has no zero byte. dst needs one byte more
  // than the field.
  const size_t n = strnlen(program.name, sizeof program.name);
  std::memcpy(dst, program.name, n);
  dst[n] = 0;
}

bool valid_index(VstInt32 index) { return index >= 0 && index < kNumParams; }

// Copies one stored record (which may sit at any address in the host's chunk) over a
// program, each value as one whole store so the audio thread never reads a torn value.
void copy_program(VST_Program& dst, const unsigned char* src) {
  // memmove, because the host may pass back the pointer it got from getChunk, and source and
  // destination are then the same memory.
  std::memmove(dst.name, src + offsetof(VST_Program, name), sizeof dst.name);
  for (int i = 0; i < kNumParams; ++i) {
    float v;
    std::memcpy(&v, src + offsetof(VST_Program, params) + 4 * i, 4);
    store_param(dst, i, v);
  }
  std::memmove(dst.reserved, src + offsetof(VST_Program, reserved), sizeof dst.reserved);
}

}  // namespace

void VST_Plugin::getParameterName(VstInt32 index, char* text) {
  if (valid_index(index)) copy_text(text, kParameters[index].name, 8);
}

void VST_Plugin::getParameterLabel(VstInt32 index, char* label) {
  if (valid_index(index)) copy_text(label, kParameters[index].label, 8);
}

void VST_Plugin::getParameterDisplay(VstInt32 index, char* text) {
  if (!valid_index(index)) return;
  if (index == kParamGain) {
    dB2string(output_gain(current()), text, 8);
    return;
  }
  if (index == kParamFilters) {
    copy_text(text, load_param(current(), kParamFilters) > 0.0f ? "On" : "Off", 8);
    return;
  }
  // Band parameters start at index 2, five to a band. Index 2 gives band 0, case 0; index 6 gives
  // band 0, case 4; index 7 gives band 1, case 0. The text comes from the band's own getters, not
  // from the stored parameter value.
  const biquad* band = fir_eq ? fir_eq->get_biquad((index + 3) / 5 - 1, 0) : nullptr;
  // Without fir_eq, as when start-up failed before creating it, the host's text is left untouched.
  if (!band) return;
  switch ((index + 3) % 5) {
    case 0: copy_text(text, band->get_on_text(), 8); break;
    case 1: copy_text(text, band->get_type_name(), 8); break;
    case 2: float2string(band->get_frequency_hz(), text, 8); break;
    case 3: float2string(band->get_gain_db(), text, 8); break;
    case 4: float2string(band->get_q(), text, 8); break;
  }
}

void VST_Plugin::setProgramName(char* name) {
  // At most 24 characters; a shorter name leaves the rest of the field zero.
  VST_Program& program = current();
  std::memset(program.name, 0, sizeof program.name);
  std::memcpy(program.name, name, strnlen(name, sizeof program.name));
}

void VST_Plugin::getProgramName(char* name) { copy_name(name, current()); }

// The first argument is ignored. An index out of range returns false and leaves text unchanged.
bool VST_Plugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  if (index < 0 || index >= kNumPrograms) return false;
  copy_name(text, programs[index]);
  return true;
}

// Hands out a pointer to the live programs, not a copy, so later parameter changes show through
// it. The plug-in keeps ownership and the host must not free it.
VstInt32 VST_Plugin::getChunk(void** data, bool is_preset) {
  if (is_preset) {
    *data = &current();
    return static_cast<VstInt32>(sizeof(VST_Program));
  }
  *data = programs;
  return kBankChunkBytes;
}

// The size must match exactly, and it is tested before anything is written: a rejected chunk
// returns 0 and changes no program.
VstInt32 VST_Plugin::setChunk(void* data, VstInt32 byte_size, bool is_preset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (is_preset) {
    if (byte_size != static_cast<VstInt32>(sizeof(VST_Program))) return 0;
    copy_program(current(), bytes);
  } else {
    if (byte_size != kBankChunkBytes) return 0;
    for (int i = 0; i < kNumPrograms; ++i) copy_program(programs[i], bytes + i * sizeof(VST_Program));
  }
  // Selecting the current program again wakes the FIR worker, so the filter follows the values
  // just loaded.
  setProgram(curProgram);
  return 1;
}

VstInt32 VST_Plugin::getGetTailSize() { return 2646000; }

bool VST_Plugin::getEffectName(char* name) {
  copy_text(name, kEffectName, 32);
  return true;
}

bool VST_Plugin::getProductString(char* text) {
  copy_text(text, kEffectName, 64);
  return true;
}

bool VST_Plugin::getVendorString(char* text) {
  copy_text(text, "Quorbel", 64);
  return true;
}

VstInt32 VST_Plugin::getVendorVersion() { return 1004; }

VstPlugCategory VST_Plugin::getPlugCategory() { return kPlugCategEffect; }

// Every failure returns silently with the programs as they were, because the data is read
// completely into a local buffer before the first copy. Unlike setChunk, this does not select a
// program afterwards.
void VST_Plugin::load_bank_file(const char* path) {
  if (!path || !file_exists(path)) return;
  FILE* file = std::fopen(path, "rb");
  if (!file) return;
  static_assert(kBankFileBytes == 25696);
  unsigned char bytes[kBankChunkBytes];
  // The chain stops at the first failure. The file must have exactly the expected size, and the
  // programs are read from byte 160 on.
  bool ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == kBankFileBytes &&
            std::fseek(file, 160, SEEK_SET) == 0 && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
  // Closed before ok is tested, so the file is released on both outcomes.
  std::fclose(file);
  if (!ok) return;
  for (int i = 0; i < kNumPrograms; ++i)
    copy_program(programs[i], bytes + i * sizeof(VST_Program));
}
