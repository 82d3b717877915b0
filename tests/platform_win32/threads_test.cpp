// Threads created suspended, priorities, auto-reset events, recursive critical sections, waits and counters.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>

#include "wait_for.h"
#include "win32.h"

namespace {

struct counter_job {
  std::atomic<int> runs{0};
  HANDLE go = nullptr;  // when set, the thread waits for it first
  std::atomic<bool> left{false};  // count_once_then_leave: the thread has ended
};

DWORD WINAPI count_once(LPVOID argument) {
  auto* job = static_cast<counter_job*>(argument);
  if (job->go) WaitForSingleObject(job->go, INFINITE);
  job->runs.fetch_add(1);
  return 7;
}

// Sets a flag as its thread ends: thread-local objects are destroyed once the thread's start routine, the
// layer's own around ours included, has returned.
struct exit_mark {
  std::atomic<bool>* left = nullptr;
  ~exit_mark() {
    if (left) left->store(true);
  }
};

// count_once, and `left` set once the thread has ended, for a thread whose handle is gone.
DWORD WINAPI count_once_then_leave(LPVOID argument) {
  thread_local exit_mark mark;
  mark.left = &static_cast<counter_job*>(argument)->left;
  return count_once(argument);
}

TEST(Threads, CreatedSuspendedRunsOnlyAfterResume) {
  counter_job job;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, count_once, &job, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(thread, 100), WAIT_TIMEOUT);
  EXPECT_EQ(job.runs.load(), 0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(job.runs.load(), 1);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(ResumeThread(thread), 0u);  // not suspended any more
  // An ended thread stays signalled for every later wait.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, RunsAtOnceWithoutTheSuspendFlag) {
  counter_job job;
  HANDLE thread = CreateThread(nullptr, 64 * 1024, count_once, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(job.runs.load(), 1);
  CloseHandle(thread);
}

// Closing the handle of a running thread lets it run to its end on its own.
TEST(Threads, HandleMayBeClosedWhileTheThreadRuns) {
  counter_job job;
  job.go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, count_once_then_leave, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  SetEvent(job.go);
  EXPECT_TRUE(wait_for([&] { return job.left.load(); }));  // the event goes only once the thread has left
  EXPECT_EQ(job.runs.load(), 1);
  CloseHandle(job.go);
}

struct priority_probe {
  int nice = 0;
};

DWORD WINAPI read_nice(LPVOID argument) {
  errno = 0;
  static_cast<priority_probe*>(argument)->nice = getpriority(PRIO_PROCESS, 0);
  return 0;
}

TEST(Threads, LoweringPriorityAlwaysSucceedsAndApplies) {
  errno = 0;
  const int base = getpriority(PRIO_PROCESS, 0);
  priority_probe probe;
  HANDLE thread = CreateThread(nullptr, 0, read_nice, &probe, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (base <= 9) {
    EXPECT_GT(probe.nice, base) << "the lowered thread runs nicer";
  }
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), base) << "the creating thread keeps its priority";
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 99)) << "not a priority";
  EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
}

struct waiter_job {
  HANDLE event = nullptr;
  std::atomic<int> wakes{0};
  std::atomic<bool> stop{false};
};

DWORD WINAPI wait_loop(LPVOID argument) {
  auto* job = static_cast<waiter_job*>(argument);
  while (!job->stop.load()) {
    if (WaitForSingleObject(job->event, INFINITE) != WAIT_OBJECT_0) return 1;
    if (job->stop.load()) break;
    job->wakes.fetch_add(1);
  }
  return 0;
}

// Each event wakes only its own waiter, exactly once per signal that finds it waiting.
TEST(Events, WakeOnlyTheirOwnWaiter) {
  waiter_job first, second;
  // The same name for both: it must not make them one event.
  first.event = CreateEventA(nullptr, FALSE, FALSE, "IR Thread 1");
  second.event = CreateEventA(nullptr, FALSE, FALSE, "IR Thread 1");
  ASSERT_NE(first.event, nullptr);
  ASSERT_NE(second.event, first.event);
  HANDLE a = CreateThread(nullptr, 0, wait_loop, &first, 0, nullptr);
  HANDLE b = CreateThread(nullptr, 0, wait_loop, &second, 0, nullptr);

  SetEvent(first.event);
  EXPECT_TRUE(wait_for([&] { return first.wakes.load() >= 1; }));
  // The wake reset the event: nothing is left for a second wake of either waiter.
  EXPECT_EQ(WaitForSingleObject(first.event, 0), WAIT_TIMEOUT);

  for (waiter_job* job : {&first, &second}) {
    job->stop.store(true);
    SetEvent(job->event);
  }
  EXPECT_EQ(WaitForSingleObject(a, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 10000), WAIT_OBJECT_0);
  // Counted once both have ended: a wake the stop signals do not explain would show here.
  EXPECT_EQ(first.wakes.load(), 1);
  EXPECT_EQ(second.wakes.load(), 0);
  for (HANDLE h : {a, b, first.event, second.event}) CloseHandle(h);
}

TEST(Events, SignalsBeforeAWaitCountAsOne) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "created non-signalled";
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT) << "the wait reset it";
  SetEvent(event);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Events, ManualResetStaysSignalled) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Events, TimeoutWaitsAboutAsLongAsAsked) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
  CloseHandle(event);
}

TEST(Events, BadHandlesFail) {
  EXPECT_FALSE(SetEvent(nullptr));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(ResumeThread(event), static_cast<DWORD>(-1)) << "an event is not a thread";
  CloseHandle(event);
}

struct section_job {
  CRITICAL_SECTION section;
  int shared = 0;
};

DWORD WINAPI add_many(LPVOID argument) {
  auto* job = static_cast<section_job*>(argument);
  for (int i = 0; i < 10000; ++i) {
    EnterCriticalSection(&job->section);
    EnterCriticalSection(&job->section);  // the owner may enter again
    ++job->shared;
    LeaveCriticalSection(&job->section);
    LeaveCriticalSection(&job->section);
  }
  return 0;
}

TEST(CriticalSections, AreRecursiveAndExclusive) {
  section_job job;
  InitializeCriticalSection(&job.section);
  HANDLE threads[4];
  for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, add_many, &job, 0, nullptr);
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  EXPECT_EQ(job.shared, 40000);
  DeleteCriticalSection(&job.section);
}

TEST(Timing, SleepAndCounters) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  Sleep(20);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  Sleep(0);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_GE(static_cast<double>(after.QuadPart - before.QuadPart) / static_cast<double>(frequency.QuadPart), 0.020);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

}  // namespace
