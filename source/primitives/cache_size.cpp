// Largest-cache lookup from the processor's leaf-2 cache descriptors.
#include "cache_size.h"

#include "processor.h"

// Descriptor and size code pairs, largest cache first, ended by a 0 byte.
// A size code c stands for (c >> 4) << ((c & 15) + 18) bytes.
const uint8_t dsp_cache_size_table[57] = {
    0x4D, 0x16,                                                        // 16 MB
    0x4C, 0x34,                                                        // 12 MB
    0x4B, 0x15, 0x47, 0x15,                                            // 8 MB
    0x4E, 0x33, 0x4A, 0x33,                                            // 6 MB
    0x49, 0x14, 0x29, 0x14, 0x46, 0x14,                                // 4 MB
    0x48, 0x32,                                                        // 3 MB
    0x25, 0x13, 0x7D, 0x13, 0x85, 0x13, 0x45, 0x13,                    // 2 MB
    0x23, 0x12, 0x87, 0x12, 0x7C, 0x12, 0x78, 0x12, 0x84, 0x12, 0x44, 0x12,  // 1 MB
    0x22, 0x11, 0x7B, 0x11, 0x80, 0x11, 0x86, 0x11, 0x3E, 0x11, 0x7F, 0x11,
    0x83, 0x11, 0x43, 0x11,                                            // 512 KB
    0x00};

namespace {

// Leaf 2's descriptor bytes (zero where a word carries none); false when leaf 2
// would have to be run more than once.
bool leaf2_descriptors(uint8_t bytes[16]) {
  uint32_t r[4];
  cpu_cpuid(r, 2, 0);
  if ((r[0] & 0xFF) != 1) return false;
  for (int w = 0; w < 4; ++w) {
    const uint32_t word = (r[w] & 0x80000000u) ? 0 : r[w];
    for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  bytes[0] = 0;  // the call count, not a descriptor
  return true;
}

bool has_descriptor(const uint8_t bytes[16], uint8_t descriptor) {
  for (int i = 0; i < 16; ++i)
    if (bytes[i] == descriptor) return true;
  return false;
}

int32_t lookup_largest_cache_bytes() {
  if (!cpu_is_genuine_intel()) return -1;
  uint8_t bytes[16];
  if (!leaf2_descriptors(bytes)) return -1;
  for (const uint8_t* entry = dsp_cache_size_table; entry[0] != 0; entry += 2) {
    if (has_descriptor(bytes, entry[0])) {
      const uint8_t code = entry[1];
      return static_cast<int32_t>(static_cast<uint32_t>(code >> 4) << ((code & 15) + 18));
    }
  }
  return -1;
}

}  // namespace

// The machine's descriptors do not change while the process runs, so its answer is kept
// (an identification query costs microseconds on virtual machines); a presented
// processor is asked every time.
int32_t dsp_largest_cache_bytes() {
  if (!dsp_probe_is_real()) return lookup_largest_cache_bytes();
  static const int32_t machine_bytes = lookup_largest_cache_bytes();
  return machine_bytes;
}

int32_t dsp_lookup_cache_descriptor(const uint32_t* table) {
  uint8_t bytes[16];
  if (!leaf2_descriptors(bytes)) return -1;
  for (const uint32_t* entry = table; entry[0] != 0; entry += 2)
    if (has_descriptor(bytes, static_cast<uint8_t>(entry[0]))) return static_cast<int32_t>(entry[1]);
  return -1;
}
