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

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

class temp_root {
 public:
  temp_root() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessary-root-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("temp_root: cannot create " + pattern);
    path_ = pattern;
    if (const char* old = getenv("TESSARY_ROOT")) previous_ = old;
    setenv("TESSARY_ROOT", path_.c_str(), 1);
  }

  ~temp_root() {
    if (previous_)
      setenv("TESSARY_ROOT", previous_->c_str(), 1);
    else
      unsetenv("TESSARY_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  temp_root(const temp_root&) = delete;
  temp_root& operator=(const temp_root&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }
  bool exists(const std::string& relative) const { return std::filesystem::exists(file(relative)); }

  // Writes `content` to R/relative exactly (binary), creating the folders on the way. The file is replaced whole
  // (written beside it, then renamed), so a plug-in thread reading it meanwhile sees the old or the new bytes.
  void write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path target = file(relative);
    std::filesystem::create_directories(target.parent_path());
    const std::filesystem::path written = target.string() + ".writing";
    {
      std::ofstream out(written, std::ios::binary | std::ios::trunc);
      out << content;
      if (!out.flush()) throw std::runtime_error("temp_root: cannot write " + target.string());
    }
    std::filesystem::rename(written, target);
  }

  // The bytes of R/relative; empty when it cannot be read.
  std::string read(const std::string& relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Writes hive "HKLM" or "HKCU" holding the plug-in's key with these text values (each stored with its
  // terminating zero, as an installer writes them). Replaces the whole hive.
  void write_settings(const std::string& hive, std::initializer_list<std::pair<std::string, std::string>> values,
                      const std::string& key = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)") const {
    std::string text = "Windows Registry Editor Version 5.00\n\n[" + key + "]\n";
    for (const auto& [name, value] : values) text += quoted(name) + "=" + quoted(value) + "\n";
    write("registry/" + hive + ".reg", text);
  }

 private:
  static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  std::string path_;
  std::optional<std::string> previous_;
};
