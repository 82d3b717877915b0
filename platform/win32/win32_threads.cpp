// Threads, events, critical sections, waits, sleeps and the performance counter on pthreads.
#include <errno.h>
#include <limits.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "win32.h"

namespace {

thread_local DWORD last_error = ERROR_SUCCESS;

// The pseudo-handle of the calling thread, as Windows gives it.
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
constexpr uint32_t kObjectMagic = 0x57334f42;  // marks a live object of this layer

enum class kind { thread, event };

// A waitable object. References: one for the handle, one per call in progress on it (and for a thread, one for
// the running thread itself), so that closing a handle while another thread waits on it never frees memory in
// use.
struct kernel_object {
  explicit kernel_object(kind k, int initial_refs) : object_kind(k), refs(initial_refs) {}
  virtual ~kernel_object() { magic = 0; }

  uint32_t magic = kObjectMagic;
  const kind object_kind;
  std::atomic<int> refs;
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;  // guarded by mutex
};

struct thread_object final : kernel_object {
  thread_object() : kernel_object(kind::thread, 2) {}
  pthread_t thread{};
  pid_t tid = 0;
  bool started = false;      // guarded by mutex
  DWORD suspend_count = 0;   // guarded by mutex
  DWORD exit_code = STILL_ACTIVE;
  std::atomic<bool> joined_or_detached{false};
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
};

struct event_object final : kernel_object {
  explicit event_object(bool manual) : kernel_object(kind::event, 1), manual_reset(manual) {}
  const bool manual_reset;
};

void release(kernel_object* object) {
  if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

bool is_real_handle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && handle != kCurrentThread;
}

kernel_object* object_of(HANDLE handle) {
  if (!is_real_handle(handle)) return nullptr;
  auto* object = static_cast<kernel_object*>(handle);
  return object->magic == kObjectMagic ? object : nullptr;
}

template <typename T>
T* typed(HANDLE handle, kind k) {
  kernel_object* object = object_of(handle);
  if (!object || object->object_kind != k) {
    last_error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return static_cast<T*>(object);
}

pid_t current_tid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void* thread_main(void* argument) {
  auto* self = static_cast<thread_object*>(argument);
  {
    std::unique_lock lock(self->mutex);
    self->tid = current_tid();
    self->started = true;
    self->changed.notify_all();
    self->changed.wait(lock, [self] { return self->suspend_count == 0; });
  }
  const DWORD code = self->start(self->parameter);
  {
    std::lock_guard lock(self->mutex);
    self->exit_code = code;
    self->signalled = true;
    self->changed.notify_all();
  }
  release(self);
  return nullptr;
}

// Nice values: the process's own nice is normal; the steps are wide enough that the scheduler tells them apart.
int base_nice() {
  static const int nice = [] {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? value : 0;
  }();
  return nice;
}

bool nice_for_priority(int priority, int& nice) {
  const int base = base_nice();
  switch (priority) {
    case THREAD_PRIORITY_IDLE: nice = 19; break;
    case THREAD_PRIORITY_LOWEST: nice = base + 10; break;
    case THREAD_PRIORITY_BELOW_NORMAL: nice = base + 5; break;
    case THREAD_PRIORITY_NORMAL: nice = base; break;
    case THREAD_PRIORITY_ABOVE_NORMAL: nice = base - 5; break;
    case THREAD_PRIORITY_HIGHEST: nice = base - 10; break;
    case THREAD_PRIORITY_TIME_CRITICAL: nice = -20; break;
    default: return false;
  }
  nice = std::clamp(nice, -20, 19);
  return true;
}

}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) { return last_error; }
void WINAPI SetLastError(DWORD error) { last_error = error; }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD creation_flags, LPDWORD thread_id) {
  if (!start) {
    last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  auto* object = new (std::nothrow) thread_object;
  if (!object) {
    last_error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  object->start = start;
  object->parameter = parameter;
  object->suspend_count = (creation_flags & CREATE_SUSPENDED) ? 1 : 0;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stack_size) pthread_attr_setstacksize(&attributes, std::max<size_t>(stack_size, PTHREAD_STACK_MIN));
  const int failure = pthread_create(&object->thread, &attributes, thread_main, object);
  pthread_attr_destroy(&attributes);
  if (failure) {
    delete object;
    last_error = failure == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // Wait for the thread's id so that priorities can be set while it is still suspended.
  std::unique_lock lock(object->mutex);
  object->changed.wait(lock, [object] { return object->started; });
  if (thread_id) *thread_id = static_cast<DWORD>(object->tid);
  return object;
}

DWORD WINAPI ResumeThread(HANDLE thread) {
  auto* object = typed<thread_object>(thread, kind::thread);
  if (!object) return static_cast<DWORD>(-1);
  std::lock_guard lock(object->mutex);
  const DWORD previous = object->suspend_count;
  if (previous > 0 && --object->suspend_count == 0) object->changed.notify_all();
  return previous;
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
  pid_t tid = 0;
  if (thread == kCurrentThread) {
    tid = current_tid();
  } else {
    auto* object = typed<thread_object>(thread, kind::thread);
    if (!object) return FALSE;
    tid = object->tid;
  }
  int nice = 0;
  if (!nice_for_priority(priority, nice)) {
    last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  const bool lowering = errno == 0 && nice >= current;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return TRUE;
  // Lowering is always allowed on Windows; an OS that refuses it leaves the thread where it was, no harm done.
  if (lowering) return TRUE;
  last_error = ERROR_ACCESS_DENIED;
  return FALSE;
}

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(current_tid()); }

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  auto* object = typed<thread_object>(thread, kind::thread);
  if (!object || !exit_code) return FALSE;
  std::lock_guard lock(object->mutex);
  *exit_code = object->signalled ? object->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  kernel_object* object = object_of(handle);
  if (!object) {
    last_error = ERROR_INVALID_HANDLE;
    return WAIT_FAILED;
  }
  object->refs.fetch_add(1, std::memory_order_relaxed);
  bool got_it = false;
  {
    std::unique_lock lock(object->mutex);
    auto ready = [object] { return object->signalled; };
    if (milliseconds == INFINITE) {
      object->changed.wait(lock, ready);
      got_it = true;
    } else {
      got_it = object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    }
    if (got_it && object->object_kind == kind::event && !static_cast<event_object*>(object)->manual_reset)
      object->signalled = false;
  }
  if (got_it && object->object_kind == kind::thread) {
    // Joining makes sure the thread has left this library's code, which a host may unload right after.
    auto* thread = static_cast<thread_object*>(object);
    if (!thread->joined_or_detached.exchange(true)) pthread_join(thread->thread, nullptr);
  }
  release(object);
  return got_it ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (handle == kCurrentThread) return TRUE;
  kernel_object* object = object_of(handle);
  if (!object) {
    last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (object->object_kind == kind::thread) {
    auto* thread = static_cast<thread_object*>(object);
    if (!thread->joined_or_detached.exchange(true)) pthread_detach(thread->thread);
  }
  release(object);
  return TRUE;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  auto* object = new (std::nothrow) event_object(manual_reset != FALSE);
  if (!object) {
    last_error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  object->signalled = initial_state != FALSE;
  return object;
}

BOOL WINAPI SetEvent(HANDLE handle) {
  auto* object = typed<event_object>(handle, kind::event);
  if (!object) return FALSE;
  std::lock_guard lock(object->mutex);
  object->signalled = true;
  if (object->manual_reset)
    object->changed.notify_all();
  else
    object->changed.notify_one();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE handle) {
  auto* object = typed<event_object>(handle, kind::event);
  if (!object) return FALSE;
  std::lock_guard lock(object->mutex);
  object->signalled = false;
  return TRUE;
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(&section->mutex); }
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(&section->mutex); }
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// The kernel's timers are already fine-grained; the calls only check their argument as Windows does.
MMRESULT WINAPI timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
MMRESULT WINAPI timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

}  // extern "C"
