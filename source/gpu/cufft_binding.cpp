// The FFT library, bound at its first call. Tessary.so does not link cufft32_30_14.dll, so a plug-in folder
// without it still loads and the start-up checks can report the missing file; the runtime, by contrast, is linked
// at load, because the kernels register with it while the library loads.
//
// These are the four calls the engine makes, under the library's own names, so the engine reads as it would
// against the library itself. The first call of any of them loads <InstallDir>/Resources/cufft32_30_14.dll (the
// file the start-up checks and the engine thread have loaded) and looks up all four; the library then stays
// loaded for the life of the process. Any library under that name that exports the four calls will do. Until
// that succeeds every call fails with CUFFT_SETUP_FAILED and the next call tries again.
#include <atomic>
#include <mutex>
#include <string>

#include "cufft.h"
#include "settings.h"
#include "win32.h"

namespace {

struct fft_calls {
  decltype(&cufftPlan1d) plan_1d;
  decltype(&cufftDestroy) destroy;
  decltype(&cufftExecR2C) exec_r2c;
  decltype(&cufftExecC2R) exec_c2r;
};

std::mutex binding;
fft_calls bound_calls;
std::atomic<const fft_calls*> bound{nullptr};

template <class Call>
bool look_up(HMODULE library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(GetProcAddress(library, name));
  return call != nullptr;
}

const fft_calls* fft_library() {
  if (const fft_calls* calls = bound.load(std::memory_order_acquire)) return calls;
  std::lock_guard<std::mutex> guard(binding);
  if (const fft_calls* calls = bound.load(std::memory_order_relaxed)) return calls;

  std::string path;
  try {
    get_install_dir(path);
  } catch (...) {
    return nullptr;  // a settings failure is a failed call, never an exception through a C interface
  }
  path += "Resources" WIN32_SEPARATOR "cufft32_30_14.dll";
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) return nullptr;
  fft_calls calls{};
  if (!look_up(library, "cufftPlan1d", calls.plan_1d) || !look_up(library, "cufftDestroy", calls.destroy) ||
      !look_up(library, "cufftExecR2C", calls.exec_r2c) || !look_up(library, "cufftExecC2R", calls.exec_c2r)) {
    FreeLibrary(library);
    return nullptr;
  }
  bound_calls = calls;
  bound.store(&bound_calls, std::memory_order_release);
  return &bound_calls;
}

}  // namespace

extern "C" {

cufftResult CUFFTAPI cufftPlan1d(cufftHandle* plan, int nx, cufftType type, int batch) {
  const fft_calls* library = fft_library();
  return library ? library->plan_1d(plan, nx, type, batch) : CUFFT_SETUP_FAILED;
}

cufftResult CUFFTAPI cufftDestroy(cufftHandle plan) {
  const fft_calls* library = fft_library();
  return library ? library->destroy(plan) : CUFFT_SETUP_FAILED;
}

cufftResult CUFFTAPI cufftExecR2C(cufftHandle plan, cufftReal* idata, cufftComplex* odata) {
  const fft_calls* library = fft_library();
  return library ? library->exec_r2c(plan, idata, odata) : CUFFT_SETUP_FAILED;
}

cufftResult CUFFTAPI cufftExecC2R(cufftHandle plan, cufftComplex* idata, cufftReal* odata) {
  const fft_calls* library = fft_library();
  return library ? library->exec_c2r(plan, idata, odata) : CUFFT_SETUP_FAILED;
}

}  // extern "C"
