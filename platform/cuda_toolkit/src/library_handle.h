// A shared library by its handle, with its entries found by name on that handle.
//
// The layers use it for the library each stands on (the toolkit's runtime or cuFFT, the driver's libcuda): a
// dependency of the layer, so already loaded with it and found by its soname. A layer exports some of the
// library's own names, and a lookup on the library's handle never finds the layer's definitions.
#pragma once

#include <dlfcn.h>

class library_handle {
 public:
  // By default the library must be loaded already, as a layer's dependency is.
  explicit library_handle(const char* name, int mode = RTLD_NOW | RTLD_NOLOAD) : handle_(dlopen(name, mode)) {}
  ~library_handle() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  library_handle(const library_handle&) = delete;
  library_handle& operator=(const library_handle&) = delete;

  // The library's entry `name` as a function of type F; null when it has none.
  template <class F>
  F entry(const char* name) const {
    return handle_ == nullptr ? nullptr : reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

#define TESSARY_LAYER_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the exported function `name`, with parameters `params` and arguments `args`, as a call of the entry
// named `real_name` of `library()`, bound at the first call; without that entry the call returns `failure`.
#define TESSARY_FORWARD(library, result, name, real_name, params, args, failure) \
  TESSARY_LAYER_EXPORT result name params {                                      \
    static const auto real = library().entry<result(*) params>(real_name);      \
    return real != nullptr ? real args : failure;                                 \
  }
