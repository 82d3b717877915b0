// The root folder, message boxes, the shell, libraries, aligned memory and the instruction probe.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "message_boxes.h"
#include "scoped_env.h"
#include "temp_root.h"
#include "wait_for.h"
#include "win32.h"

namespace {

// Checks the Win32 calls that the platform layer answers on Linux: the Windows folder, message
// boxes, opening an address, loading libraries, aligned memory and probing processor instructions.
// Tests steer the calls through environment variables, a temporary root and replaceable handlers,
// then look at return values, the message log or files left by a script. Environment, handlers and
// signal mask belong to the process or thread rather than to a test, so whatever a test changes
// has to be put back before the next one.
std::string windows_folder() {
  char buffer[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  // On success the length excludes the terminating zero; for a buffer that is too small it is the
  // size needed. A length equal to the buffer size is therefore a failure too.
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : "(failed)";
}

TEST(RootFolder, FollowsTheEnvironment) {
  temp_root root;
  EXPECT_EQ(windows_folder(), root.path() + "/windows");
  {
    // Objects in this block are destroyed in reverse order, which matters because TESSARY_ROOT and
    // XDG_DATA_HOME are each set twice. After the block the temporary root must apply again, as
    // the check of the small buffer uses it.
    scoped_env unset_root("TESSARY_ROOT", nullptr);
    // The trailing slash must not show up doubled in the result.
    scoped_env data("XDG_DATA_HOME", "/data/home/");
    EXPECT_EQ(windows_folder(), "/data/home/tessary/windows");
    scoped_env relative("XDG_DATA_HOME", "relative/dir");
    scoped_env home("HOME", "/home/someone");
    EXPECT_EQ(windows_folder(), "/home/someone/.local/share/tessary/windows") << "a relative XDG_DATA_HOME is ignored";
    scoped_env empty("TESSARY_ROOT", "");
    EXPECT_EQ(windows_folder(), "/home/someone/.local/share/tessary/windows") << "an empty root counts as unset";
  }
  // Filled beforehand, so a buffer that was emptied can be told from one that was never touched.
  char small[4] = "xyz";
  // The 1 is for the terminating zero: a buffer of exactly this size would be enough.
  EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), root.path().size() + strlen("/windows") + 1);
  EXPECT_STREQ(small, "") << "a buffer too small is left empty, never unterminated";
}

class MessageBoxes : public ::testing::Test {
 protected:
  // Runs even when a test fails, so a handler cannot stay behind and answer the boxes of later
  // tests.
  void TearDown() override { win32_set_message_box_handler(nullptr, nullptr); }
  temp_root root;
};

TEST_F(MessageBoxes, AnswerWithoutAskingAndLogTheBox) {
  EXPECT_EQ(MessageBoxA(nullptr, "Something failed: Seen during constructor", "Quorbel: Tessary",
                        MB_OK | MB_ICONERROR | MB_SETFOREGROUND),
            IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Line one\nLine two", "Quorbel: Tessary",
                        MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND),
            IDCANCEL);
  const std::string log = root.read("log/messages.log");
  // The search starts at the closing bracket, so whatever the entry has in front of it is not
  // compared. The empty line at the end belongs to the entry and separates it from the next.
  EXPECT_NE(log.find("] Quorbel: Tessary (error, OK -> OK)\nSomething failed: Seen during constructor\n\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("] Quorbel: Tessary (information, OK/Cancel -> Cancel)\nLine one\nLine two\n\n"),
            std::string::npos)
      << log;
  EXPECT_LT(log.find("Something failed"), log.find("Line one")) << "appended in order";
}

TEST_F(MessageBoxes, DefaultAnswersPerButtons) {
  const std::pair<UINT, int> answers[] = {{MB_OK, IDOK},       {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO},
                                          {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL},
                                          {MB_ABORTRETRYIGNORE, IDABORT}};
  // The icon bits are added to show that the answer depends on the buttons alone; comparing the
  // whole type with MB_OKCANCEL, for example, would no longer match.
  for (auto [type, answer] : answers) EXPECT_EQ(win32_default_message_box_answer(type | MB_ICONWARNING), answer);
}

