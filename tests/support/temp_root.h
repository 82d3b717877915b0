// A root folder R of its own for one test: a fresh temporary directory that TESSARY_ROOT points to while the
// object lives, so that registry hives, logs and driver files never touch the user's own and never leak from one
// test into the next. The previous TESSARY_ROOT comes back and the directory is removed at destruction.
//
// Settings are written before the plug-in that reads them exists; a test that changes a hive under a running
// plug-in goes through the store's own locked write (settings_store.h).
//
//   temp_root root;
//   root.write_settings("HKLM", {{"InstallDir", "/opt/x/"}, {"Latency", "8192"}});
//   root.write("windows/system32/nvapi.dll", "...");
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

// The plug-in's key in both hives.
inline constexpr const char* kSettingsKey = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)";

class temp_root {
 public:
  temp_root();
  ~temp_root();
  temp_root(const temp_root&) = delete;
  temp_root& operator=(const temp_root&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }
  bool exists(const std::string& relative) const { return std::filesystem::exists(file(relative)); }

  // Writes `content` to R/relative exactly (binary), creating the folders on the way. The file is replaced whole
  // (written beside it, then renamed), so a plug-in thread reading it meanwhile sees the old or the new bytes.
  void write(const std::string& relative, const std::string& content) const;

  // The bytes of R/relative; empty when it cannot be read.
  std::string read(const std::string& relative) const;

  // Writes hive "HKLM" or "HKCU" holding the plug-in's key with these text values (each stored with its
  // terminating zero, as an installer writes them). Replaces the whole hive.
  void write_settings(const std::string& hive, std::initializer_list<std::pair<std::string, std::string>> values,
                      const std::string& key = kSettingsKey) const;

 private:
  std::string path_;
  std::optional<std::string> previous_;
};
