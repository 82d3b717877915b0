// Convolution engines as their tests drive them: channels streamed through an engine in host-sized chunks, and
// the exact convolution in double precision to hold the output against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Feeds the channels through `engine.process(in, out, n)` in chunks of the given sizes (cycled) and returns the
// output. Each chunk is handed over in a copy of its own size, so the address sanitizer sees an engine that
// reads past the samples it was given, or keeps reading them after the call.
template <class Engine>
std::vector<std::vector<float>> stream_through(Engine& engine, const std::vector<std::vector<float>>& input,
                                               const std::vector<int>& chunks) {
  const size_t channels = input.size(), length = input[0].size();
  std::vector<std::vector<float>> output(channels, std::vector<float>(length, 0.0f));
  size_t at = 0, k = 0;
  while (at < length) {
    const int n = static_cast<int>(std::min<size_t>(chunks[k++ % chunks.size()], length - at));
    std::vector<float*> in(channels), out(channels);
    std::vector<std::vector<float>> in_copy(channels);
    for (size_t c = 0; c < channels; ++c) {
      in_copy[c].assign(input[c].begin() + at, input[c].begin() + at + n);
      in[c] = in_copy[c].data();
      out[c] = output[c].data() + at;
    }
    engine.process(in.data(), out.data(), n);
    at += n;
  }
  return output;
}

// The full linear convolution of x with h in double precision, delayed by `delay` samples, over x's length.
std::vector<double> direct_convolution(const std::vector<float>& x, const std::vector<float>& h, size_t delay);

// The largest absolute difference between the two.
double largest_difference(const std::vector<float>& got, const std::vector<double>& expected);
