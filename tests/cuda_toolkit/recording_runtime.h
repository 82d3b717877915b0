// A runtime that records what the kernels' module asks of it, in place of the runtime layer: the registration of
// its kernels while the program loads, and each launch through the launch sequence. Nothing runs on a device.
#pragma once

#include <cuda_runtime.h>

#include <map>
#include <string>
#include <vector>

struct recorded_argument {
  size_t offset;
  std::vector<unsigned char> bytes;
  bool operator==(const recorded_argument&) const = default;
};

struct recorded_launch {
  dim3 grid, block;
  size_t shared;
  cudaStream_t stream;
  const void* entry;
  std::vector<recorded_argument> arguments;  // in the order they were set up
};

// Kernels registered by host function, with the names they were registered under.
const std::map<const void*, std::string>& registered_kernels();
// Launches since the last call, which forgets them.
std::vector<recorded_launch> take_launches();
