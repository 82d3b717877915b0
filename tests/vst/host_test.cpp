// The entry of a plug-in library built on the layer, and the test host against it
// and against a VST 2 plug-in from the distribution, whose code we did not write.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "vst_host.h"
#include "x_server.h"

// Leaks inside the distribution's plug-in are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:/lsp-plugins/\n"; }

namespace {

using entry_fn = AEffect* (*)(audioMasterCallback);

// The scan callback of a host: answers the version with a chosen number and counts
// every other call, which a scan must never see.
VstIntPtr scan_version = 2400;
int scan_other_calls = 0;
VstIntPtr scan_master(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return scan_version;
  ++scan_other_calls;
  return 0;
}

struct library {
  void* handle = dlopen(SAMPLE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ~library() {
    if (handle) dlclose(handle);
  }
};

std::string temp_dir() {
  char pattern[] = "/tmp/tessary-vst-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}

bool write_wav(const std::string& path, int channels, int rate, const std::vector<float>& interleaved) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
  return sf_close(file) == 0 && ok;
}

std::vector<float> read_wav(const std::string& path, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

std::vector<float> test_signal(int channels, int frames) {
  std::vector<float> s(static_cast<size_t>(channels * frames));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(f * channels + c)] = 0.5f * std::sin(0.01f * f * (c + 1));
  return s;
}

TEST(Entry, ExportsOnlyTheTwoEntrySymbols) {
  library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib.handle, "VSTPluginMain"), nullptr);
  EXPECT_NE(dlsym(lib.handle, "main"), nullptr);
  FILE* pipe = popen("nm -D --defined-only " SAMPLE_PLUGIN_PATH " 2>/dev/null", "r");
  if (!pipe) GTEST_SKIP() << "nm is not available";
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char type = 0;
    char name[400] = {};
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && (type == 'T' || type == 'D' || type == 'B'))
      exported.insert(name);
  }
  if (pclose(pipe) != 0 || exported.empty()) GTEST_SKIP() << "nm gave no symbol table";
  EXPECT_EQ(exported, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(Entry, HostVersionAnswers) {
  library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  auto entry = reinterpret_cast<entry_fn>(dlsym(lib.handle, "VSTPluginMain"));
  auto legacy = reinterpret_cast<entry_fn>(dlsym(lib.handle, "main"));
  ASSERT_TRUE(entry && legacy);
  EXPECT_EQ(entry(nullptr), nullptr);
  // 2400 from most hosts, 2 from Qtractor: both get an instance; 0 means no VST 2 host.
  struct row {
    VstIntPtr version;
    bool instance;
  };
  for (const row& r : {row{2400, true}, row{2, true}, row{0, false}}) {
    for (entry_fn fn : {entry, legacy}) {
      scan_version = r.version;
      scan_other_calls = 0;
      AEffect* fx = fn(scan_master);
      EXPECT_EQ(fx != nullptr, r.instance) << r.version;
      if (!fx) continue;
      // A scan, as hosts run it in their scanning process.
      char text[256];
      fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
      fx->dispatcher(fx, effGetVstVersion, 0, 0, nullptr, 0.0f);
      fx->dispatcher(fx, effGetEffectName, 0, 0, text, 0.0f);
      fx->dispatcher(fx, effGetVendorString, 0, 0, text, 0.0f);
      fx->dispatcher(fx, effGetProductString, 0, 0, text, 0.0f);
      fx->dispatcher(fx, effGetPlugCategory, 0, 0, nullptr, 0.0f);
      for (const char* what : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "bypass"}) {
        std::strcpy(text, what);
        fx->dispatcher(fx, effCanDo, 0, 0, text, 0.0f);
      }
      fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
      EXPECT_EQ(fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f), 1);
      EXPECT_EQ(scan_other_calls, 0);
    }
  }
}

