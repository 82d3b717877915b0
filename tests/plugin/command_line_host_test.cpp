// The command-line test host on the plug-in: it loads it, lists it, unloads it and exits cleanly, the
// sanitizer build's leak check included.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "plugin_host.h"

namespace {

TEST(CommandLineHost, ListsThePluginAndExitsCleanly) {
  installation install;  // the host finds it through TESSARY_ROOT
  const std::string output = install.root.file("host.txt");
  const std::string command =
      std::string(TESSARY_HOST_PATH " --params " TESSARY_PLUGIN_PATH " > '") + output + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0) << install.root.read("host.txt");
  EXPECT_NE(install.root.read("host.txt").find("name:      Tessary (Vanta Edition)"), std::string::npos)
      << install.root.read("host.txt");
  EXPECT_EQ(install.messages(), "");
}

}  // namespace
