// Start-up: the reported latency, the run counter and every start-up failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "plugin_host.h"
#include "processes.h"
#include "scoped_env.h"

namespace {

// A locked plug-in stays loaded, answers queries and outputs silence.
void expect_locked(plugin_instance& plugin) {
  EXPECT_EQ(plugin.get(0), 0.0f);
  std::vector<float> in(256, 0.5f), left(256, 9.0f), right(256, 9.0f);
  in[3] = std::numeric_limits<float>::quiet_NaN();
  in[4] = std::numeric_limits<float>::infinity();
  plugin.process(in.data(), left.data(), right.data(), 256);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f) << i;
  EXPECT_EQ(plugin.text(effGetEffectName), "Tessary (Vanta Edition)");
  plugin.set(0, 0.25f);  // stored, and no worker is woken
}

TEST(PluginStartup, LatencyRule) {
  const struct {
    const char *latency, *block;
    int delay;
  } cases[] = {
      {"8192", "512", 8192},      // d = 2048
      {"1024", "512", 1536},      // d = 512
      {"255", "512", 8192},       // out of range: 8192 taps
      {"131072", "512", 8192},    // read as -1
      {"256", "64", 256},         // d = 64
      {"256", "1", 256},          // blocks of at least 64
      {"256", "300000", 256},     // read as -1, so 64
      {"65536", "1024", 65536},   // d = 16384
  };
  for (const auto& c : cases) {
    installation install(c.latency, c.block);
    plugin_instance plugin;
    EXPECT_EQ(plugin.effect->initialDelay, c.delay) << c.latency << " " << c.block;
    EXPECT_EQ(install.messages(), "");
  }
}

TEST(PluginStartup, UserLatencyWinsOverMachineLatency) {
  installation install("200000");
  install.root.write_settings("HKCU", {{"Latency", "1024"}});
  plugin_instance plugin;
  EXPECT_EQ(plugin.effect->initialDelay, 1536);
}

TEST(PluginStartup, RunCounterAndReminder) {
  installation install("8192", "512", "28");
  const std::string reminder = "This software is charityware.";
  { plugin_instance plugin; }  // writes 29
  EXPECT_EQ(install.count_in_messages(reminder), 0);
  { plugin_instance plugin; }  // writes 30: the reminder
  EXPECT_EQ(install.count_in_messages(reminder), 1);
  EXPECT_NE(install.messages().find("Quorbel: Tessary"), std::string::npos);

  installation wrapped("8192", "512", "15999");
  { plugin_instance plugin; }  // writes 16000, reads it back as 0: the reminder
  EXPECT_EQ(wrapped.count_in_messages(reminder), 1);
  { plugin_instance plugin; }  // writes 1
  EXPECT_EQ(wrapped.count_in_messages(reminder), 1);
  EXPECT_NE(wrapped.root.read("registry/HKCU.reg").find("\"1\""), std::string::npos);
}

struct failure_case {
  const char* name;
  void (*arrange)(installation&);
  const char* message;
};

const failure_case kFailures[] = {
    {"nvapi", [](installation& i) { i.remove("windows/system32/nvapi.dll"); },
     "Cannot find Cuda resources (nvapi.dll), check Nvidia driver installation"},
    {"nvcuda", [](installation& i) { i.remove("windows/system32/nvcuda.dll"); },
     "Cannot find Cuda resources (nvcuda.dll), check Tessary and CUDA installation"},
    {"cudart", [](installation& i) { i.remove("vst/Resources/cudart32_30_14.dll"); },
     "Cannot find Cuda resources (cudart32_30_14.dll), check Tessary and CUDA installation"},
    {"cufft", [](installation& i) { i.remove("vst/Resources/cufft32_30_14.dll"); },
     "Cannot find Cuda resources (cufft32_30_14.dll), check Tessary and CUDA installation"},
    {"nvapi_not_a_library", [](installation& i) {
       i.remove("windows/system32/nvapi.dll");
       i.root.write("windows/system32/nvapi.dll", "not a library");
     },
     "Cannot load standard NVIDIA resources (nvapi.dll), check Nvidia driver installation"},
    {"driver", [](installation&) { setenv("TESSARY_DRIVER_VERSION", "18584", 1); },
     "Quorbel Tessary requires at least NVIDIA driver version 185.85 (found 185.84). Refer to user manual for "
     "further instructions"},
    {"install_dir", [](installation& i) {
       i.root.write_settings("HKLM", {{"Latency", "8192"}, {"CudaBlockSize", "512"}, {"Runs", "0"}});
     },
     "Registry settings loading error #"},
};

