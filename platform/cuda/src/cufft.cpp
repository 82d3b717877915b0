// The CPU device's real FFTs on single-precision FFTW.
//
// Each handle holds four FFTW plans, made when the handle is: in place and out of place, each
// for SIMD-aligned arrays and for arrays of any alignment (the engine transforms slots at
// offsets of 8 bytes). Execution picks the plan that fits the pointers it is given, so no
// planning ever happens on the engine's processing path.
#include <fftw3.h>
#include <stdint.h>

#include <map>
#include <mutex>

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
  fftwf_plan aligned_out = nullptr;
  fftwf_plan aligned_in = nullptr;
  fftwf_plan any_out = nullptr;
  fftwf_plan any_in = nullptr;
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
  for (fftwf_plan f : {p->aligned_out, p->aligned_in, p->any_out, p->any_in}) {
    if (f) fftwf_destroy_plan(f);
  }
}

// Makes the four plans; false when FFTW refuses one or memory runs out.
bool make_fftw(Plan* p) {
  const int n = p->n;
  const size_t spectrum = static_cast<size_t>(n / 2 + 1);
  std::lock_guard<std::mutex> g(planner_lock());
  float* real = fftwf_alloc_real(2 * spectrum);
  fftwf_complex* complex = fftwf_alloc_complex(spectrum);
  bool ok = real && complex;
  if (ok) {
    // Estimated plans leave the arrays alone while planning.
    const unsigned flags = FFTW_ESTIMATE;
    fftwf_complex* real_as_complex = reinterpret_cast<fftwf_complex*>(real);
    if (p->type == CUFFT_R2C) {
      p->aligned_out = fftwf_plan_dft_r2c_1d(n, real, complex, flags);
      p->aligned_in = fftwf_plan_dft_r2c_1d(n, real, real_as_complex, flags);
      p->any_out = fftwf_plan_dft_r2c_1d(n, real, complex, flags | FFTW_UNALIGNED);
      p->any_in = fftwf_plan_dft_r2c_1d(n, real, real_as_complex, flags | FFTW_UNALIGNED);
    } else {
      p->aligned_out = fftwf_plan_dft_c2r_1d(n, complex, real, flags);
      p->aligned_in = fftwf_plan_dft_c2r_1d(n, real_as_complex, real, flags);
      p->any_out = fftwf_plan_dft_c2r_1d(n, complex, real, flags | FFTW_UNALIGNED);
      p->any_in = fftwf_plan_dft_c2r_1d(n, real_as_complex, real, flags | FFTW_UNALIGNED);
    }
    ok = p->aligned_out && p->aligned_in && p->any_out && p->any_in;
  }
  fftwf_free(real);
  fftwf_free(complex);
  return ok;
}

Plan* find(cufftHandle h) {
  Plans& ps = plans();
  std::lock_guard<std::mutex> g(ps.lock);
  auto it = ps.live.find(h);
  return it == ps.live.end() ? nullptr : it->second;
}

// The plan for these pointers, or null when input and output overlap without coinciding
// (FFTW's in-place plans need them equal).
fftwf_plan choose(const Plan* p, const void* in, size_t in_bytes, void* out, size_t out_bytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(in);
  const uintptr_t b = reinterpret_cast<uintptr_t>(out);
  const bool in_place = a == b;
  if (!in_place && a < b + out_bytes && b < a + in_bytes) return nullptr;
  const bool aligned = fftwf_alignment_of(static_cast<float*>(const_cast<void*>(in))) == 0 &&
                       fftwf_alignment_of(static_cast<float*>(out)) == 0;
  if (in_place) return aligned ? p->aligned_in : p->any_in;
  return aligned ? p->aligned_out : p->any_out;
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
  const Plan* p = find(plan);
  if (!p || p->type != CUFFT_R2C) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const size_t spectrum = static_cast<size_t>(p->n / 2 + 1);
  fftwf_plan f = choose(p, idata, sizeof(float) * p->n, odata, sizeof(cufftComplex) * spectrum);
  if (!f) return CUFFT_EXEC_FAILED;
  fftwf_execute_dft_r2c(f, idata, reinterpret_cast<fftwf_complex*>(odata));
  return CUFFT_SUCCESS;
}

API cufftResult cufftExecC2R(cufftHandle plan, cufftComplex* idata, cufftReal* odata) {
  const Plan* p = find(plan);
  if (!p || p->type != CUFFT_C2R) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const size_t spectrum = static_cast<size_t>(p->n / 2 + 1);
  fftwf_plan f = choose(p, idata, sizeof(cufftComplex) * spectrum, odata, sizeof(float) * p->n);
  if (!f) return CUFFT_EXEC_FAILED;
  fftwf_execute_dft_c2r(f, reinterpret_cast<fftwf_complex*>(idata), odata);
  return CUFFT_SUCCESS;
}

API size_t tessary_cufft_live_plans(void) {
  Plans& ps = plans();
  std::lock_guard<std::mutex> g(ps.lock);
  return ps.live.size();
}
