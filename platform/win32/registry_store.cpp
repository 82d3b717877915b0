// The registry's store: the hives as files under R/registry, their locks and the locked replace.
//
// Every call reads the file afresh, so several processes see each other's writes. A write takes an advisory
// lock (flock on HK??.reg.lock), reads the hive, changes it, writes a temporary file and renames it over the
// hive: a reader sees the old or the new hive, never a part of one, and two writers never lose each other's
// values. A thread may hold that lock across several calls (win32_lock_registry_hive), which makes a read,
// a change and a write one step for every other writer. A hive that cannot be read or parsed, or is not a
// regular file, fails the call and is never overwritten.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "registry_internal.h"
#include "win32.h"
#include "win32_internal.h"

namespace win32_detail {

namespace {

constexpr size_t kMaxHiveBytes = 16u << 20;  // a hive beyond this is not one of ours

// ---- files ----

std::string registry_folder() {
  const std::string root = win32_detail::root_folder();
  return root.empty() ? std::string() : root + "/registry";
}

std::string hive_file(hive_id which) { return which == hklm ? "HKLM.reg" : "HKCU.reg"; }

// Every file of the store is opened without blocking: a FIFO or a device in a hive's place must fail the call,
// not wait for a writer for ever.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

LSTATUS load(hive_id which, hive& out) {
  out = hive{};
  const std::string folder = registry_folder();
  if (folder.empty()) return ERROR_FILE_NOT_FOUND;
  const std::string path = folder + "/" + hive_file(which);
  const int fd = open(path.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ERROR_SUCCESS;
    return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
  }
  std::string text;
  struct stat status {};
  LSTATUS result = ERROR_SUCCESS;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<size_t>(status.st_size) > kMaxHiveBytes) {
    result = ERROR_BADDB;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = ERROR_READ_FAULT;
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<size_t>(got));
      if (text.size() > kMaxHiveBytes) {
        result = ERROR_BADDB;
        break;
      }
    }
  }
  close(fd);
  if (result != ERROR_SUCCESS) return result;
  std::optional<hive> parsed = parse(text);
  if (!parsed) return ERROR_BADDB;
  out = std::move(*parsed);
  return ERROR_SUCCESS;
}

namespace {

bool write_whole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// ---- the locks ----

// A hive's lock file, its folder made; empty when there is no root or the folder cannot be made.
std::string lock_file(hive_id which) {
  const std::string folder = registry_folder();
  if (folder.empty() || !win32_detail::make_folders(folder)) return {};
  return folder + "/" + hive_file(which) + ".lock";
}

// Takes the advisory lock of a lock file, waiting for other holders; the descriptor that holds it, or -1.
// Separate descriptors exclude each other, so threads of one process wait for each other too.
int take_lock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void drop_lock(int fd) {
  flock(fd, LOCK_UN);
  close(fd);
}

// A lock the calling thread holds through win32_lock_registry_hive, per hive: the thread's own writes to that
// hive run under it instead of waiting for it. The lock file is known by its device and inode (a thread-local
// object with a destructor would keep a host from unloading the library while the thread lives).
struct held_lock {
  int fd = -1;
  int depth = 0;
  dev_t device = 0;
  ino_t inode = 0;
};
static_assert(std::is_trivially_destructible_v<held_lock>);
thread_local held_lock held_locks[2];

// Whether the calling thread holds the lock of that lock file.
bool holds(const held_lock& held, const std::string& path) {
  struct stat status {};
  return held.depth > 0 && stat(path.c_str(), &status) == 0 && status.st_dev == held.device &&
         status.st_ino == held.inode;
}

}  // namespace

write_lock::write_lock(hive_id which) {
  const std::string path = lock_file(which);
  if (path.empty()) return;
  borrowed_ = holds(held_locks[which], path);
  if (!borrowed_) fd_ = take_lock(path);
}

write_lock::~write_lock() {
  if (fd_ >= 0) drop_lock(fd_);
}

LSTATUS replace(hive_id which, const hive& h) {
  const std::string text = serialise(h);
  const std::string path = registry_folder() + "/" + hive_file(which);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0644);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  const bool written = write_whole(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

}  // namespace win32_detail

using namespace win32_detail;

extern "C" {

BOOL win32_lock_registry_hive(HKEY key) {
  if (key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) return FALSE;
  const hive_id which = key == HKEY_CURRENT_USER ? hkcu : hklm;
  held_lock& held = held_locks[which];
  if (held.depth > 0) {
    ++held.depth;
    return TRUE;
  }
  const std::string lock_path = lock_file(which);
  if (lock_path.empty()) return FALSE;
  const int fd = take_lock(lock_path);
  struct stat status {};
  if (fd < 0) return FALSE;
  if (fstat(fd, &status) != 0) {
    drop_lock(fd);
    return FALSE;
  }
  held = {fd, 1, status.st_dev, status.st_ino};
  return TRUE;
}

void win32_unlock_registry_hive(HKEY key) {
  if (key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) return;
  held_lock& held = held_locks[key == HKEY_CURRENT_USER ? hkcu : hklm];
  if (held.depth == 0 || --held.depth > 0) return;
  drop_lock(held.fd);
  held = held_lock{};
}

}  // extern "C"