TEST_F(MessageBoxes, HandlerRecordsAndAnswers) {
  {
    message_box_recorder boxes;
    // Applies to one box only. The second box below has no answer prepared and gets the default,
    // Cancel.
    boxes.answer_next(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Press OK", "Quorbel: Tessary", MB_OKCANCEL | MB_ICONINFORMATION), IDOK);
    // Null is accepted for both texts: the recorder then sees an empty text and the caption
    // "Error".
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OKCANCEL), IDCANCEL) << "unscripted: the default answer";
    const auto all = boxes.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "Press OK");
    EXPECT_EQ(all[0].caption, "Quorbel: Tessary");
    EXPECT_EQ(all[0].type, MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_EQ(all[0].answer, IDOK);
    EXPECT_EQ(all[1].text, "");
    EXPECT_EQ(all[1].caption, "Error");
    EXPECT_NE(root.read("log/messages.log").find("(information, OK/Cancel -> OK)\nPress OK"), std::string::npos)
        << "boxes are logged with a handler too";
  }
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL) << "the recorder is gone with its scope";
}

// Boxes from several threads never block and their entries stay whole.
TEST_F(MessageBoxes, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i)
        MessageBoxA(nullptr, ("box " + std::to_string(t) + "-" + std::to_string(i)).c_str(), "T", MB_OK);
    });
  for (auto& thread : threads) thread.join();
  const std::string log = root.read("log/messages.log");
  size_t entries = 0;
  // The pattern spans the end of the heading and the start of the text, so an entry broken up by
  // another thread would not be counted. 4 threads with 20 boxes must give 80.
  for (size_t at = log.find("] T (no icon, OK -> OK)\nbox "); at != std::string::npos;
       at = log.find("] T (no icon, OK -> OK)\nbox ", at + 1))
    ++entries;
  EXPECT_EQ(entries, 80u);
}

// ShellExecuteA through a stand-in xdg-open that records its arguments, one per line.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script writes to opened.tmp and renames it when done, so a test that sees the file
    // "opened" sees all of it. The quoted "$@" keeps each argument whole, with one line for each.
    root.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                   root.file("opened.tmp") + "\"\nmv \"" + root.file("opened.tmp") + "\" \"" +
                                   root.file("opened") + "\"\n");
    // Without the execute permission the script could not be started through PATH.
    chmod(root.file("bin/xdg-open").c_str(), 0755);
  }

  // What the stand-in recorded, once it has run.
  std::string opened() {
    // The script runs in a process of its own and may finish after ShellExecuteA has returned,
    // hence the wait.
    wait_for([&] { return root.exists("opened"); });
    return root.read("opened");
  }

  temp_root root;
  // Remembers the real PATH and restores it when the fixture is destroyed, which also covers the
  // direct setenv in use_fake_path.
  scoped_env path{"PATH", nullptr};
  // The script's folder comes first so that it wins over an installed xdg-open. The system folders
  // stay because the script needs mv.
  void use_fake_path() { setenv("PATH", (root.file("bin") + ":/usr/bin:/bin").c_str(), 1); }
};

TEST_F(Shell, OpensTheAddressAsOneArgumentWhenADisplayIsSet) {
  use_fake_path();
  scoped_env display("DISPLAY", ":0");
  // The ampersand, the semicolon, the $(...) and the space would each be acted on by a shell.
  // Arriving as one unchanged line shows that the address was passed directly as an argument.
  const char* url = "https://example.org/donate?a=1&b=$(touch pwned);x y";
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteA reports success as a value above 32; values up to 32 are errors.
  EXPECT_GT(result, 32);
  EXPECT_EQ(opened(), std::string(url) + "\n");
  EXPECT_FALSE(root.exists("pwned"));
}

TEST_F(Shell, RunsNothingWithoutADisplayOrForOtherVerbs) {
  use_fake_path();
  {
    scoped_env display("DISPLAY", nullptr);
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "https://example.org", nullptr, nullptr, 1)),
              32);
  }
  // With a display set again, the refusals that follow can only come from the verb or the file
  // argument.
  scoped_env display("DISPLAY", ":0");
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "print", "https://example.org", nullptr, nullptr, 1)),
            32);
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 1)), 32)
      << "no option smuggled in as the file";
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1)), 32);
  // One call that does run the stand-in: what it records first is its own address, so none of the refused
  // calls above started it.
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "https://example.org/last", nullptr, nullptr, 1)),
            32);
  EXPECT_EQ(opened(), "https://example.org/last\n");
}

TEST(Windows, NoForegroundWindow) {
  EXPECT_EQ(GetAncestor(GetForegroundWindow(), GA_ROOTOWNER), nullptr);
  // Just a number in the form of a handle, with no window behind it. Such a handle counts as its
  // own root.
  HWND some = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(GetAncestor(some, GA_ROOT), some);
}

