// Construction and the start-up checks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "dsp.h"
#include "fir_cascaded_biquad.h"
#include "nvapi.h"
#include "plugin_messages.h"
#include "sd_editor.h"
#include "settings.h"
#include "vst_plugin.h"

namespace {

constexpr const char* kDonationText =
    "This software is charityware. Quorbel makes it available at no cost in the hope that it will "
    "benefit the charitable causes we are supporting. \n\nIf you are finding it useful please "
    "consider making a donation - even if you have made one already because we can always do more "
    "to help. \n\nPress OK to visit the Quorbel donations website.";
constexpr const char* kDonationPage = "https://quorbel.example/donate";
constexpr uint32_t kMinimumDriverVersion = 18585;  // 185.85

constexpr const char* kReinstallAdvice =
    ", please reinstall the application and check there are no incompatible versions of this file "
    "accessible via your path or in the Windows System32 folder (you may need to restart for the "
    "changes to take effect)";

// The module handle is not kept, so the library stays loaded for the rest of the process.
void load_or_fail(const std::string& path, const std::string& message) {
  if (!LoadLibraryA(path.c_str())) throw std::runtime_error(message);
}

}  // namespace

// Only running out of memory outside the guarded start-up returns null. Other start-up errors
// still give the host an object, one that is locked and puts out silence.
AudioEffect* createEffectInstance(audioMasterCallback audio_master) {
  try {
    return new VST_Plugin(audio_master);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Construction has two stages. The host-facing setup and the programs come first;
// construct_guarded then does what may fail on this machine. A failure there, including
// std::bad_alloc, is caught and shown, leaving initialised false, which makes processReplacing
// write zeros.
VST_Plugin::VST_Plugin(audioMasterCallback audio_master)
    : AudioEffectX(audio_master, kNumPrograms, kNumParams) {
  dsp_select_level();
  dsp_reserved_setting(1);
  dsp_set_daz_mode(1);
  uint32_t saved_underflow_mask = 0;
  dsp_set_ftz_mode(1, &saved_underflow_mask);

  // The top-level owner of whatever window is in front at this moment becomes the parent of the
  // start-up message boxes.
  message_window = GetAncestor(GetForegroundWindow(), GA_ROOTOWNER);
  num_vst_channels = 2;
  max_block_size = kMaxBlockSize;
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canProcessReplacing(true);
  sample_rate_int = static_cast<int32_t>(getSampleRate());
  // Tells the host to save and restore state through getChunk and setChunk instead of single
  // parameter values.
  programsAreChunks(true);

  // Out of memory here escapes to createEffectInstance, which returns null.
  programs = new VST_Program[kNumPrograms]();
  for (int i = 0; i < kNumPrograms; ++i) programs[i].set_defaults();
  curProgram = 0;
  current_program = &programs[0];

  try {
    construct_guarded();
    initialised = true;
  } catch (const std::exception& e) {
    initialised = false;
    locked = true;
    show_error_box(message_window, std::string(e.what()) + ": Seen during constructor");
  }
  // The editor exists whether or not start-up completed.
  setEditor(createEditor(this, this));
}

// The order matters: the lock and fir_eq exist before processing is initialised, and install_dir
// is filled before check_cuda_resources builds paths from it. The first exception skips the
// remaining steps.
void VST_Plugin::construct_guarded() {
  // The probes run in rising order and the last success wins: a processor with SSE2 but without
  // SSE3 ends at 2.
  if (has_sse()) sse_level = 1;
  if (has_sse2()) sse_level = 2;
  if (has_sse3()) sse_level = 3;
  if (sse_level < 1) throw std::runtime_error("SSE instruction set required (Pentium III/Athlon XP or above).");

  InitializeCriticalSection(&ir_lock);
  // Recorded at once, because later steps can throw and leave the object partly built.
  ir_lock_initialised = true;
  fir_eq = new fir_cascaded_biquad(kNumBands, 44100, 2);

  install_dir.clear();
  get_install_dir(install_dir);
  count_runs();
  locked = false;
  check_cuda_resources();

  const int32_t host_block = getBlockSize();
  // Takes the larger value, so a host block below kMaxBlockSize is raised to it.
  max_block_size = host_block > kMaxBlockSize ? host_block : kMaxBlockSize;
  initialise_processing();
}

// The box appears when the returned count is a multiple of 30: 30 and 60 show it, 31 does not.
// Start-up waits until the user answers.
void VST_Plugin::count_runs() {
  if (increment_runs_setting() % 30 != 0) return;
  const int answer = MessageBoxA(message_window, kDonationText, kMessageTitle,
                                 MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
  if (answer == IDOK) ShellExecuteA(message_window, "open", kDonationPage, nullptr, nullptr, SW_SHOWNORMAL);
}

// All four files are looked for before any is loaded, so a missing file is reported differently
// from one that is present but fails to load. The driver version is checked before the CUDA
// libraries are loaded, so an old driver is named as the cause.
void VST_Plugin::check_cuda_resources() {
  char windows[MAX_PATH + 1] = {};
  // The buffer is one byte longer than the size passed and starts zeroed, so the string stays
  // terminated.
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string w = windows;
  const std::string nvapi = w + WIN32_SEPARATOR "system32" WIN32_SEPARATOR "nvapi.dll";
  const std::string nvcuda = w + WIN32_SEPARATOR "system32" WIN32_SEPARATOR "nvcuda.dll";
  // Nothing is inserted between the two parts, so install_dir must end with a separator.
  const std::string cudart = install_dir + "Resources" WIN32_SEPARATOR "cudart32_30_14.dll";
  const std::string cufft = install_dir + "Resources" WIN32_SEPARATOR "cufft32_30_14.dll";

  if (!file_exists(nvapi))
    throw std::runtime_error("Cannot find Cuda resources (nvapi.dll), check Nvidia driver installation");
  if (!file_exists(nvcuda))
    throw std::runtime_error("Cannot find Cuda resources (nvcuda.dll), check Tessary and CUDA installation");
  if (!file_exists(cudart))
    throw std::runtime_error("Cannot find Cuda resources (cudart32_30_14.dll), check Tessary and CUDA installation");
  if (!file_exists(cufft))
    throw std::runtime_error("Cannot find Cuda resources (cufft32_30_14.dll), check Tessary and CUDA installation");

  HMODULE nvapi_module = LoadLibraryA(nvapi.c_str());
  if (!nvapi_module)
    throw std::runtime_error("Cannot load standard NVIDIA resources (nvapi.dll), check Nvidia driver installation");
  auto initialize = reinterpret_cast<NvAPI_Initialize_t>(GetProcAddress(nvapi_module, "NvAPI_Initialize"));
  auto driver_version = reinterpret_cast<NvAPI_GetDisplayDriverVersion_t>(
      GetProcAddress(nvapi_module, "NvAPI_GetDisplayDriverVersion"));
  // A missing initialise function is tolerated and its result ignored; the version query below
  // decides whether start-up goes on.
  if (initialize) initialize();
  NV_DISPLAY_DRIVER_VERSION version{};
  // NvAPI reads this field to learn the structure's size and layout, so it must be set before the
  // call.
  version.version = NV_DISPLAY_DRIVER_VERSION_VER;
  if (!driver_version || driver_version(nullptr, &version) != 0)
    throw std::runtime_error("Unable to determine Nvidia driver version");
  // Versions are held in hundredths: a drvVersion of 18250 is below 18585 and is reported as found
  // 182.50.
  if (version.drvVersion < kMinimumDriverVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Quorbel Tessary requires at least NVIDIA driver version %.2f (found %.2f). Refer to "
                  "user manual for further instructions",
                  kMinimumDriverVersion / 100.0, version.drvVersion / 100.0);
    throw std::runtime_error(text);
  }

  load_or_fail(nvcuda, "Cannot load Cuda resources (nvcuda.dll), check Nvidia driver installation");
  load_or_fail(cudart, std::string("Cannot load Cuda resources (cudart32_30_14.dll)") + kReinstallAdvice);
  load_or_fail(cufft, std::string("Cannot load Cuda resources (cufft32_30_14.dll)") + kReinstallAdvice);
}

namespace {

// One instruction of each generation on two SSE registers.
void run_orps() { asm volatile("orps %%xmm1, %%xmm0" ::: "xmm0"); }
// The sum is never used; what counts is whether the instruction can execute. xmm0 is declared
// overwritten so that the compiler keeps no live value there.
void run_paddq() { asm volatile("paddq %%xmm1, %%xmm0" ::: "xmm0"); }
void run_haddpd() { asm volatile("haddpd %%xmm1, %%xmm0" ::: "xmm0"); }

}  // namespace

// Support is found by executing an instruction of that generation, and FALSE from the probe counts
// as not supported.
bool VST_Plugin::has_sse() { return win32_probe_instruction(run_orps) != FALSE; }
bool VST_Plugin::has_sse2() { return win32_probe_instruction(run_paddq) != FALSE; }
bool VST_Plugin::has_sse3() { return win32_probe_instruction(run_haddpd) != FALSE; }

// True only for an existing path that is not a directory. A link whose target is gone counts as
// missing, because access and stat follow links.
bool VST_Plugin::file_exists(const std::string& path) {
  struct stat info;
  return access(path.c_str(), F_OK) == 0 && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
