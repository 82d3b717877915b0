// An installation of the plug-in in a temporary root folder of its own: the settings,
// the driver stand-ins and the runtime stand-ins, so a test or benchmark starts from a
// clean machine. The stand-ins are those of the build the test-support library belongs
// to (TESSARY_BUILD_DIR).
#pragma once

#include <string>

#include "temp_root.h"

// The files of an installation, taken from the build by symbolic link, so the runtime
// the plug-in loads by path is the very file its RUNPATH bound at load time.
struct installation {
  temp_root root;
  std::string vst_dir = root.file("vst/");

  explicit installation(const std::string& latency = "8192", const std::string& block = "512",
                        const std::string& runs = "0");
  void link(const std::string& relative, const std::string& target) const;
  void remove(const std::string& relative) const;
  std::string messages() const { return root.read("log/messages.log"); }
  // How often `text` appears in the message log.
  int count_in_messages(const std::string& text) const;
};