using cos_fn = double (*)(double);

TEST(Libraries, LoadByPathAndFindSymbols) {
  HMODULE math = LoadLibraryA("libm.so.6");
  ASSERT_NE(math, nullptr);
  auto cosine = reinterpret_cast<cos_fn>(GetProcAddress(math, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(math, "no_such_symbol"), nullptr);
  // Has to follow the failed lookup directly, since a later call may replace the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(math));

  temp_root root;
  // The file exists but is no library, so loading must fail on its content; the next call covers a
  // file that is absent.
  root.write("windows/system32/nvapi.dll", "not a library");
  EXPECT_EQ(LoadLibraryA(root.file("windows/system32/nvapi.dll").c_str()), nullptr);
  EXPECT_EQ(LoadLibraryA(root.file("windows/system32/missing.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(AlignedMemory, AlignsAndRefusesBadAlignments) {
  // 1 and 2 are smaller than a pointer, and posix_memalign on its own would refuse them, yet they
  // are valid here.
  for (size_t alignment : {1, 2, 8, 16, 32, 64, 4096}) {
    void* block = _aligned_malloc(100, alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
    memset(block, 0xAB, 100);
    _aligned_free(block);
  }
  // A size of 0 still gives a pointer that is not null and has to be freed, so callers can keep
  // treating null as failure.
  void* empty = _aligned_malloc(0, 32);
  EXPECT_NE(empty, nullptr);
  _aligned_free(empty);
  // 24 is a multiple of 8 but not a power of two, and neither is 0; both are refused with null.
  EXPECT_EQ(_aligned_malloc(16, 24), nullptr);
  EXPECT_EQ(_aligned_malloc(16, 0), nullptr);
  _aligned_free(nullptr);
}

// An SSE instruction that overwrites xmm0, which is why that register is declared as changed; xmm1
// is only read.
void run_orps() { __asm__ volatile("orps %%xmm1, %%xmm0" ::: "xmm0"); }
void run_nothing() {}
// ud2 is defined to raise an invalid opcode fault on every x86 processor, which Linux delivers as
// SIGILL.
void run_illegal() { __asm__ volatile("ud2"); }

BOOL refuse_everything(void (*)(void)) { return FALSE; }

TEST(InstructionProbe, CatchesIllegalInstructions) {
  EXPECT_TRUE(win32_probe_instruction(run_orps));
  EXPECT_TRUE(win32_probe_instruction(run_nothing));
  EXPECT_FALSE(win32_probe_instruction(run_illegal));
  EXPECT_FALSE(win32_probe_instruction(run_illegal)) << "the handler is in place again for the next probe";
  // A probe that succeeds after two faults shows that a caught fault does not colour later
  // answers.
  EXPECT_TRUE(win32_probe_instruction(run_orps));
  EXPECT_FALSE(win32_probe_instruction(nullptr));
}

// A host may run its threads with SIGILL blocked; the probe must still catch the fault, and keep the mask.
TEST(InstructionProbe, WorksWithSigillBlocked) {
  sigset_t illegal, previous, now;
  sigemptyset(&illegal);
  sigaddset(&illegal, SIGILL);
  // When a fault raises SIGILL while it is blocked, Linux ends the process instead of calling the
  // handler. The probe therefore has to unblock it for its own run and restore the mask
  // afterwards.
  pthread_sigmask(SIG_BLOCK, &illegal, &previous);
  EXPECT_FALSE(win32_probe_instruction(run_illegal));
  // With a null set this changes nothing and only reads the current mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_TRUE(sigismember(&now, SIGILL));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TEST(InstructionProbe, ProbesFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 50; ++i) {
        // Signal handlers are shared by the whole process, so a fault in one thread could disturb
        // a probe in another. Mixing failing and passing probes makes a swapped answer visible.
        wrong += win32_probe_instruction(run_illegal) != FALSE;
        wrong += win32_probe_instruction(run_orps) != TRUE;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(InstructionProbe, TestsCanPresentAnotherProcessor) {
  win32_set_probe_handler(refuse_everything);
  EXPECT_FALSE(win32_probe_instruction(run_orps));
  // Null brings back the real probe; otherwise later probes in this process would be refused too.
  win32_set_probe_handler(nullptr);
  EXPECT_TRUE(win32_probe_instruction(run_orps));
}

}  // namespace
