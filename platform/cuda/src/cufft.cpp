// The CPU device's real FFTs on single-precision FFTW.
//
// FFTW plans are made once per length and direction and shared by every handle of that shape in the process, so a
// second handle of a shape already planned (another engine, or the same engine rebuilding its memory for a new
// response length) plans nothing. A shape's first plan is FFTW's estimate, made at once, so that the engine's
// start-up costs no more than it always did; the library's planner thread then measures FFTW's best plan, which
// replaces the estimate as soon as it is ready. No planning ever happens in an execution.
//
// FFTW's planner serves one plan at a time, and measuring a plan takes it for up to a second or two: a new shape
// asked for meanwhile would wait that long for its estimate. So the planner thread starts measuring only once no
// new shape has been asked for during a quiet spell (an engine asks for both its shapes at once, and a host
// creating several instances creates them together), and any later new shape waits at most for one measurement.
//
// Both plans are for separate arrays aligned to 16 bytes, FFTW's fastest form. A transform in place, or at an
// offset that is not a multiple of 16 bytes (every other slot of the engine's ring), copies its input into an
// aligned scratch array and, where its output is not aligned, its result out of a second one. Measured side by
// side, this costs as little as FFTW's own plan for the placement when the transform runs again and again, and
// less when it runs once per block on memory and code that other work has pushed out of the caches, as the
// engine's transforms do: FFTW's in-place plans touch more of both.
#include <fftw3.h>
#include <stdint.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "cufft.h"
#include "cufft_test.h"
#include "tessary_cuda_test.h"

namespace {

// How long no new shape must have been asked for before the planner thread takes FFTW's planner for a measurement.
constexpr std::chrono::milliseconds kQuietSpell{250};

// One length and direction: the plans every handle of it uses.
struct Shape {
  Shape(int length, cufftType kind) : n(length), type(kind) {}
  const int n;
  const cufftType type;
  fftwf_plan estimate = nullptr;               // made with the shape
  std::atomic<fftwf_plan> measured = nullptr;  // published by the planner thread
  // Guarded by the library's lock.
  int handles = 0;        // live handles of the shape: only a shape in use is measured
  bool queued = false;    // waits for the planner thread or is being measured
  bool measuring_done = false;
};

// A handle: its shape and its own aligned scratch arrays.
struct Plan {
  Shape* shape = nullptr;
  // Room for either layout (2 (n/2 + 1) floats each); guarded by `lock`, since a handle may be used from more than
  // one thread.
  std::mutex lock;
  float* scratch_in = nullptr;
  float* scratch_out = nullptr;
};

size_t floats_for(int n) { return 2 * static_cast<size_t>(n / 2 + 1); }

// Makes a plan for `shape` on separate aligned arrays of its own, which measuring overwrites. Null when FFTW
// refuses it or memory runs out. The caller holds the planner lock.
fftwf_plan make_fftw_plan(const Shape& shape, unsigned flags) {
  float* in = fftwf_alloc_real(floats_for(shape.n));
  float* out = fftwf_alloc_real(floats_for(shape.n));
  fftwf_plan plan = nullptr;
  if (in != nullptr && out != nullptr) {
    if (shape.type == CUFFT_R2C)
      plan = fftwf_plan_dft_r2c_1d(shape.n, in, reinterpret_cast<fftwf_complex*>(out), flags);
    else
      plan = fftwf_plan_dft_c2r_1d(shape.n, reinterpret_cast<fftwf_complex*>(in), out, flags);
  }
  fftwf_free(in);
  fftwf_free(out);
  return plan;
}

// Process-wide state: handles, shapes and the planner thread. The thread runs while shapes in use wait for their
// measured plans and ends when there are none; the library's unloading waits for the plan it is measuring.
class Library {
 public:
  Library() {
    // Other code in the process may plan with the same FFTW while the planner thread measures: FFTW's own lock
    // then keeps every planner call apart, not only this library's.
    fftwf_make_planner_thread_safe();
  }
  ~Library() {
    {
      std::lock_guard<std::mutex> g(lock_);
      stopping_ = true;
    }
    stop_.notify_all();
    if (planner_.joinable()) planner_.join();
    std::lock_guard<std::mutex> g(planner_lock_);
    for (auto& [key, shape] : shapes_) {
      if (fftwf_plan p = shape->measured.load()) fftwf_destroy_plan(p);
      fftwf_destroy_plan(shape->estimate);
      delete shape;
    }
    for (auto& [handle, plan] : live_) {
      free_scratch(plan);
      delete plan;
    }
  }

