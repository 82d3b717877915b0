// The library a layer stands on (the toolkit's runtime or cuFFT, the driver's libcuda). It is a dependency of the
// layer, so it is loaded with it and known by its soname. The layer exports some of the library's own names, so
// its entries are looked up on the library's handle, where the layer's own definitions are never found.
#pragma once

#include <dlfcn.h>

class underlying_library {
 public:
  explicit underlying_library(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_NOLOAD)) {}
  ~underlying_library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  underlying_library(const underlying_library&) = delete;
  underlying_library& operator=(const underlying_library&) = delete;

  // The library's entry `name` as a function of type F; null when it has none.
  template <class F>
  F entry(const char* name) const {
    return handle_ == nullptr ? nullptr : reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// Defines the exported function `name`, with parameters `params` and arguments `args`, as a call of the entry
// named `real_name` of `library()`, bound at the first call; without that entry the call returns `failure`.
#define TESSARY_FORWARD(library, result, name, real_name, params, args, failure)                 \
  extern "C" __attribute__((visibility("default"))) result name params {                         \
    static const auto real = library().entry<result(*) params>(real_name);                     \
    return real != nullptr ? real args : failure;                                                 \
  }
