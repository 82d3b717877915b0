// Kernels of the suite, written in CUDA C and compiled for the CPU device.
#include "test_kernels.h"

__global__ void complex_add_vector(float2* src1, float2* src2, float2* dst, int size) {
  __shared__ float2 a[32];
  __shared__ float2 b[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src1[i];
    b[threadIdx.x] = src2[i];
    __syncthreads();
    dst[i] = make_float2(a[threadIdx.x].x + b[threadIdx.x].x, a[threadIdx.x].y + b[threadIdx.x].y);
  }
}

__global__ void complex_add_vector_in_place(float2* src1dst, float2* src2, int size) {
  __shared__ float2 a[32];
  __shared__ float2 b[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src1dst[i];
    b[threadIdx.x] = src2[i];
    __syncthreads();
    src1dst[i] = make_float2(a[threadIdx.x].x + b[threadIdx.x].x, a[threadIdx.x].y + b[threadIdx.x].y);
  }
}

__global__ void complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int size) {
  __shared__ float2 a[32];
  __shared__ float2 c[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src1[i];
    c[threadIdx.x] = src2[i];
    __syncthreads();
    const float2 x = a[threadIdx.x];
    const float2 y = c[threadIdx.x];
    dst[i] = make_float2(x.x * y.x - y.y * x.y, x.x * y.y + y.x * x.y);
  }
}

__global__ void complex_mul_vector_in_place(float2* src1dst, const float2* src2, int size) {
  __shared__ float2 a[32];
  __shared__ float2 c[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src1dst[i];
    c[threadIdx.x] = src2[i];
    __syncthreads();
    const float2 x = a[threadIdx.x];
    const float2 y = c[threadIdx.x];
    src1dst[i] = make_float2(x.x * y.x - y.y * x.y, x.x * y.y + y.x * x.y);
  }
}

__global__ void global_device_copy(float* src, float* dst, int size) {
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) dst[i] = src[i];
}

__global__ void global_device_add_vector(float* src_data_1, float* src_data_2, float* dst_data, int size) {
  __shared__ float a[32];
  __shared__ float b[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src_data_1[i];
    b[threadIdx.x] = src_data_2[i];
    __syncthreads();
    dst_data[i] = a[threadIdx.x] + b[threadIdx.x];
  }
}

__global__ void global_device_add_vector_mul_scalar(const float* src_data_1, const float* src_data_2, float* dst_data,
                                                    float scale, int size) {
  __shared__ float a[32];
  __shared__ float b[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = src_data_1[i];
    b[threadIdx.x] = src_data_2[i];
    __syncthreads();
    dst_data[i] = scale * (a[threadIdx.x] + b[threadIdx.x]);
  }
}

__global__ void global_device_add_vector_inplace(float* src_dst_data_1, float* src_data_2, int size) {
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) src_dst_data_1[i] = src_dst_data_1[i] + src_data_2[i];
}

__global__ void global_device_mul_scalar_in_place(float* data, float scale, int size) {
  __shared__ float a[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    a[threadIdx.x] = data[i];
    __syncthreads();
    data[i] = scale * a[threadIdx.x];
  }
}

__global__ void reverse_in_block(const float* in, float* out, int size) {
  __shared__ float s[32];
  const unsigned t = threadIdx.x;
  const int i = blockIdx.x * blockDim.x + t;
  s[t] = i < size ? in[i] : -1.0f;
  __syncthreads();
  if (i < size) out[i] = s[blockDim.x - 1 - t];
}

__global__ void two_barriers(float* data, int size) {
  __shared__ float s[32];
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  s[threadIdx.x] = i < size ? data[i] : 0.0f;
  __syncthreads();
  s[threadIdx.x] += 1.0f;
  __syncthreads();
  if (i < size) data[i] = s[threadIdx.x];
}

__global__ void record_indices(int* out, int size) {
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  if (i < size) {
    out[4 * i + 0] = blockIdx.x;
    out[4 * i + 1] = threadIdx.x;
    out[4 * i + 2] = blockDim.x;
    out[4 * i + 3] = gridDim.x;
  }
}

#ifndef __CUDACC__
static const char test_image[] = "test kernels";

static const __tessary_cpu_entry test_entries[] = {
    TESSARY_CPU_KERNEL(complex_add_vector, "_Z18complex_add_vectorP6float2S0_S0_i"),
    TESSARY_CPU_KERNEL(complex_add_vector_in_place, "_Z27complex_add_vector_in_placeP6float2S0_i"),
    TESSARY_CPU_KERNEL(complex_mul_vector, "_Z18complex_mul_vectorPK6float2S1_PS_i"),
    TESSARY_CPU_KERNEL(complex_mul_vector_in_place, "_Z27complex_mul_vector_in_placeP6float2PKS_i"),
    TESSARY_CPU_KERNEL(global_device_copy, "_Z18global_device_copyPfS_i"),
    TESSARY_CPU_KERNEL(global_device_add_vector, "_Z24global_device_add_vectorPfS_S_i"),
    TESSARY_CPU_KERNEL(global_device_add_vector_mul_scalar, "_Z35global_device_add_vector_mul_scalarPKfS0_Pffi"),
    TESSARY_CPU_KERNEL(global_device_add_vector_inplace, "_Z32global_device_add_vector_inplacePfS_i"),
    TESSARY_CPU_KERNEL(global_device_mul_scalar_in_place, "_Z33global_device_mul_scalar_in_placePffi"),
    TESSARY_CPU_KERNEL(reverse_in_block, "_Z16reverse_in_blockPKfPfi"),
    TESSARY_CPU_KERNEL(two_barriers, "_Z12two_barriersPfi"),
    TESSARY_CPU_KERNEL(record_indices, "_Z14record_indicesPii"),
};

static const __tessary_cpu_module test_module(test_image, test_entries);

// A second image holding the same entries, for registering other host stubs by name.
static __tessary_cpu_fatbin extra_image = {TESSARY_CPU_FATBIN_MAGIC, 1, test_image, test_entries,
                                           sizeof test_entries / sizeof test_entries[0]};
static void** extra_handle = nullptr;

int test_kernels_reregister(const void* host_stub, const char* device_name) {
  if (!extra_handle) extra_handle = __cudaRegisterFatBinary(&extra_image);
  __cudaRegisterFunction(extra_handle, static_cast<const char*>(host_stub), const_cast<char*>(device_name),
                         device_name, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return extra_handle != nullptr;
}

void test_kernels_unregister_extra() {
  if (extra_handle) __cudaUnregisterFatBinary(extra_handle);
  extra_handle = nullptr;
}
#endif
