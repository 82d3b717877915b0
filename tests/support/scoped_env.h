// Sets an environment variable for one scope (null removes it) and puts the old value back. The environment is
// read by the plug-in's threads (the root folder, the driver version), so a test declares the object before the
// plug-in it affects: the value then changes only while no such thread runs.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~scoped_env() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};
