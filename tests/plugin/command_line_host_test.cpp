// The command-line test host on the plug-in: it loads it, lists it, unloads it and exits cleanly, the
// sanitizer build's leak check included.
#include <link.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "plugin_host.h"

namespace {

// What the host's command line starts with. In the address-sanitizer build the host keeps cairo, pixman and
// fontconfig loaded for its whole life, as a host that draws with them itself does. Otherwise the plug-in's
// unload takes them along, and the caches they keep for the life of the process read as leaks of a module
// that is gone, which no suppression can name.
std::string host_environment() {
#if defined(__SANITIZE_ADDRESS__)
  std::string runtime;  // the sanitizer's runtime comes first, as it must
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(found) = name;
        return 1;
      },
      &runtime);
  return "LD_PRELOAD='" + runtime + " libcairo.so.2 libpixman-1.so.0 libfontconfig.so.1' ";
#else
  return "";
#endif
}

TEST(CommandLineHost, ListsThePluginAndExitsCleanly) {
  installation install;  // the host finds it through TESSARY_ROOT
  const std::string output = install.root.file("host.txt");
  const std::string command =
      host_environment() + TESSARY_HOST_PATH " --params " TESSARY_PLUGIN_PATH " > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0) << install.root.read("host.txt");
  EXPECT_NE(install.root.read("host.txt").find("name:      Tessary (Vanta Edition)"), std::string::npos)
      << install.root.read("host.txt");
  EXPECT_EQ(install.messages(), "");
}

}  // namespace