class PluginStartupFailure : public ::testing::TestWithParam<failure_case> {
 protected:
  void TearDown() override { unsetenv("TESSARY_DRIVER_VERSION"); }
};

TEST_P(PluginStartupFailure, IsReportedAndLeavesALockedPlugin) {
  installation install;
  GetParam().arrange(install);
  plugin_instance plugin;
  const std::string log = install.messages();
  EXPECT_EQ(install.count_in_messages(GetParam().message), 1) << log;
  EXPECT_NE(log.find(": Seen during constructor"), std::string::npos) << log;
  expect_locked(plugin);
}

INSTANTIATE_TEST_SUITE_P(Each, PluginStartupFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginStartup, DriverVersionAtTheMinimumPasses) {
  scoped_env version("TESSARY_DRIVER_VERSION", "18585");  // put back once the plug-in's threads have ended
  installation install;
  plugin_instance plugin;
  EXPECT_EQ(install.messages(), "");
  EXPECT_EQ(plugin.get(0), 0.5f);
}

TEST(PluginStartup, MissingInstallDirIsReportedBeforeTheRunCounter) {
  installation install;
  install.root.write_settings("HKLM", {{"Latency", "8192"}, {"CudaBlockSize", "512"}, {"Runs", "0"}});
  install.remove("windows/system32/nvapi.dll");
  { plugin_instance plugin; }
  EXPECT_FALSE(install.root.exists("registry/HKCU.reg"));  // Runs was never written
  EXPECT_EQ(install.messages().find("nvapi"), std::string::npos);
}

// Instances that start at the same moment in separate processes lose no count of Runs. Each child runs the
// suite again with only this test selected, and starts the plug-in three times.
TEST(PluginStartup, InstancesStartingTogetherLoseNoRun) {
  constexpr int kProcesses = 8;
  constexpr int kStarts = 3;  // 24 starts: no reminder
  if (getenv("TESSARY_STARTS_CHILD")) {
    for (int i = 0; i < kStarts; ++i) plugin_instance plugin;
    return;
  }
  installation install;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  int failed = 0;
  {
    const scoped_env child("TESSARY_STARTS_CHILD", "1");  // what the children inherit
    failed = run_together(kProcesses, [&self](int) {
      execl(self, self, "--gtest_filter=PluginStartup.InstancesStartingTogetherLoseNoRun", static_cast<char*>(nullptr));
      return 127;
    });
  }
  EXPECT_EQ(failed, 0);
  EXPECT_NE(install.root.read("registry/HKCU.reg").find("\"Runs\"=unterminated:\"24\"\n"), std::string::npos)
      << install.root.read("registry/HKCU.reg");
  EXPECT_EQ(install.messages(), "");
}

// A FIFO in place of a hive is a settings failure like a malformed hive: the start reports it and the
// plug-in stays loaded and silent, instead of waiting for ever for a writer on the FIFO.
TEST(PluginStartup, FifoInPlaceOfAHiveIsASettingsFailure) {
  const struct {
    const char* hive;
    const char* message;
  } cases[] = {{"registry/HKLM.reg", "Registry settings loading error #1."},
               {"registry/HKCU.reg", "Registry settings loading error Runs #4."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hive);
    installation install;
    const std::string fifo = install.root.file(c.hive);
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::mutex mutex;
    std::condition_variable started_changed;
    bool started = false;
    std::unique_ptr<plugin_instance> plugin;
    std::thread host([&] {
      auto instance = std::make_unique<plugin_instance>();
      std::lock_guard lock(mutex);
      plugin = std::move(instance);
      started = true;
      started_changed.notify_all();
    });
    bool in_time = false;
    {
      std::unique_lock lock(mutex);
      in_time = started_changed.wait_for(lock, std::chrono::seconds(30), [&] { return started; });
    }
    // A start blocked in the FIFO's open is let go, and so are the opens after it, while the test holds the
    // other end.
    const int other_end = in_time ? -1 : open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    host.join();
    if (other_end >= 0) close(other_end);
    ASSERT_TRUE(in_time) << "the start blocked on the FIFO";
    const std::string log = install.messages();
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    expect_locked(*plugin);
  }
}

}  // namespace