TEST(Host, DrivesThePluginOnTheLayer) {
  tessary_host::vst_host host;
  host.set_block_size(64);
  ASSERT_TRUE(host.load(SAMPLE_PLUGIN_PATH)) << host.error();
  EXPECT_EQ(host.effect_name(), "Sample Effect");
  EXPECT_EQ(host.effect()->initialDelay, 64);
  const auto params = host.parameters();
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].name, "Gain");
  EXPECT_EQ(params[0].label, "dB");
  EXPECT_EQ(params[0].display, "0.00");
  EXPECT_EQ(params[2].value, 0.25f);
  EXPECT_EQ(host.program_names(), (std::vector<std::string>{"Init0", "Init1", "Init2", "Init3"}));

  // Chunks round-trip through the host, set while running as Ardour does.
  const std::vector<uint8_t> bank = host.get_chunk(false);
  ASSERT_FALSE(bank.empty());
  host.resume();
  EXPECT_TRUE(host.set_parameter(0, 1.0f));
  EXPECT_FALSE(host.set_parameter(3, 1.0f));
  EXPECT_TRUE(host.set_program(1));
  EXPECT_TRUE(host.set_chunk(bank, false));
  EXPECT_EQ(host.get_chunk(false), bank);
  EXPECT_FALSE(host.set_chunk(std::vector<uint8_t>(bank.size() - 1, 0), false));
  host.set_parameter(0, 1.0f);  // program 1 at gain x2

  // Mixed block sizes: every sample comes out once, in order.
  std::vector<std::vector<float>> in(2, std::vector<float>(1000)), out;
  for (int i = 0; i < 1000; ++i) in[0][i] = in[1][i] = static_cast<float>(i);
  int calls = 0;
  host.process(in, out, [&](int32_t remaining) { return (++calls % 2) ? 1 : std::min<int32_t>(remaining, 61); });
  ASSERT_EQ(out.size(), 2u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[1][i], 2.0f * i) << i;
  host.unload();
}

TEST(Host, CommandLine) {
  const std::string dir = temp_dir();
  const std::string wav_in = dir + "/in.wav", wav_out = dir + "/out.wav", chunk = dir + "/bank.bin";
  ASSERT_TRUE(write_wav(wav_in, 1, 48000, test_signal(1, 3000)));
  const std::string host = TESSARY_HOST_PATH;
  auto run = [&](const std::string& args) {
    const std::string command = host + " " + args + " > " + dir + "/stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(run("--bogus " SAMPLE_PLUGIN_PATH), 2);
  EXPECT_EQ(run("--block 0 " SAMPLE_PLUGIN_PATH), 2);
  EXPECT_EQ(run(dir + "/missing.so"), 1);
  EXPECT_EQ(run("--set 0=1.0 --block 100 --mixed-blocks --in " + wav_in + " --out " + wav_out +
                " --params --programs --save-chunk " + chunk + " " SAMPLE_PLUGIN_PATH),
            0);
  SF_INFO info;
  const std::vector<float> samples = read_wav(wav_out, info);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 3000);
  EXPECT_EQ(info.samplerate, 48000);
  const std::vector<float> source = test_signal(1, 3000);
  for (int f = 0; f < 3000; f += 97) EXPECT_FLOAT_EQ(samples[static_cast<size_t>(2 * f + 1)], 2.0f * source[f]);
  EXPECT_EQ(std::filesystem::file_size(chunk), 4 * sizeof(float) * 7);
  // --compensate cuts the reported latency (64) from the start and flushes the end:
  // the sample effect reports latency without delaying, so its output runs 64 early.
  EXPECT_EQ(run("--set 0=1.0 --compensate --in " + wav_in + " --out " + wav_out + " " SAMPLE_PLUGIN_PATH), 0);
  const std::vector<float> cut = read_wav(wav_out, info);
  ASSERT_EQ(info.frames, 3000);
  for (int f = 0; f < 3000 - 64; f += 89) EXPECT_FLOAT_EQ(cut[static_cast<size_t>(2 * f)], 2.0f * source[f + 64]);
  EXPECT_EQ(cut[2 * 2999], 0.0f);
  EXPECT_EQ(run("--load-chunk " + chunk + " " SAMPLE_PLUGIN_PATH), 0);
  EXPECT_EQ(run("--load-chunk " + wav_in + " " SAMPLE_PLUGIN_PATH), 1);  // refused size
  std::filesystem::remove_all(dir);
}