  // Gives `p` a handle of the shape (n, type), which is made at its first request; 0 when FFTW cannot plan it.
  cufftHandle open(Plan* p, int n, cufftType type) {
    Shape* s = shape(n, type);
    if (s == nullptr) return 0;
    std::lock_guard<std::mutex> g(lock_);
    p->shape = s;
    cufftHandle h = next_++;
    while (h == 0 || live_.count(h)) h = next_++;  // 0 is never a handle, so a cleared handle names no plan
    live_.emplace(h, p);
    ++s->handles;
    if (!s->queued && !s->measuring_done) {
      s->queued = true;
      queue_.push_back(s);
      if (!planning_) {
        // The previous thread, if any, has left its loop and holds nothing.
        if (planner_.joinable()) planner_.join();
        planning_ = true;
        planner_ = std::thread([this] { measure_queued_shapes(); });
      }
    }
    return h;
  }
  // The plan of a handle; null when it names none. A thread's executions find their last two handles without the
  // lock while no handle has been destroyed since.
  Plan* find(cufftHandle h) {
    FoundPlans& f = this_found_plans();
    const uint64_t closes = closes_.load(std::memory_order_acquire);
    if (f.closes != closes) f = FoundPlans{closes, {}, {}, 0};
    for (int k = 0; k < 2; ++k)
      if (f.plan[k] != nullptr && f.handle[k] == h) return f.plan[k];
    Plan* p = nullptr;
    {
      std::lock_guard<std::mutex> g(lock_);
      auto it = live_.find(h);
      if (it == live_.end()) return nullptr;
      p = it->second;
    }
    f.handle[f.next] = h;
    f.plan[f.next] = p;
    f.next ^= 1;
    return p;
  }
  // Takes the handle away; null when it names no plan.
  Plan* close(cufftHandle h) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = live_.find(h);
    if (it == live_.end()) return nullptr;
    Plan* p = it->second;
    live_.erase(it);
    closes_.fetch_add(1, std::memory_order_release);
    --p->shape->handles;
    return p;
  }
  size_t live() {
    std::lock_guard<std::mutex> g(lock_);
    return live_.size();
  }
  size_t pending() {
    std::lock_guard<std::mutex> g(lock_);
    return queue_.size();
  }

  static void free_scratch(Plan* p) {
    fftwf_free(p->scratch_in);
    fftwf_free(p->scratch_out);
    p->scratch_in = p->scratch_out = nullptr;
  }

 private:
  // The shape of (n, type), with its estimate. The estimate is made outside the library's lock, which executions
  // take to find their handles.
  Shape* shape(int n, cufftType type) {
    const std::pair<int, int> key(n, type);
    {
      std::lock_guard<std::mutex> g(lock_);
      auto it = shapes_.find(key);
      if (it != shapes_.end()) return it->second;
    }
    Shape* made = new (std::nothrow) Shape(n, type);
    if (made == nullptr) return nullptr;
    {
      // FFTW's planner keeps global state: every plan creation and destruction here happens under this lock.
      std::lock_guard<std::mutex> p(planner_lock_);
      made->estimate = make_fftw_plan(*made, FFTW_ESTIMATE);
    }
    if (made->estimate == nullptr) {
      delete made;
      return nullptr;
    }
    Shape* existing = nullptr;
    {
      std::lock_guard<std::mutex> g(lock_);
      last_new_shape_ = std::chrono::steady_clock::now();
      auto [it, inserted] = shapes_.emplace(key, made);
      if (inserted) return made;
      existing = it->second;
    }
    // Another thread made the same shape meanwhile; its plans serve.
    std::lock_guard<std::mutex> p(planner_lock_);
    fftwf_destroy_plan(made->estimate);
    delete made;
    return existing;
  }

  // The planner thread. A shape whose last handle has gone before its turn is left until a handle needs it again.
  void measure_queued_shapes() {
    for (;;) {
      Shape* s = nullptr;
      {
        std::unique_lock<std::mutex> g(lock_);
        while (!stopping_ && std::chrono::steady_clock::now() < last_new_shape_ + kQuietSpell)
          stop_.wait_until(g, last_new_shape_ + kQuietSpell);
        if (stopping_ || queue_.empty()) {
          planning_ = false;
          return;
        }
        s = queue_.front();
        if (s->handles == 0) {
          queue_.pop_front();
          s->queued = false;
          continue;
        }
      }
      fftwf_plan plan = nullptr;
      {
        std::lock_guard<std::mutex> p(planner_lock_);
        plan = make_fftw_plan(*s, FFTW_MEASURE);
      }
      // A shape FFTW cannot measure keeps its estimate.
      s->measured.store(plan, std::memory_order_release);
      std::lock_guard<std::mutex> g(lock_);
      queue_.pop_front();
      s->queued = false;
      s->measuring_done = true;
    }
  }

