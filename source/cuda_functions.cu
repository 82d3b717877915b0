// Device functions of the convolution engine and the host launchers of the four it uses.
//
// Every kernel runs one element per thread in one-dimensional blocks of 32 threads; a thread whose index is at or
// beyond `size` reads and writes nothing, so a buffer of exactly `size` elements is safe whatever the grid.
// Seven kernels stage their operands in per-block shared arrays of one element per thread: each thread reads
// only its own element back, so no barrier is needed between staging and computing. A complex operand is loaded
// from global memory into a local pair, staged from there and read back once into a local pair, so that its two
// parts move in one load and one store each way. The real part of a product is written as a sum with a negated
// factor, which rounds exactly as the difference does, so that both parts have the same shape and a vectorising
// compiler handles four products at a time.
#include <cuda_runtime.h>

#include "cuda_functions.h"

#define THREADS_PER_BLOCK 32

// Block index and block size enter the product as 16-bit values, as the 1.0 devices multiply them fastest.
__device__ __forceinline__ int element_index()
{
    return (int)((unsigned int)(unsigned short)blockIdx.x * (unsigned int)(unsigned short)blockDim.x + threadIdx.x);
}

__global__ void complex_add_vector(float2* src1, float2* src2, float2* dst, int size)
{
    __shared__ float2 a[THREADS_PER_BLOCK];
    __shared__ float2 b[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        const float2 p = src1[i];
        const float2 q = src2[i];
        a[t] = p;
        b[t] = q;
        const float2 x = a[t];
        const float2 y = b[t];
        dst[i] = make_float2(x.x + y.x, x.y + y.y);
    }
}

__global__ void complex_add_vector_in_place(float2* src1dst, float2* src2, int size)
{
    __shared__ float2 a[THREADS_PER_BLOCK];
    __shared__ float2 b[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        const float2 p = src1dst[i];
        const float2 q = src2[i];
        a[t] = p;
        b[t] = q;
        const float2 x = a[t];
        const float2 y = b[t];
        src1dst[i] = make_float2(x.x + y.x, x.y + y.y);
    }
}

__global__ void complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int size)
{
    __shared__ float2 a[THREADS_PER_BLOCK];
    __shared__ float2 c[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        const float2 p = src1[i];
        const float2 q = src2[i];
        a[t] = p;
        c[t] = q;
        const float2 x = a[t];
        const float2 y = c[t];
        dst[i] = make_float2(x.x * y.x + (-y.y) * x.y, x.x * y.y + y.x * x.y);
    }
}

__global__ void complex_mul_vector_in_place(float2* src1dst, const float2* src2, int size)
{
    __shared__ float2 a[THREADS_PER_BLOCK];
    __shared__ float2 c[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        const float2 p = src1dst[i];
        const float2 q = src2[i];
        a[t] = p;
        c[t] = q;
        const float2 x = a[t];
        const float2 y = c[t];
        src1dst[i] = make_float2(x.x * y.x + (-y.y) * x.y, x.x * y.y + y.x * x.y);
    }
}

__global__ void global_device_copy(float* src, float* dst, int size)
{
    const int i = element_index();
    if (i < size)
        dst[i] = src[i];
}

__global__ void global_device_add_vector(float* src_data_1, float* src_data_2, float* dst_data, int size)
{
    __shared__ float a[THREADS_PER_BLOCK];
    __shared__ float b[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        a[t] = src_data_1[i];
        b[t] = src_data_2[i];
        dst_data[i] = a[t] + b[t];
    }
}

__global__ void global_device_add_vector_mul_scalar(const float* src_data_1, const float* src_data_2,
                                                    float* dst_data, float scale, int size)
{
    __shared__ float a[THREADS_PER_BLOCK];
    __shared__ float b[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        a[t] = src_data_1[i];
        b[t] = src_data_2[i];
        dst_data[i] = scale * (a[t] + b[t]);
    }
}

__global__ void global_device_add_vector_inplace(float* src_dst_data_1, float* src_data_2, int size)
{
    const int i = element_index();
    if (i < size)
        src_dst_data_1[i] = src_dst_data_1[i] + src_data_2[i];
}

__global__ void global_device_mul_scalar_in_place(float* data, float scale, int size)
{
    __shared__ float a[THREADS_PER_BLOCK];
    const int i = element_index();
    if (i < size) {
        const unsigned int t = threadIdx.x;
        a[t] = data[i];
        data[i] = scale * a[t];
    }
}

// ---- Host side ----

