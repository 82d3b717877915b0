// The root folder, libraries, message boxes, the shell, windows, aligned memory and the instruction probe.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "win32.h"
#include "win32_internal.h"

namespace win32_detail {

std::string root_folder() {
  std::string root;
  if (const char* explicit_root = getenv("TESSARY_ROOT"); explicit_root && *explicit_root) {
    root = explicit_root;
  } else if (const char* data = getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    root = data;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    root += "/tessary";
  } else {
    std::string home;
    if (const char* env_home = getenv("HOME"); env_home && *env_home) {
      home = env_home;
    } else {
      passwd entry{};
      passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    }
    if (home.empty()) return {};
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    root = home + "/.local/share/tessary";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

bool make_folders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace win32_detail

namespace {

using win32_detail::root_folder;

std::mutex handler_mutex;
win32_message_box_handler box_handler = nullptr;  // guarded by handler_mutex
void* box_context = nullptr;                      // guarded by handler_mutex

const char* icon_name(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return "no icon";
  }
}

const char* buttons_name(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return "OK";
    case MB_OKCANCEL: return "OK/Cancel";
    case MB_ABORTRETRYIGNORE: return "Abort/Retry/Ignore";
    case MB_YESNOCANCEL: return "Yes/No/Cancel";
    case MB_YESNO: return "Yes/No";
    case MB_RETRYCANCEL: return "Retry/Cancel";
    default: return "OK";
  }
}

const char* answer_name(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

void write_all(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void append_to_log(const std::string& entry) {
  const std::string root = root_folder();
  if (root.empty() || !win32_detail::make_folders(root + "/log")) return;
  const std::string path = root + "/log/messages.log";
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Several processes share the log; the lock keeps their entries whole.
  flock(fd, LOCK_EX);
  write_all(fd, entry);
  flock(fd, LOCK_UN);
  close(fd);
}

// Finds an executable on PATH before forking, so that the child only has to exec.
std::string find_program(const char* name) {
  const char* path = getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= folders.size()) {
    size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(begin, end - begin);
    if (folder.empty()) folder.push_back('.');
    const std::string candidate = folder + "/" + name;
    struct stat status {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return {};
}

// Starts `program` with one argument, detached (a grandchild that init reaps), with no shell in between.
bool spawn_detached(const std::string& program, const std::string& argument) {
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  rlimit files{};
  const int max_fd = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                         ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536))
                         : 1024;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Only async-signal-safe calls from here on: the host may have had other threads running.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      // exec keeps the signal mask; the browser should not inherit the host's.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0) dup2(null_fd, 0);
#ifdef SYS_close_range
      if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
        for (int fd = 3; fd < max_fd; ++fd) close(fd);
      execv(program.c_str(), argv);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

HINSTANCE shell_result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// The instruction probe: one probe at a time, since the SIGILL disposition is process-wide.
std::mutex probe_mutex;
struct sigaction previous_sigill {};
thread_local sigjmp_buf* probe_jump = nullptr;
std::atomic<win32_probe_handler> probe_override{nullptr};

void on_sigill(int signal, siginfo_t* info, void* context) {
  if (probe_jump) siglongjmp(*probe_jump, 1);
  // Not ours: hand the signal to whoever had it before.
  if (previous_sigill.sa_flags & SA_SIGINFO) {
    if (previous_sigill.sa_sigaction) previous_sigill.sa_sigaction(signal, info, context);
    return;
  }
  if (previous_sigill.sa_handler != SIG_DFL && previous_sigill.sa_handler != SIG_IGN) {
    previous_sigill.sa_handler(signal);
    return;
  }
  ::signal(SIGILL, SIG_DFL);
  raise(SIGILL);
}

}  // namespace

extern "C" {

size_t win32_root_folder(char* buffer, size_t size) {
  const std::string root = root_folder();
  if (root.empty() || !buffer || root.size() + 1 > size) return 0;
  memcpy(buffer, root.c_str(), root.size() + 1);
  return root.size();
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const std::string root = root_folder();
  if (root.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  const std::string folder = root + "/windows";
  if (!buffer || folder.size() + 1 > size) {
    // Windows leaves the buffer alone here; an empty text is kinder to a caller that does not check.
    if (buffer && size > 0) buffer[0] = '\0';
    return static_cast<UINT>(folder.size() + 1);
  }
  memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

HMODULE WINAPI LoadLibraryA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return static_cast<HMODULE>(module);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  // Names below 0x10000 are ordinals on Windows; libraries here have no ordinals.
  if (!module || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(module, name);
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE module) { return module && dlclose(module) == 0 ? TRUE : FALSE; }

int win32_default_message_box_answer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

void win32_set_message_box_handler(win32_message_box_handler handler, void* context) {
  std::lock_guard lock(handler_mutex);
  box_handler = handler;
  box_context = context;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";  // Windows' title for a box without one
  win32_message_box_handler handler = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(handler_mutex);
    handler = box_handler;
    context = box_context;
  }
  int answer = handler ? handler(owner, text, caption, type, context) : 0;
  if (answer == 0) answer = win32_default_message_box_answer(type);

  char stamp[32] = "";
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string entry = std::string("[") + stamp + "] " + caption + " (" + icon_name(type) + ", " +
                      buttons_name(type) + " -> " + answer_name(answer) + ")\n" + text + "\n\n";
  write_all(STDERR_FILENO, entry);
  append_to_log(entry);
  return answer;
}

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
  if (verb && *verb && strcasecmp(verb, "open") != 0) return shell_result(SE_ERR_NOASSOC);
  if (!file || !*file) return shell_result(SE_ERR_FNF);
  // xdg-open would read a leading '-' as an option.
  if (file[0] == '-') return shell_result(SE_ERR_ACCESSDENIED);
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return shell_result(SE_ERR_NOASSOC);
  const std::string program = find_program("xdg-open");
  if (program.empty()) return shell_result(SE_ERR_NOASSOC);
  if (!spawn_detached(program, file)) return shell_result(SE_ERR_OOM);
  return shell_result(42);
}

HWND WINAPI GetForegroundWindow(void) { return nullptr; }

HWND WINAPI GetAncestor(HWND window, UINT flags) {
  // No window here has a parent or owner that this layer knows of.
  return flags == GA_PARENT ? nullptr : window;
}

void* _aligned_malloc(size_t size, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size ? size : 1) != 0) {
    errno = ENOMEM;
    return nullptr;
  }
  return block;
}

void _aligned_free(void* block) { free(block); }

void win32_set_probe_handler(win32_probe_handler handler) { probe_override.store(handler); }

BOOL win32_probe_instruction(void (*instruction)(void)) {
  if (!instruction) return FALSE;
  if (win32_probe_handler handler = probe_override.load()) return handler(instruction);

  std::lock_guard lock(probe_mutex);
  struct sigaction action {};
  action.sa_sigaction = on_sigill;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGILL, &action, &previous_sigill) != 0) return FALSE;

  // A SIGILL that is blocked when the fault comes kills the process whatever the handler; hosts may block it.
  sigset_t illegal, previous_mask;
  sigemptyset(&illegal);
  sigaddset(&illegal, SIGILL);
  pthread_sigmask(SIG_UNBLOCK, &illegal, &previous_mask);

  sigjmp_buf jump;
  volatile BOOL ran = FALSE;
  if (sigsetjmp(jump, 1) == 0) {
    probe_jump = &jump;
    instruction();
    ran = TRUE;
  }
  probe_jump = nullptr;
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGILL, &previous_sigill, nullptr);
  return ran;
}

}  // extern "C"
