/*
 * Points TESSARY_ROOT at a new directory and writes and reads files below it. Hives are composed
 * as registry text and go through the same write as other files. The variable belongs to the whole
 * process, so nested objects must end in reverse order for the right value to come back.
 */
#include "temp_root.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Escapes what would end or alter the quoted string: a\b is written as "a\\b".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

temp_root::temp_root() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessary-root-XXXXXX";
  // mkdtemp fills in the X's within pattern itself, which then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("temp_root: cannot create " + pattern);
  path_ = pattern;
  if (const char* old = getenv("TESSARY_ROOT")) previous_ = old;
  setenv("TESSARY_ROOT", path_.c_str(), 1);
}

temp_root::~temp_root() {
  if (previous_)
    setenv("TESSARY_ROOT", previous_->c_str(), 1);
  else
    unsetenv("TESSARY_ROOT");
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void temp_root::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path target = file(relative);
  std::filesystem::create_directories(target.parent_path());
  const std::filesystem::path written = target.string() + ".writing";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing before the rename means a failed write throws while the old target is still intact.
    if (!out.flush()) throw std::runtime_error("temp_root: cannot write " + target.string());
  }
  std::filesystem::rename(written, target);
}

std::string temp_root::read(const std::string& relative) const {
  std::ifstream in(file(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void temp_root::write_settings(const std::string& hive,
                               std::initializer_list<std::pair<std::string, std::string>> values,
                               const std::string& key) const {
  std::string text = "Windows Registry Editor Version 5.00\n\n[" + key + "]\n";
  for (const auto& [name, value] : values) text += quoted(name) + "=" + quoted(value) + "\n";
  write("registry/" + hive + ".reg", text);
}
