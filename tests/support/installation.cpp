/*
 * Lays out a plug-in folder tree under the temporary root, with links into the build directory and
 * an HKLM hive whose InstallDir is the folder holding the runtime links.
 */
#include "installation.h"

#include <filesystem>

installation::installation(const std::string& latency, const std::string& block, const std::string& runs) {
  link("windows/system32/nvapi.dll", TESSARY_BUILD_DIR "/windows/system32/nvapi.dll");
  link("windows/system32/nvcuda.dll", TESSARY_BUILD_DIR "/windows/system32/nvcuda.dll");
  link("vst/Resources/cudart32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cudart32_30_14.dll");
  link("vst/Resources/cufft32_30_14.dll", TESSARY_BUILD_DIR "/Resources/cufft32_30_14.dll");
  root.write_settings("HKLM", {{"InstallDir", vst_dir}, {"Latency", latency}, {"CudaBlockSize", block},
                               {"Runs", runs}});
}

void installation::link(const std::string& relative, const std::string& target) const {
  std::filesystem::create_directories(std::filesystem::path(root.file(relative)).parent_path());
  // Throws if the name already exists, so replacing a linked file takes a remove() first.
  std::filesystem::create_symlink(target, root.file(relative));
}

// Removes the link itself; the build's file it points to stays.
void installation::remove(const std::string& relative) const { std::filesystem::remove(root.file(relative)); }

int installation::count_in_messages(const std::string& text) const {
  const std::string log = messages();
  int n = 0;
  // Resuming one character further on counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}
