#include "settings.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "win32.h"

namespace {

const char kKey[] = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)";

[[noreturn]] void fail(int step) {
  throw std::runtime_error("Registry settings loading error #" + std::to_string(step) +
                           ". Please contact technical support. Processing will be disabled and plugin locked.");
}

[[noreturn]] void fail_runs(int step) {
  throw std::runtime_error("Registry settings loading error Runs #" + std::to_string(step) +
                           ". Please contact technical support. Processing will be disabled and plugin locked.");
}

// Step numbers of one function's failures.
struct read_steps {
  int open, size, read;
  void (*raise)(int);
};

// Closes a key on every way out.
struct key_closer {
  HKEY key = nullptr;
  ~key_closer() {
    if (key) RegCloseKey(key);
  }
};

// True when the per-user hive holds the value (the key opens and the value's size can be read).
bool present_for_user(const char* name) {
  key_closer probe;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &probe.key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  return RegQueryValueExA(probe.key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

// Reads a value's bytes as text, ended after the bytes the registry returned.
std::string read_text(HKEY hive, const char* name, const read_steps& steps) {
  key_closer key;
  if (RegOpenKeyExA(hive, kKey, 0, KEY_READ, &key.key) != ERROR_SUCCESS) steps.raise(steps.open);
  DWORD size = 0;
  if (RegQueryValueExA(key.key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) steps.raise(steps.size);
  // Another instance may rewrite the value between the two queries (99 -> 100 runs); when it grew, the
  // registry says so and gives the new size, and the read is simply made again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!buffer) steps.raise(steps.read);
    const LSTATUS status =
        RegQueryValueExA(key.key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.get()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) steps.raise(steps.read);
    buffer[size] = '\0';
    return std::string(buffer.get());
  }
  steps.raise(steps.read);
  return {};
}

// Decimal conversion as the C library's atoi does it on a 32-bit long: white space, a sign, digits; no digits
// gives 0 and a number beyond 32 bits saturates (so it stays out of bounds instead of wrapping into them).
int32_t to_integer(const std::string& text) {
  const long long value = strtoll(text.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Negative numbers compare as large unsigned ones and so fall out of bounds.
int bounded(int32_t value, uint32_t limit, int outside) {
  return static_cast<uint32_t>(value) > limit ? outside : value;
}

void write_number(const char* name, int value, int open_step, int set_step, void (*raise)(int)) {
  char digits[16];
  const int length = snprintf(digits, sizeof digits, "%d", value);
  key_closer key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE | KEY_ENUMERATE_SUB_KEYS, nullptr, &key.key, &disposition) != ERROR_SUCCESS)
    raise(open_step);
  // The digits alone: no terminating zero.
  if (RegSetValueExA(key.key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(digits), static_cast<DWORD>(length)) !=
      ERROR_SUCCESS)
    raise(set_step);
}

// Holds the per-user hive's write lock while it lives. When the lock cannot be had (the per-user folder cannot
// be written), the steps under it still run and the write fails with its own number.
class user_hive_lock {
 public:
  user_hive_lock() : held_(win32_lock_registry_hive(HKEY_CURRENT_USER) != FALSE) {}
  ~user_hive_lock() {
    if (held_) win32_unlock_registry_hive(HKEY_CURRENT_USER);
  }
  user_hive_lock(const user_hive_lock&) = delete;
  user_hive_lock& operator=(const user_hive_lock&) = delete;

 private:
  const bool held_;
};

}  // namespace

bool get_install_dir(std::string& dir) {
  dir += read_text(HKEY_LOCAL_MACHINE, "InstallDir", {1, 2, 3, fail});
  return true;
}

int get_latency_setting() {
  const HKEY hive = present_for_user("Latency") ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  return bounded(to_integer(read_text(hive, "Latency", {0, 1, 2, fail})), 131071, -1);
}

int get_cuda_block_size_setting() {
  return bounded(to_integer(read_text(HKEY_LOCAL_MACHINE, "CudaBlockSize", {1, 6, 7, fail})), 262143, -1);
}

int get_runs_setting() {
  const HKEY hive = present_for_user("Runs") ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  return bounded(to_integer(read_text(hive, "Runs", {1, 2, 3, fail_runs})), 15999, 0);
}

bool set_runs_setting(int runs) {
  write_number("Runs", runs, 4, 5, fail_runs);
  return true;
}

int increment_runs_setting() {
  // Two instances starting together must not both read n and write n + 1.
  const user_hive_lock lock;
  set_runs_setting(get_runs_setting() + 1);
  return get_runs_setting();
}

bool set_latency_setting(int latency) {
  write_number("Latency", latency, 6, 7, fail);
  return true;
}
