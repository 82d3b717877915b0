// The driver stand-ins, loaded by path as the plug-in loads them.
#include <gtest/gtest.h>

#include <cuda.h>
#include <dlfcn.h>
#include <nvapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Library {
 public:
  explicit Library(const char* file) : handle_(dlopen((std::string(TESSARY_TEST_DRIVER_DIR) + "/" + file).c_str(),
                                                      RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  template <class F>
  F get(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// Restores $TESSARY_DRIVER_VERSION as the test found it.
class DriverVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = getenv("TESSARY_DRIVER_VERSION");
    had_ = v != nullptr;
    if (v) saved_ = v;
  }
  void TearDown() override {
    if (had_) {
      setenv("TESSARY_DRIVER_VERSION", saved_.c_str(), 1);
    } else {
      unsetenv("TESSARY_DRIVER_VERSION");
    }
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(DriverVersion, VersionWordComesFromTheEnvironment) {
  Library nvapi("nvapi.dll");
  ASSERT_TRUE(nvapi.loaded()) << dlerror();
  auto init = nvapi.get<NvAPI_Initialize_t>("NvAPI_Initialize");
  auto version = nvapi.get<NvAPI_GetDisplayDriverVersion_t>("NvAPI_GetDisplayDriverVersion");
  ASSERT_NE(init, nullptr);
  ASSERT_NE(version, nullptr);
  ASSERT_EQ(init(), NVAPI_OK);

  struct Case {
    const char* env;  // null: unset
    NvAPI_Status status;
    uint32_t word;
  };
  const Case cases[] = {
      {nullptr, NVAPI_OK, 19562}, {"", NVAPI_OK, 19562},      {"18584", NVAPI_OK, 18584},
      {"18585", NVAPI_OK, 18585}, {"abc", NVAPI_ERROR, 0},    {"-5", NVAPI_ERROR, 0},
      {"99999999999", NVAPI_ERROR, 0},
  };
  for (const Case& c : cases) {
    if (c.env) {
      setenv("TESSARY_DRIVER_VERSION", c.env, 1);
    } else {
      unsetenv("TESSARY_DRIVER_VERSION");
    }
    unsigned char record[140] = {};
    const uint32_t tag = NV_DISPLAY_DRIVER_VERSION_VER;
    std::memcpy(record, &tag, 4);
    EXPECT_EQ(version(nullptr, reinterpret_cast<NV_DISPLAY_DRIVER_VERSION*>(record)), c.status) << c.env;
    uint32_t word = 0;
    std::memcpy(&word, record + 4, 4);
    EXPECT_EQ(word, c.word) << (c.env ? c.env : "(unset)");
  }
  NV_DISPLAY_DRIVER_VERSION wrong = {};
  wrong.version = 0x00010040;
  EXPECT_EQ(version(nullptr, &wrong), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
  EXPECT_EQ(version(nullptr, nullptr), NVAPI_INVALID_ARGUMENT);
}

TEST(DriverLibrary, MemoryQueryOnTheCpuDevice) {
  Library nvcuda("nvcuda.dll");
  ASSERT_TRUE(nvcuda.loaded()) << dlerror();
  auto init = nvcuda.get<cuInit_t>("cuInit");
  auto device_get = nvcuda.get<cuDeviceGet_t>("cuDeviceGet");
  auto ctx_create = nvcuda.get<cuCtxCreate_t>("cuCtxCreate");
  auto mem_info = nvcuda.get<cuMemGetInfo_t>("cuMemGetInfo");
  auto ctx_detach = nvcuda.get<cuCtxDetach_t>("cuCtxDetach");
  ASSERT_TRUE(init && device_get && ctx_create && mem_info && ctx_detach);

  CUdevice dev = -1;
  EXPECT_EQ(device_get(&dev, 0), CUDA_ERROR_NOT_INITIALIZED);
  ASSERT_EQ(init(0), CUDA_SUCCESS);
  ASSERT_EQ(device_get(&dev, 0), CUDA_SUCCESS);
  EXPECT_EQ(dev, 0);
  EXPECT_EQ(device_get(&dev, 1), CUDA_ERROR_INVALID_DEVICE);
  CUcontext ctx = nullptr;
  ASSERT_EQ(ctx_create(&ctx, 0, dev), CUDA_SUCCESS);
  size_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(mem_info(&free_bytes, &total_bytes), CUDA_SUCCESS);
  EXPECT_GT(total_bytes, size_t{1} << 26);
  EXPECT_LE(free_bytes, total_bytes);
  EXPECT_EQ(ctx_detach(ctx), CUDA_SUCCESS);
  EXPECT_EQ(ctx_detach(ctx), CUDA_ERROR_INVALID_CONTEXT);
}

}  // namespace
