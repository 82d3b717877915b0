// Largest-cache lookup (dsp_largest_cache_bytes is declared in dsp.h).
#pragma once

#include <cstdint>

extern const uint8_t dsp_cache_size_table[57];

// Stand-alone lookup over pairs of 32-bit words (descriptor in the low byte of the
// first, the value in the second), ended by a first word of 0. No vendor test.
int32_t dsp_lookup_cache_descriptor(const uint32_t* table);
