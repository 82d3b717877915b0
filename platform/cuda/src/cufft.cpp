// The CPU device's real FFTs on single-precision FFTW.
//
// Each handle holds one FFTW plan, made when the handle is: out of place on SIMD-aligned arrays,
// FFTW's fastest form. Execution hands it the caller's arrays when they fit it; otherwise (in
// place, or at an offset that is not a multiple of 16 bytes, as the engine's slots are) the input
// goes through an aligned scratch copy and the result through a second one. So no planning ever
// happens on the engine's processing path.
#include <fftw3.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <mutex>
#include <new>

#include "cufft.h"
#include "cufft_test.h"
#include "tessary_cuda_test.h"

namespace {

// FFTW's planner keeps global state: every plan creation and destruction in this library,
// on any thread and for any handle, happens under this lock.
std::mutex& planner_lock() {
  static std::mutex m;
  return m;
}

struct Plan {
  int n = 0;
  cufftType type = CUFFT_R2C;
  fftwf_plan fftw = nullptr;
  // Aligned room for either layout (2 (n/2 + 1) floats); guarded by `lock`, since the handle may
  // be used from more than one thread.
  std::mutex lock;
  float* scratch_in = nullptr;
  float* scratch_out = nullptr;
};

struct Plans {
  std::mutex lock;
  std::map<cufftHandle, Plan*> live;
  cufftHandle next = 1;  // 0 is never a handle, so a cleared handle names no plan
};

Plans& plans() {
  static Plans p;
  return p;
}

void destroy_fftw(Plan* p) {
  std::lock_guard<std::mutex> g(planner_lock());
  if (p->fftw) fftwf_destroy_plan(p->fftw);
  fftwf_free(p->scratch_in);
  fftwf_free(p->scratch_out);
}

// Makes the plan on the scratch arrays; false when FFTW refuses it or memory runs out.
bool make_fftw(Plan* p) {
  const int n = p->n;
  const size_t floats = 2 * static_cast<size_t>(n / 2 + 1);
  std::lock_guard<std::mutex> g(planner_lock());
  p->scratch_in = fftwf_alloc_real(floats);
  p->scratch_out = fftwf_alloc_real(floats);
  if (!p->scratch_in || !p->scratch_out) return false;
  // Estimated plans leave the arrays alone while planning.
  const unsigned flags = FFTW_ESTIMATE;
  if (p->type == CUFFT_R2C) {
    p->fftw = fftwf_plan_dft_r2c_1d(n, p->scratch_in, reinterpret_cast<fftwf_complex*>(p->scratch_out), flags);
  } else {
    p->fftw = fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(p->scratch_in), p->scratch_out, flags);
  }
  return p->fftw != nullptr;
}

Plan* find(cufftHandle h) {
  Plans& ps = plans();
  std::lock_guard<std::mutex> g(ps.lock);
  auto it = ps.live.find(h);
  return it == ps.live.end() ? nullptr : it->second;
}

bool aligned(const void* p) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0; }

// Runs the plan from `in` (in_bytes) to `out` (out_bytes); false when the two overlap without
// coinciding. `execute` runs the FFTW plan on a pair of aligned, separate arrays.
template <class Execute>
bool transform(Plan* p, const void* in, size_t in_bytes, void* out, size_t out_bytes, Execute execute) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(in);
  const uintptr_t b = reinterpret_cast<uintptr_t>(out);
  const bool in_place = a == b;
  if (!in_place && a < b + out_bytes && b < a + in_bytes) return false;
  if (!in_place && aligned(in) && aligned(out)) {
    execute(const_cast<void*>(in), out);
    return true;
  }
  std::lock_guard<std::mutex> g(p->lock);
  void* src = const_cast<void*>(in);
  if (in_place || !aligned(in)) {
    memcpy(p->scratch_in, in, in_bytes);
    src = p->scratch_in;
  }
  void* dst = aligned(out) ? out : p->scratch_out;
  execute(src, dst);
  if (dst != out) memcpy(out, dst, out_bytes);
  return true;
}

}  // namespace

#define API extern "C" TESSARY_CUFFT_API

API cufftResult cufftPlan1d(cufftHandle* plan, int nx, cufftType type, int batch) {
  if (!plan) return CUFFT_INVALID_VALUE;
  if (type != CUFFT_R2C && type != CUFFT_C2R) return CUFFT_INVALID_TYPE;
  if (nx < 2) return CUFFT_INVALID_SIZE;
  if (batch != 1) return CUFFT_INVALID_VALUE;
  if (tessary_cuda_take_fault(TESSARY_FAULT_PLAN)) return CUFFT_ALLOC_FAILED;
  Plan* p = new (std::nothrow) Plan;
  if (!p) return CUFFT_ALLOC_FAILED;
  p->n = nx;
  p->type = type;
  if (!make_fftw(p)) {
    destroy_fftw(p);
    delete p;
    return CUFFT_ALLOC_FAILED;
  }
  Plans& ps = plans();
  std::lock_guard<std::mutex> g(ps.lock);
  cufftHandle h = ps.next++;
  while (h == 0 || ps.live.count(h)) h = ps.next++;
  ps.live.emplace(h, p);
  *plan = h;
  return CUFFT_SUCCESS;
}

API cufftResult cufftDestroy(cufftHandle plan) {
  Plan* p = nullptr;
  {
    Plans& ps = plans();
    std::lock_guard<std::mutex> g(ps.lock);
    auto it = ps.live.find(plan);
    if (it == ps.live.end()) return CUFFT_INVALID_PLAN;
    p = it->second;
    ps.live.erase(it);
  }
  destroy_fftw(p);
  delete p;
  return CUFFT_SUCCESS;
}

API cufftResult cufftExecR2C(cufftHandle plan, cufftReal* idata, cufftComplex* odata) {
  Plan* p = find(plan);
  if (!p || p->type != CUFFT_R2C) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const size_t spectrum = static_cast<size_t>(p->n / 2 + 1);
  const bool done = transform(p, idata, sizeof(float) * p->n, odata, sizeof(cufftComplex) * spectrum,
                              [p](void* in, void* out) {
                                fftwf_execute_dft_r2c(p->fftw, static_cast<float*>(in),
                                                      static_cast<fftwf_complex*>(out));
                              });
  return done ? CUFFT_SUCCESS : CUFFT_EXEC_FAILED;
}

API cufftResult cufftExecC2R(cufftHandle plan, cufftComplex* idata, cufftReal* odata) {
  Plan* p = find(plan);
  if (!p || p->type != CUFFT_C2R) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const size_t spectrum = static_cast<size_t>(p->n / 2 + 1);
  const bool done = transform(p, idata, sizeof(cufftComplex) * spectrum, odata, sizeof(float) * p->n,
                              [p](void* in, void* out) {
                                fftwf_execute_dft_c2r(p->fftw, static_cast<fftwf_complex*>(in),
                                                      static_cast<float*>(out));
                              });
  return done ? CUFFT_SUCCESS : CUFFT_EXEC_FAILED;
}

API size_t tessary_cufft_live_plans(void) {
  Plans& ps = plans();
  std::lock_guard<std::mutex> g(ps.lock);
  return ps.live.size();
}
