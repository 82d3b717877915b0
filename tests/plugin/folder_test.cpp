// The plug-in as a host finds it: Tessary.so in a folder of its own beside its Resources, loaded by the test host
// in a process of its own (this one has the libraries loaded already), through VSTPluginMain.
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace {

struct folder_case {
  const char* name;
  void (*arrange)(installation&);
  const char* message;  // shown once
};

const folder_case kFolders[] = {
    {"without_the_fft_library", [](installation& i) { i.remove("vst/Resources/cufft32_30_14.dll"); },
     "Cannot find Cuda resources (cufft32_30_14.dll), check Tessary and CUDA installation: Seen during constructor"},
    // A library under the FFT library's name that lacks its calls: found and loaded, but it cannot be bound.
    {"with_a_library_that_is_no_fft_library", [](installation& i) {
       i.remove("vst/Resources/cufft32_30_14.dll");
       i.link("vst/Resources/cufft32_30_14.dll", TESSARY_BUILD_DIR "/windows/system32/nvapi.dll");
     },
     "One or more plug-in instances failed to load (typically out of GPU memory)"},
};

class PluginFolder : public ::testing::TestWithParam<folder_case> {};

TEST_P(PluginFolder, LoadsReportsAndStaysSilent) {
  installation install;
  install.link("vst/Tessary.so", TESSARY_PLUGIN_PATH);
  GetParam().arrange(install);

  const std::string in = install.root.file("in.wav"), out = install.root.file("out.wav");
  SF_INFO format{};
  format.channels = 2;
  format.samplerate = 44100;
  format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  constexpr int kFrames = 20000;
  std::vector<float> tone(2 * kFrames);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.05f * static_cast<float>(i / 2));
  SNDFILE* file = sf_open(in.c_str(), SFM_WRITE, &format);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(sf_writef_float(file, tone.data(), kFrames), kFrames);
  sf_close(file);

  // The environment carries the installation's root folder to the host.
  const std::string command = std::string(TESSARY_HOST_PATH " --in ") + in + " --out " + out + " " +
                              install.vst_dir + "Tessary.so > " + install.root.file("host.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << install.root.read("host.txt");
  EXPECT_EQ(install.count_in_messages(GetParam().message), 1) << install.messages();

  SF_INFO got{};
  file = sf_open(out.c_str(), SFM_READ, &got);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(got.frames, kFrames);
  ASSERT_EQ(got.channels, 2);
  std::vector<float> output(2 * kFrames, 1.0f);
  EXPECT_EQ(sf_readf_float(file, output.data(), kFrames), kFrames);
  sf_close(file);
  for (size_t i = 0; i < output.size(); ++i) ASSERT_EQ(output[i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Each, PluginFolder, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
