// The suite's kernels looked up by the names the engine's module registers. If g++ gave a
// kernel any other symbol, this file would not link.
#include <utility>

extern "C" {
// C linkage keeps these identifiers unmangled, so each one is itself the linker symbol. In the
// first, 18 is the length of complex_add_vector, P6float2 is float2*, both S0_ repeat that pointer
// type and i is int. The empty parameter lists don't match the kernels' real ones, so the
// declarations serve for taking addresses, not for calls.
void _Z18complex_add_vectorP6float2S0_S0_i();
void _Z27complex_add_vector_in_placeP6float2S0_i();
void _Z18complex_mul_vectorPK6float2S1_PS_i();
void _Z27complex_mul_vector_in_placeP6float2PKS_i();
void _Z18global_device_copyPfS_i();
void _Z24global_device_add_vectorPfS_S_i();
void _Z35global_device_add_vector_mul_scalarPKfS0_Pffi();
void _Z32global_device_add_vector_inplacePfS_i();
void _Z33global_device_mul_scalar_in_placePffi();
}

// A const at namespace scope has internal linkage by default; extern lets launch_test.cpp see the
// table. That test compares entries by index, so the order here must match its kernels array.
extern const std::pair<const char*, const void*> registered_symbols[9] = {
    {"_Z18complex_add_vectorP6float2S0_S0_i", reinterpret_cast<const void*>(&_Z18complex_add_vectorP6float2S0_S0_i)},
    {"_Z27complex_add_vector_in_placeP6float2S0_i",
     reinterpret_cast<const void*>(&_Z27complex_add_vector_in_placeP6float2S0_i)},
    {"_Z18complex_mul_vectorPK6float2S1_PS_i", reinterpret_cast<const void*>(&_Z18complex_mul_vectorPK6float2S1_PS_i)},
    {"_Z27complex_mul_vector_in_placeP6float2PKS_i",
     reinterpret_cast<const void*>(&_Z27complex_mul_vector_in_placeP6float2PKS_i)},
    {"_Z18global_device_copyPfS_i", reinterpret_cast<const void*>(&_Z18global_device_copyPfS_i)},
    {"_Z24global_device_add_vectorPfS_S_i", reinterpret_cast<const void*>(&_Z24global_device_add_vectorPfS_S_i)},
    {"_Z35global_device_add_vector_mul_scalarPKfS0_Pffi",
     reinterpret_cast<const void*>(&_Z35global_device_add_vector_mul_scalarPKfS0_Pffi)},
    {"_Z32global_device_add_vector_inplacePfS_i",
     reinterpret_cast<const void*>(&_Z32global_device_add_vector_inplacePfS_i)},
    {"_Z33global_device_mul_scalar_in_placePffi",
     reinterpret_cast<const void*>(&_Z33global_device_mul_scalar_in_placePffi)},
};
