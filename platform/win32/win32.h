// The Win32 calls the plug-in makes, implemented on POSIX.
//
// Types, constants and semantics follow the Windows API closely enough that the system's code reads the same on
// both platforms and a Windows build could include the real headers instead. Differences that the callers see:
// - The root folder R is $TESSARY_ROOT when set, else $XDG_DATA_HOME/tessary (default ~/.local/share/tessary).
//   GetWindowsDirectoryA returns R/windows; the registry hives are R/registry/HKLM.reg and R/registry/HKCU.reg.
// - The path separator is '/' (WIN32_SEPARATOR); file names are used exactly as given.
// - MessageBoxA never blocks: it logs the box to standard error and R/log/messages.log and returns the answer a
//   user who cannot be asked would give (IDOK for an OK box, IDCANCEL when there is a Cancel button).
// - Events are private to the process and to their creator: a name never makes two events the same event.
// - Every call may be made from any thread.
#pragma once

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK
#define WIN32_SEPARATOR "/"

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef int64_t LONGLONG;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef LONG LSTATUS;
typedef UINT MMRESULT;
typedef DWORD REGSAM;

typedef void* HANDLE;
typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
// Windows returns INT_PTR here; void keeps casts to the real function types free of warnings.
typedef void(WINAPI* FARPROC)(void);

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);

// A recursive mutex: the owner may enter again and must leave as often as it entered.
typedef struct _CRITICAL_SECTION {
  pthread_mutex_t mutex;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Errors (GetLastError, registry results)
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MORE_DATA 234L
#define ERROR_BADDB 1009L
#define ERROR_KEY_DELETED 1018L
#define ERROR_NOT_SUPPORTED 50L

// Threads and waits
#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

// Registry
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Message boxes
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Windows and the shell
#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD error);

// Threads. The handle of a thread stays valid after the thread ended, until CloseHandle.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creation_flags, LPDWORD thread_id);
// Returns the previous suspend count, or (DWORD)-1 on failure.
DWORD WINAPI ResumeThread(HANDLE thread);
// Lowering a priority never fails (the OS may refuse, the thread then keeps its priority); raising one above
// what the process may have returns FALSE.
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);
HANDLE WINAPI GetCurrentThread(void);
DWORD WINAPI GetCurrentThreadId(void);
BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL WINAPI CloseHandle(HANDLE object);

// Events: the name is accepted and ignored, so that no other instance can reach an event by its name.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL WINAPI SetEvent(HANDLE event);
BOOL WINAPI ResetEvent(HANDLE event);

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Sleep(0) gives up the rest of the time slice.
void WINAPI Sleep(DWORD milliseconds);
MMRESULT WINAPI timeBeginPeriod(UINT period);
MMRESULT WINAPI timeEndPeriod(UINT period);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Files and libraries. Returns the length written (without the zero), the size needed (with the zero) when the
// buffer is too small, 0 on failure.
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
HMODULE WINAPI LoadLibraryA(LPCSTR path);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);

// User interface. There are no windows here: GetForegroundWindow returns null and GetAncestor passes its
// window through.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// "open" (or a null verb) runs xdg-open with the file as its only argument, never through a shell, and only
// when DISPLAY is set. Returns a value above 32 on success.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT show);
HWND WINAPI GetForegroundWindow(void);
HWND WINAPI GetAncestor(HWND window, UINT flags);

// Registry on the text hives under R/registry. Every call reads the hive afresh; writes replace the hive
// atomically under an advisory lock. A missing key or value is ERROR_FILE_NOT_FOUND, a malformed or unreadable
// hive ERROR_BADDB or ERROR_ACCESS_DENIED; no call ever leaves a partly written hive.
LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                               REGSAM access, LPSECURITY_ATTRIBUTES attributes, PHKEY result, LPDWORD disposition);
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD data_size);
LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD data_size);
LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR value_name);
LSTATUS WINAPI RegCloseKey(HKEY key);

// C runtime
void* _aligned_malloc(size_t size, size_t alignment);
void _aligned_free(void* block);

#define CreateEvent CreateEventA
#define GetWindowsDirectory GetWindowsDirectoryA
#define LoadLibrary LoadLibraryA
#define MessageBox MessageBoxA
#define ShellExecute ShellExecuteA
#define RegOpenKeyEx RegOpenKeyExA
#define RegCreateKeyEx RegCreateKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA

// ---- Services of this layer that Windows offers in other forms ----

// Runs `instruction` and reports whether it completed; an illegal instruction (SIGILL) is caught, the POSIX
// form of a structured exception handler around it. Serialised across threads.
BOOL win32_probe_instruction(void (*instruction)(void));
// Tests replace the probe (e.g. to present a processor without SSE); null restores the real one.
typedef BOOL (*win32_probe_handler)(void (*instruction)(void));
void win32_set_probe_handler(win32_probe_handler handler);

// Message boxes: a handler sees every box (after it was logged) and gives the answer; returning 0 gives the
// non-interactive answer. Null removes the handler.
typedef int (*win32_message_box_handler)(HWND owner, LPCSTR text, LPCSTR caption, UINT type, void* context);
void win32_set_message_box_handler(win32_message_box_handler handler, void* context);
// The answer MessageBoxA gives without a handler for a box of this type.
int win32_default_message_box_answer(UINT type);

// Holds a hive's write lock (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE) for the calling thread until the matching
// win32_unlock_registry_hive. Meanwhile writes to that hive from other threads and processes wait and the
// holder's own go through, so a read, a change and a write between the two are one step for every other
// writer. Calls nest. FALSE when the lock cannot be had (no root folder, or its registry folder or lock file
// cannot be made).
BOOL win32_lock_registry_hive(HKEY hive);
void win32_unlock_registry_hive(HKEY hive);

// The root folder R (see above), without a trailing separator; empty when no root can be found.
// Returns the length, or 0 when `size` is too small or no root can be found.
size_t win32_root_folder(char* buffer, size_t size);

#ifdef __cplusplus
}
#endif