  // The handles this thread's last executions found, and the destructions they were found after.
  struct FoundPlans {
    uint64_t closes = 0;
    cufftHandle handle[2] = {};
    Plan* plan[2] = {};
    unsigned next = 0;  // the entry the next handle found replaces
  };
  static FoundPlans& this_found_plans() {
    static constinit thread_local FoundPlans found;
    FoundPlans* f = &found;
    asm("" : "+r"(f));  // looked up once per call: a shared library's thread-local objects cost a call each time
    return *f;
  }

  std::atomic<uint64_t> closes_{1};  // handles destroyed, counted under lock_
  std::mutex lock_;  // handles, shapes, the queue and the thread
  std::mutex planner_lock_;
  std::map<cufftHandle, Plan*> live_;
  cufftHandle next_ = 1;
  std::map<std::pair<int, int>, Shape*> shapes_;
  std::deque<Shape*> queue_;  // shapes being measured or waiting for it
  bool planning_ = false;     // the planner thread is in its loop
  bool stopping_ = false;
  std::condition_variable stop_;  // wakes the planner thread from its quiet spell when the library goes
  std::chrono::steady_clock::time_point last_new_shape_{};
  std::thread planner_;
};

Library& library() {
  static Library l;
  return l;
}

bool aligned(const void* p) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0; }

// Runs the transform from `in` (in_bytes) to `out` (out_bytes); false when the two overlap without coinciding.
// `execute` runs an FFTW plan on a pair of aligned, separate arrays.
template <class Execute>
bool transform(Plan* p, const void* in, size_t in_bytes, void* out, size_t out_bytes, Execute execute) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(in);
  const uintptr_t b = reinterpret_cast<uintptr_t>(out);
  const bool in_place = a == b;
  if (!in_place && a < b + out_bytes && b < a + in_bytes) return false;
  Shape& shape = *p->shape;
  fftwf_plan plan = shape.measured.load(std::memory_order_acquire);
  if (plan == nullptr) plan = shape.estimate;
  if (!in_place && aligned(in) && aligned(out)) {
    execute(plan, const_cast<void*>(in), out);
    return true;
  }
  std::lock_guard<std::mutex> g(p->lock);
  void* src = const_cast<void*>(in);
  if (in_place || !aligned(in)) {
    memcpy(p->scratch_in, in, in_bytes);
    src = p->scratch_in;
  }
  void* dst = aligned(out) ? out : p->scratch_out;
  execute(plan, src, dst);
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
  p->scratch_in = fftwf_alloc_real(floats_for(nx));
  p->scratch_out = fftwf_alloc_real(floats_for(nx));
  const cufftHandle h = p->scratch_in && p->scratch_out ? library().open(p, nx, type) : 0;
  if (h == 0) {
    Library::free_scratch(p);
    delete p;
    return CUFFT_ALLOC_FAILED;
  }
  *plan = h;
  return CUFFT_SUCCESS;
}

API cufftResult cufftDestroy(cufftHandle plan) {
  Plan* p = library().close(plan);
  if (!p) return CUFFT_INVALID_PLAN;
  Library::free_scratch(p);
  delete p;
  return CUFFT_SUCCESS;
}

API cufftResult cufftExecR2C(cufftHandle plan, cufftReal* idata, cufftComplex* odata) {
  Plan* p = library().find(plan);
  if (!p || p->shape->type != CUFFT_R2C) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const int n = p->shape->n;
  const bool done = transform(p, idata, sizeof(float) * n, odata, sizeof(cufftComplex) * (n / 2 + 1),
                              [](fftwf_plan fftw, void* in, void* out) {
                                fftwf_execute_dft_r2c(fftw, static_cast<float*>(in), static_cast<fftwf_complex*>(out));
                              });
  return done ? CUFFT_SUCCESS : CUFFT_EXEC_FAILED;
}

API cufftResult cufftExecC2R(cufftHandle plan, cufftComplex* idata, cufftReal* odata) {
  Plan* p = library().find(plan);
  if (!p || p->shape->type != CUFFT_C2R) return CUFFT_INVALID_PLAN;
  if (!idata || !odata) return CUFFT_INVALID_VALUE;
  const int n = p->shape->n;
  const bool done = transform(p, idata, sizeof(cufftComplex) * (n / 2 + 1), odata, sizeof(float) * n,
                              [](fftwf_plan fftw, void* in, void* out) {
                                fftwf_execute_dft_c2r(fftw, static_cast<fftwf_complex*>(in), static_cast<float*>(out));
                              });
  return done ? CUFFT_SUCCESS : CUFFT_EXEC_FAILED;
}

API size_t tessary_cufft_live_plans(void) { return library().live(); }

API size_t tessary_cufft_planning_pending(void) { return library().pending(); }
