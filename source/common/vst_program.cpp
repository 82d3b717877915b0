/*
 * Holds the parameter table and fills a program record from it. Rows stand in index order, so
 * band_param(2, 2) = 14 lands on "Freq #3"; moving a row would attach its name and default to
 * another stored value.
 */
#include "vst_program.h"

#include <cstring>

const parameter_info kParameters[kNumParams] = {
    {"Gain", "dB", 0.5f},     {"Filters", "state", 1.0f},
    {"Filter#1", "state", 0.0f}, {"Mode #1", "type", 0.0f}, {"Freq #1", "Hz", 0.2f},
    {"Gain #1", "dB", 0.5f},     {"Q #1", "amt", 0.5f},
    {"Filter#2", "state", 0.0f}, {"Mode #2", "type", 0.0f}, {"Freq #2", "Hz", 0.4f},
    {"Gain #2", "dB", 0.5f},     {"Q #2", "amt", 0.5f},
    {"Filter#3", "state", 0.0f}, {"Mode #3", "type", 0.0f}, {"Freq #3", "Hz", 0.6f},
    {"Gain #3", "dB", 0.5f},     {"Q #3", "amt", 0.5f},
    {"Filter#4", "state", 0.0f}, {"Mode #4", "type", 0.0f}, {"Freq #4", "Hz", 0.8f},
    {"Gain #4", "dB", 0.5f},     {"Q #4", "amt", 0.5f},
    {"Filter#5", "state", 0.0f}, {"Mode #5", "type", 0.0f}, {"Freq #5", "Hz", 1.0f},
    {"Gain #5", "dB", 0.5f},     {"Q #5", "amt", 0.5f},
};

void VST_Program::set_defaults() {
  // sizeof counts the terminator: 8 bytes are written and the other 16 of the name keep their
  // content.
  std::memcpy(name, "Default", sizeof "Default");
  for (int i = 0; i < kNumParams; ++i) params[i] = kParameters[i].default_value;
}
