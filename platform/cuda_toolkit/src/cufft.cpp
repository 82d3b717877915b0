// The CUDA build's FFT library (cufft32_30_14.dll), over the toolkit's cuFFT: the calls the engine makes, passed
// through. Transforms run on the default stream, so they keep the order of the engine's other device work.
#include <cufft.h>

#include "library_handle.h"

namespace {

const library_handle& fft() {
  static const library_handle library(TESSARY_TOOLKIT_FFT);
  return library;
}

}  // namespace

#define PASS_THROUGH(name, params, args) TESSARY_FORWARD(fft, cufftResult, name, #name, params, args, CUFFT_INTERNAL_ERROR)

PASS_THROUGH(cufftPlan1d, (cufftHandle* plan, int nx, cufftType type, int batch), (plan, nx, type, batch))
PASS_THROUGH(cufftDestroy, (cufftHandle plan), (plan))
PASS_THROUGH(cufftExecR2C, (cufftHandle plan, cufftReal* idata, cufftComplex* odata), (plan, idata, odata))
PASS_THROUGH(cufftExecC2R, (cufftHandle plan, cufftComplex* idata, cufftReal* odata), (plan, idata, odata))