// ceil(n / 32) blocks; n = 0 gives a grid of no blocks, which launches nothing.
static dim3 grid_for(int n)
{
    const int count = n > 0 ? n / THREADS_PER_BLOCK + (n % THREADS_PER_BLOCK != 0 ? 1 : 0) : 0;
    return dim3((unsigned int)count, 1, 1);
}

// The runtime's launch sequence: each argument at its naturally aligned offset, then the launch by host stub.
template <class T>
static void setup_argument(T value, size_t* offset)
{
    *offset = (*offset + alignof(T) - 1) / alignof(T) * alignof(T);
    cudaSetupArgument(&value, sizeof(T), *offset);
    *offset += sizeof(T);
}

void launch_global_device_copy(const float* src, float* dst, int n)
{
    const dim3 grid = grid_for(n);
    const dim3 block(THREADS_PER_BLOCK, 1, 1);
    if (cudaConfigureCall(grid, block, 0, 0) != cudaSuccess)
        return;
    size_t offset = 0;
    setup_argument(const_cast<float*>(src), &offset);
    setup_argument(dst, &offset);
    setup_argument(n, &offset);
    cudaLaunch(global_device_copy);
}

void launch_global_device_add_vector_mul_scalar(const float* src1, const float* src2, float* dst, float scale,
                                                int n)
{
    const dim3 grid = grid_for(n);
    const dim3 block(THREADS_PER_BLOCK, 1, 1);
    if (cudaConfigureCall(grid, block, 0, 0) != cudaSuccess)
        return;
    size_t offset = 0;
    setup_argument(src1, &offset);
    setup_argument(src2, &offset);
    setup_argument(dst, &offset);
    setup_argument(scale, &offset);
    setup_argument(n, &offset);
    cudaLaunch(global_device_add_vector_mul_scalar);
}

void launch_complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int n, cudaStream_t stream)
{
    const dim3 grid = grid_for(n);
    const dim3 block(THREADS_PER_BLOCK, 1, 1);
    if (cudaConfigureCall(grid, block, 0, stream) != cudaSuccess)
        return;
    size_t offset = 0;
    setup_argument(src1, &offset);
    setup_argument(src2, &offset);
    setup_argument(dst, &offset);
    setup_argument(n, &offset);
    cudaLaunch(complex_mul_vector);
}

void launch_complex_add_vector_in_place(float2* src1dst, const float2* src2, int n, cudaStream_t stream)
{
    const dim3 grid = grid_for(n);
    const dim3 block(THREADS_PER_BLOCK, 1, 1);
    if (cudaConfigureCall(grid, block, 0, stream) != cudaSuccess)
        return;
    size_t offset = 0;
    setup_argument(src1dst, &offset);
    setup_argument(const_cast<float2*>(src2), &offset);
    setup_argument(n, &offset);
    cudaLaunch(complex_add_vector_in_place);
}

int cuda_functions_version()
{
    return 2;
}

#if !defined(__CUDACC__)
// The toolkit registers a module's kernels from the code it generates; on the CPU device this file does it
// itself, under the names the toolkit gives them.
static const char cuda_functions_image[] = "cuda_functions: nine element-wise kernels, CPU device image";

static const __tessary_cpu_entry cuda_functions_entries[] = {
    TESSARY_CPU_KERNEL(complex_add_vector, "_Z18complex_add_vectorP6float2S0_S0_i"),
    TESSARY_CPU_KERNEL(complex_add_vector_in_place, "_Z27complex_add_vector_in_placeP6float2S0_i"),
    TESSARY_CPU_KERNEL(complex_mul_vector, "_Z18complex_mul_vectorPK6float2S1_PS_i"),
    TESSARY_CPU_KERNEL(complex_mul_vector_in_place, "_Z27complex_mul_vector_in_placeP6float2PKS_i"),
    TESSARY_CPU_KERNEL(global_device_copy, "_Z18global_device_copyPfS_i"),
    TESSARY_CPU_KERNEL(global_device_add_vector, "_Z24global_device_add_vectorPfS_S_i"),
    TESSARY_CPU_KERNEL(global_device_add_vector_mul_scalar, "_Z35global_device_add_vector_mul_scalarPKfS0_Pffi"),
    TESSARY_CPU_KERNEL(global_device_add_vector_inplace, "_Z32global_device_add_vector_inplacePfS_i"),
    TESSARY_CPU_KERNEL(global_device_mul_scalar_in_place, "_Z33global_device_mul_scalar_in_placePffi"),
};

static const __tessary_cpu_module cuda_functions_module(cuda_functions_image, cuda_functions_entries);
#endif
