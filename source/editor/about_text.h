// The two lines of the about view, apart from drawing.
#pragma once

#include <string>

namespace about_text {

// "Version 1.004, 2009 (Vanta Edition)" for vendor version 1004.
std::string version_line(int vendor_version);

// The FIR length and the processing delay it gives with the GPU block setting: the
// plug-in's latency rule, half the FIR length plus two blocks of the larger of the
// setting (at least 64) and a quarter of the FIR length. The delay in milliseconds is
// left out when the sample rate is not positive.
std::string delay_line(int fir_length, int cuda_block_size_setting, int sample_rate);

}  // namespace about_text
