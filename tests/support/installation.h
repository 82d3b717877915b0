// An installation of the plug-in in a temporary root folder of its own: the settings,
// the driver stand-ins and the runtime stand-ins, so a test or benchmark starts from a
// clean machine. TESSARY_BUILD_DIR names the build whose stand-ins it links.
#pragma once

#include <filesystem>
#include <string>

#include "temp_root.h"

// The files of an installation, taken from the build by symbolic link, so the runtime
// the plug-in loads by path is the very file its RUNPATH bound at load time.
struct installation {
  temp_root root;
  std::string vst_dir = root.file("vst/");

  explicit installation(const std::string& latency = "8192", const std::string& block = "512",
                        const std::string& runs = "0") {
    link("windows/system32/nvapi.dll", TESSARY_BUILD_DIR "/windows/system32/nvapi.dll");
    link("windows/system32/nvcuda.dll", TESSARY_BUILD_DIR "/windows/system32/nvcuda.dll");
    link("vst/Resources/cudart32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cudart32_30_14.dll");
    link("vst/Resources/cufft32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cufft32_30_14.dll");
    root.write_settings("HKLM", {{"InstallDir", vst_dir}, {"Latency", latency}, {"CudaBlockSize", block},
                                 {"Runs", runs}});
  }
  void link(const std::string& relative, const std::string& target) const {
    std::filesystem::create_directories(std::filesystem::path(root.file(relative)).parent_path());
    std::filesystem::create_symlink(target, root.file(relative));
  }
  void remove(const std::string& relative) const { std::filesystem::remove(root.file(relative)); }
  std::string messages() const { return root.read("log/messages.log"); }
  // How often `text` appears in the message log.
  int count_in_messages(const std::string& text) const {
    const std::string log = messages();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
};

