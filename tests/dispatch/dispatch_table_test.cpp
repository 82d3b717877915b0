// The dispatch table as a whole: 21 rows of five implementations each, shared where
// one implementation serves several levels, and the level every entry point uses.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dispatch.h"
#include "levels.h"

namespace {

template <class Fn>
std::vector<const void*> row(dsp_dispatch_row<Fn>& r) {
  std::vector<const void*> out;
  for (int level = 0; level < DSP_LEVEL_COUNT; ++level) out.push_back(reinterpret_cast<const void*>(r[level]));
  return out;
}

struct row_case {
  const char* name;
  std::vector<const void*> implementations;
  // Levels that share one implementation, e.g. {{1, 2}, {3, 4}}; every other level has its own.
  std::vector<std::set<int>> shared;
};

TEST(DispatchTable, EveryRowHasItsImplementations) {
  const std::vector<std::set<int>> all_one = {{0, 1, 2, 3, 4}};
  const std::vector<row_case> rows = {
      {"iir_filter_inplace", row(dsp_row_iir_filter_inplace), {}},
      {"iir_set_delay_line", row(dsp_row_iir_set_delay_line), {}},
      {"iir_set_taps", row(dsp_row_iir_set_taps), {}},
      {"window_hann_inplace", row(dsp_row_window_hann_inplace), {}},
      {"vec_fill", row(dsp_row_vec_fill), {}},
      {"vec_copy", row(dsp_row_vec_copy), {}},
      {"vec_mul_inplace", row(dsp_row_vec_mul_inplace), {{1, 2}, {3, 4}}},
      {"vec_reverse_inplace", row(dsp_row_vec_reverse_inplace), {}},
      {"iir_create", row(dsp_row_iir_create), {}},
      {"alloc_floats", row(dsp_row_alloc_floats), all_one},
      {"free", row(dsp_row_free), all_one},
      {"iir_destroy", row(dsp_row_iir_destroy), {{1, 2, 3, 4}}},
      {"rfft_inverse_inplace", row(dsp_row_rfft_inverse_inplace), {}},
      {"cvec_mul_acc", row(dsp_row_cvec_mul_acc), {}},
      {"cvec_mul", row(dsp_row_cvec_mul), {}},
      {"rfft_forward_inplace", row(dsp_row_rfft_forward_inplace), {}},
      {"vec_add_inplace", row(dsp_row_vec_add_inplace), {{1, 2}, {3, 4}}},
      {"rfft_work_size", row(dsp_row_rfft_work_size), all_one},
      {"rfft_create", row(dsp_row_rfft_create), {}},
      {"rfft_destroy", row(dsp_row_rfft_destroy), all_one},
      {"vec_scale_inplace", row(dsp_row_vec_scale_inplace), {}},
  };
  ASSERT_EQ(rows.size(), static_cast<size_t>(DSP_ROW_COUNT));
  for (const auto& r : rows) {
    for (int a = 0; a < DSP_LEVEL_COUNT; ++a) {
      ASSERT_NE(r.implementations[a], nullptr) << r.name << " level " << a;
      for (int b = a + 1; b < DSP_LEVEL_COUNT; ++b) {
        bool together = false;
        for (const auto& group : r.shared) together |= group.count(a) && group.count(b);
        EXPECT_EQ(r.implementations[a] == r.implementations[b], together) << r.name << " levels " << a << ", " << b;
      }
    }
  }
}

// Each entry point runs the row of the level in force: a Hann window of 3 points is
// [0, 1, 0] at every level, but a null pointer check is the implementation's, so the
// statuses show that the forwarded arguments arrive unchanged.
class EntryPoints : public AtEveryLevel {};

TEST_P(EntryPoints, ForwardArgumentsUnchanged) {
  float w[3] = {1, 1, 1};
  EXPECT_EQ(dsp_window_hann_inplace(w, 3), DSP_OK);
  EXPECT_EQ(w[1], 1.0f);
  EXPECT_EQ(dsp_window_hann_inplace(nullptr, 3), DSP_ERR_NULL);
  EXPECT_EQ(dsp_window_hann_inplace(w, 2), DSP_ERR_LENGTH);
  EXPECT_EQ(dsp_vec_scale_inplace(2.0f, w, 0), DSP_ERR_LENGTH);
  EXPECT_EQ(dsp_rfft_create(nullptr, 4, 2, 0), DSP_ERR_NULL);
  float* block = dsp_alloc_floats(7);
  EXPECT_NE(block, nullptr);
  dsp_free(block);
}

TESSARY_AT_EVERY_LEVEL(EntryPoints);

}  // namespace