// A plug-in from the distribution (lsp-plugins-vst).
const char* const kForeignPlugins[] = {
    "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so",
    "/usr/lib/x86_64-linux-gnu/lsp-plugins/vst/comp-delay-stereo.so",
};

// The plug-in's path, empty when it is not installed. That library and the core it
// loads leave a few allocations behind at unload. An extra reference keeps them mapped
// for the rest of the process, so the leak checker can name them and the suppression
// above applies.
std::string foreign_plugin() {
  for (const char* path : kForeignPlugins) {
    if (access(path, R_OK) != 0) continue;
    dlopen(path, RTLD_NOW | RTLD_LOCAL);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec))
      if (entry.path().filename().string().rfind("lsp-plugins-vst", 0) == 0)
        dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);
    return path;
  }
  return {};
}

TEST(ForeignPlugin, LoadListAndProcessAWav) {
  const std::string path = foreign_plugin();
  if (path.empty()) GTEST_SKIP() << "lsp-plugins-vst is not installed (no comp-delay-stereo.so)";
  tessary_host::vst_host host;
  host.set_block_size(256);
  ASSERT_TRUE(host.load(path)) << host.error();
  AEffect* fx = host.effect();
  EXPECT_EQ(fx->numInputs, 2);
  EXPECT_EQ(fx->numOutputs, 2);
  EXPECT_FALSE(host.effect_name().empty());
  const auto params = host.parameters();
  ASSERT_EQ(static_cast<int>(params.size()), fx->numParams);
  ASSERT_GT(params.size(), 0u);
  for (const auto& p : params) {
    EXPECT_FALSE(p.name.empty()) << p.index;
    EXPECT_GE(p.value, 0.0f) << p.name;
    EXPECT_LE(p.value, 1.0f) << p.name;
  }
  EXPECT_EQ(host.can_do("no-such-capability-of-anyone"), 0);

  const std::string dir = temp_dir();
  const std::string wav_in = dir + "/in.wav", wav_out = dir + "/out.wav";
  const std::vector<float> source = test_signal(2, 4800);
  ASSERT_TRUE(write_wav(wav_in, 2, 48000, source));
  tessary_host::wav_result r;
  ASSERT_TRUE(host.process_wav(wav_in, wav_out, true, false, &r)) << host.error();
  EXPECT_EQ(r.frames, 4800);
  SF_INFO info;
  const std::vector<float> samples = read_wav(wav_out, info);
  ASSERT_EQ(info.channels, 2);
  ASSERT_EQ(info.frames, 4800);
  double energy = 0;
  bool finite = true;
  for (float s : samples) {
    energy += static_cast<double>(s) * s;
    finite = finite && std::isfinite(s);
  }
  EXPECT_TRUE(finite);
  EXPECT_GT(energy, 0.0);  // at its defaults the compensator passes the signal
  host.unload();
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The display for the editor test: the session's own, else a private Xvfb, which the
// host finds through DISPLAY like the session's.
struct editor_display {
  std::optional<x_server> server;
  std::optional<scoped_env> display;
  editor_display() {
    if (const char* own = std::getenv("DISPLAY"); own && *own) return;
    server.emplace();
    if (!server->name.empty()) display.emplace("DISPLAY", server->name.c_str());
  }
  bool ok() const { return !server || display; }
};

TEST(ForeignPlugin, EditorOpensInAnX11Window) {
  const std::string path = foreign_plugin();
  if (path.empty()) GTEST_SKIP() << "lsp-plugins-vst is not installed (no comp-delay-stereo.so)";
  const editor_display display;
  if (!display.ok()) GTEST_SKIP() << "no X display and no Xvfb to start one";
  tessary_host::vst_host host;
  ASSERT_TRUE(host.load(path)) << host.error();
  ASSERT_TRUE(host.effect()->flags & effFlagsHasEditor);
  EXPECT_TRUE(host.run_editor(0.3)) << host.error();
  host.unload();
}

}  // namespace
