// The four registry settings: hive order, stored form, parsing, bounds and the numbered failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <stdexcept>
#include <string>

#include "failure_of.h"
#include "processes.h"
#include "settings.h"
#include "temp_root.h"
#include "win32.h"

namespace {

// Checks the registry settings through their getters and setters, with a temporary root holding
// the hive files of the machine (HKLM) and the user (HKCU). Most tests plant values with
// write_settings or store, call a function and compare its result, the raw stored bytes or the
// numbered message it fails with. Reads of latency and runs prefer the user's value and fall back
// to the machine's; writes go to the user's hive. Bounds are applied on reading, so a stored text
// and the number read from it can differ. The last tests count from several threads and processes
// at once.
const char kKey[] = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)";

// The tests compare this text as a whole, so a change of wording or of a step number in the
// settings functions must be made here too.
std::string loading_error(int step) {
  return "Registry settings loading error #" + std::to_string(step) +
         ". Please contact technical support. Processing will be disabled and plugin locked.";
}

// The runs functions carry the word Runs in their message, so their step 1 cannot be mistaken for
// step 1 of the other settings.
std::string runs_error(int step) {
  return "Registry settings loading error Runs #" + std::to_string(step) +
         ". Please contact technical support. Processing will be disabled and plugin locked.";
}

// Stores exact bytes as REG_SZ, the way a hand-made or foreign installation may have them.
void store(HKEY hive, const char* name, const std::string& bytes) {
  // ASSERT_EQ can only be used in a function returning void. A failure there leaves store alone;
  // the test that called it runs on.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(hive, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is that of the string, with no 1 added for a terminating zero. The caller decides
  // whether a zero is stored by putting it into bytes.
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Returns the data exactly as long as the registry reports it, including a terminating zero if one
// was stored. Failures come back as bracketed words, so a comparison fails with readable text;
// data over 256 bytes also ends as "(no value)".
std::string stored(HKEY hive, const char* name, DWORD* type) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char data[256];
  DWORD size = sizeof data;
  const LSTATUS status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(data, size) : "(no value)";
}

class Settings : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with its own root and no hives
  // left by another test.
  temp_root root;
};

TEST_F(Settings, UserLatencyWinsUntilItIsDeleted) {
  root.write_settings("HKLM", {{"Latency", "4096"}});
  root.write_settings("HKCU", {{"Latency", "8192"}});
  EXPECT_EQ(get_latency_setting(), 8192);

  // Deletes the value but leaves the user's key in place, so the second read must fall back
  // because of the missing value, not a missing key.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "Latency"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(get_latency_setting(), 4096);
}

// The user's key exists here but holds only another value. Finding the key is therefore not enough
// to choose the user's hive; the wanted value must be in it.
TEST_F(Settings, UserKeyWithoutTheValueFallsBackToMachine) {
  root.write_settings("HKLM", {{"Latency", "2048"}, {"Runs", "7"}});
  root.write_settings("HKCU", {{"Other", "1"}});
  EXPECT_EQ(get_latency_setting(), 2048);
  EXPECT_EQ(get_runs_setting(), 7);
}

// One text and what each of the three getters must make of it. Out of bounds reads as -1 for
// latency and block size, but as 0 for runs.
struct text_case {
  const char* text;
  int latency;
  int block_size;
  int runs;
};

// Each text stored with and without its terminating zero reads the same.
TEST_F(Settings, ParsesAndBoundsLikeTheCLibrary) {
  // The rows sit on both sides of each upper bound: 131071, 262143 and 15999 are kept, and the
  // next number is refused. Text without leading digits gives 0, while " 512a" gives 512 because
  // parsing skips leading space and stops at the letter. 4294967296 is 2 to the power 32: cut to
  // 32 bits it would become 0, an allowed value, so the expected -1 shows that the bounds see the
  // full number.
  const text_case cases[] = {
      {"131071", 131071, 131071, 0},
      {"131072", -1, 131072, 0},
      {"-5", -1, -1, 0},
      {"abc", 0, 0, 0},
      {"", 0, 0, 0},
      {" 512a", 512, 512, 512},
      {"\t+64", 64, 64, 64},
      {"262143", -1, 262143, 0},
      {"262144", -1, -1, 0},
      {"15999", 15999, 15999, 15999},
      {"16000", 16000, 16000, 0},
      {"-1", -1, -1, 0},
      {"0", 0, 0, 0},
      // Beyond 32 bits stays beyond the bounds instead of wrapping into them.
      {"4294967296", -1, -1, 0},
      {"-4294967296", -1, -1, 0},
  };
  for (const auto& c : cases) {
    for (bool terminated : {false, true}) {
      SCOPED_TRACE(std::string("text '") + c.text + "'" + (terminated ? " with zero" : " without zero"));
      std::string bytes = c.text;
      // Appends a real zero byte that counts in size(). For the empty text this is the difference
      // between storing no bytes and storing one.
      if (terminated) bytes += '\0';
      store(HKEY_LOCAL_MACHINE, "Latency", bytes);
      store(HKEY_LOCAL_MACHINE, "CudaBlockSize", bytes);
      store(HKEY_LOCAL_MACHINE, "Runs", bytes);
      EXPECT_EQ(get_latency_setting(), c.latency);
      EXPECT_EQ(get_cuda_block_size_setting(), c.block_size);
      EXPECT_EQ(get_runs_setting(), c.runs);
    }
  }
}

TEST_F(Settings, TextEndsAtAZeroInsideTheData) {
  // The literal is split because "\034" would be read as one octal character. The 5 bytes are 1,
  // 2, zero, 3 and 4, and the digits after the zero must not turn 12 into 1234.
  store(HKEY_LOCAL_MACHINE, "Latency", std::string("12\0" "34", 5));
  EXPECT_EQ(get_latency_setting(), 12);
}

TEST_F(Settings, RunsAreWrittenAsBareDigitsForTheUser) {
  root.write_settings("HKLM", {{"Runs", "3"}});
  EXPECT_TRUE(set_runs_setting(29));
  DWORD type = REG_NONE;
  // Two bytes, without a terminating zero, unlike the "3" that write_settings stored with one. The
  // comparison further down shows that the machine's value was left as it was.
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "Runs", &type), "29");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(get_runs_setting(), 29);
  EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "Runs", &type), std::string("3\0", 2));

  // The setter does not apply the bounds: -65536 is stored as given, and only the getter turns it
  // into -1.
  EXPECT_TRUE(set_latency_setting(-65536));
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "Latency", &type), "-65536");
  EXPECT_EQ(get_latency_setting(), -1);
}

// 15999 + 1 is stored as 16000, which the getter reads as 0, and the next round stores 1. The
// counter starts again without any special case in the code that adds.
TEST_F(Settings, CounterRollsOverThroughItsBound) {
  root.write_settings("HKLM", {{"Runs", "15999"}});
  set_runs_setting(get_runs_setting() + 1);
  EXPECT_EQ(get_runs_setting(), 0);
  set_runs_setting(get_runs_setting() + 1);
  EXPECT_EQ(get_runs_setting(), 1);
}

TEST_F(Settings, InstallDirIsAppendedExactly) {
  store(HKEY_LOCAL_MACHINE, "InstallDir", "/opt/Tessary/");
  std::string dir = "prefix:";
  EXPECT_TRUE(get_install_dir(dir));
  EXPECT_EQ(dir, "prefix:/opt/Tessary/");

  // Seven characters and a terminating zero make 8 bytes. The zero must not reach the string,
  // where it would end up in the middle of any path built from it.
  store(HKEY_LOCAL_MACHINE, "InstallDir", std::string("/opt/T/\0", 8));
  // Needed because get_install_dir appends; the earlier path would otherwise stay in front.
  dir.clear();
  get_install_dir(dir);
  EXPECT_EQ(dir, "/opt/T/");
  EXPECT_EQ(dir.size(), 7u);
}

// Step 1 is the missing key, so the function never got as far as looking for the value: the user's
// hive was not consulted.
TEST_F(Settings, InstallDirIsReadFromTheMachineOnly) {
  root.write_settings("HKCU", {{"InstallDir", "/user/"}});
  EXPECT_EQ(failure_of([] {
              std::string dir;
              get_install_dir(dir);
            }),
            loading_error(1));
}

struct failure_case {
  const char* name;
  std::function<void()> call;
  std::string missing_key;    // no key in any hive
  std::string missing_value;  // the key without the value
};

// Each function names the failing step by its own number.
TEST_F(Settings, FailuresNameTheirStep) {
  // The numbers are not shared between functions. Step 1 means a missing key for the install
  // folder and block size, but a missing value for latency, so the message alone does not tell
  // which function failed.
  const failure_case cases[] = {
      {"get_install_dir", [] { std::string dir; get_install_dir(dir); }, loading_error(1), loading_error(2)},
      {"get_latency_setting", [] { get_latency_setting(); }, loading_error(0), loading_error(1)},
      {"get_cuda_block_size_setting", [] { get_cuda_block_size_setting(); }, loading_error(1), loading_error(6)},
      {"get_runs_setting", [] { get_runs_setting(); }, runs_error(1), runs_error(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.call), c.missing_key) << "no hives at all";
    // Creates the hive with a different key, to tell a hive that lacks the key from one that does
    // not exist. Both must give the same step.
    root.write_settings("HKLM", {{"Unrelated", "1"}}, "SOFTWARE\\Other");
    EXPECT_EQ(failure_of(c.call), c.missing_key) << "hive without the key";
    root.write_settings("HKLM", {{"Unrelated", "1"}});
    // Both hives now have the key, so neither the user's nor the machine's can supply the value.
    root.write_settings("HKCU", {{"Unrelated", "1"}});
    EXPECT_EQ(failure_of(c.call), c.missing_value) << "key without the value";
    // Removes both hives so that the next function again starts with none; its first check depends
    // on that.
    std::filesystem::remove(root.file("registry/HKLM.reg"));
    std::filesystem::remove(root.file("registry/HKCU.reg"));
  }
}

TEST_F(Settings, MalformedMachineHiveFailsCleanly) {
  // The closing quote after 8192 is missing. The key's own line is well formed, yet the expected
  // steps are those for a missing key: one bad line makes the whole hive unreadable.
  root.write("registry/HKLM.reg", "Windows Registry Editor Version 5.00\n\n[SOFTWARE\\Quorbel\\Tessary (Vanta "
                                  "Edition)]\n\"Latency\"=\"8192\n");
  EXPECT_EQ(failure_of([] { get_latency_setting(); }), loading_error(0));
  EXPECT_EQ(failure_of([] { get_runs_setting(); }), runs_error(1));
  EXPECT_EQ(failure_of([] { get_cuda_block_size_setting(); }), loading_error(1));
}

// Reading passes over a broken user hive, but writing must not, since replacing the file would
// destroy whatever it held. The setters fail instead, and the file must stay the same byte for
// byte.
TEST_F(Settings, WritesFailWithTheirNumbersAndLeaveAMalformedHiveAlone) {
  const std::string broken = "not a hive\n";
  root.write("registry/HKCU.reg", broken);
  EXPECT_EQ(failure_of([] { set_runs_setting(1); }), runs_error(4));
  EXPECT_EQ(failure_of([] { set_latency_setting(1); }), loading_error(6));
  EXPECT_EQ(root.read("registry/HKCU.reg"), broken);
}

// A user hive that cannot be read counts as absent for the choice of hive; the machine's value is used.
TEST_F(Settings, UnreadableUserHiveFallsBackToMachine) {
  root.write_settings("HKLM", {{"Latency", "1024"}});
  root.write("registry/HKCU.reg", "garbage");
  EXPECT_EQ(get_latency_setting(), 1024);
}

}  // namespace

namespace {

// With the key in place but the hive not replaceable (its temporary file's name is taken by a folder), the set
// itself fails and the hive keeps its value.
TEST_F(Settings, ValueThatCannotBeSetNamesTheSetStep) {
  root.write_settings("HKCU", {{"Runs", "1"}});
  std::filesystem::create_directory(root.file("registry/HKCU.reg.tmp" + std::to_string(getpid())));
  // One step later than the 4 seen with a malformed hive: here the key can be opened and only
  // storing the value fails.
  EXPECT_EQ(failure_of([] { set_runs_setting(2); }), runs_error(5));
  EXPECT_EQ(failure_of([] { set_latency_setting(2); }), loading_error(7));
  EXPECT_EQ(get_runs_setting(), 1);
}

}  // namespace

namespace {

// The functions hold no state: threads of one process may read and write at once.
TEST_F(Settings, CallsFromSeveralThreadsAtOnce) {
  root.write_settings("HKLM", {{"Latency", "8192"}, {"Runs", "0"}, {"CudaBlockSize", "512"}});
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 25; ++i) {
        try {
          // Each thread writes its own range: 0 to 24, 100 to 124, 200 to 224 and 300 to 324.
          set_runs_setting(t * 100 + i);
          const int runs = get_runs_setting();
          // Another thread may have written in between, so any number from the four ranges is
          // accepted. A mixed or torn text such as 57 is not: 57 % 100 is above 24.
          wrong += runs < 0 || runs >= 400 || runs % 100 >= 25;
          wrong += get_latency_setting() != 8192;
          wrong += get_cuda_block_size_setting() != 512;
        } catch (const std::exception&) {
          // An exception leaving a thread's function would end the whole program through
          // std::terminate, so it is counted instead.
          ++wrong;
        }
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

namespace {

// One start's count: read, add 1, write, read back; the numbered failures in the order of the calls.
TEST_F(Settings, IncrementCountsOnceAndNamesItsFailures) {
  EXPECT_EQ(failure_of([] { increment_runs_setting(); }), runs_error(1)) << "no hives at all";
  root.write_settings("HKLM", {{"Runs", "28"}});
  // Reads 28 from the machine and writes 29 for the user. The next call must start from the user's
  // 29, as the machine still holds 28.
  EXPECT_EQ(increment_runs_setting(), 29);
  DWORD type = REG_NONE;
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "Runs", &type), "29");
  EXPECT_EQ(increment_runs_setting(), 30);
  root.write_settings("HKCU", {{"Runs", "15999"}});
  EXPECT_EQ(increment_runs_setting(), 0);  // 16000 is written and read back as 0
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "Runs", &type), "16000");
  EXPECT_EQ(increment_runs_setting(), 1);

  const std::string broken = "not a hive\n";
  root.write("registry/HKCU.reg", broken);  // read from the machine, then the write fails
  EXPECT_EQ(failure_of([] { increment_runs_setting(); }), runs_error(4));
  EXPECT_EQ(root.read("registry/HKCU.reg"), broken);
}

// Processes that count at the same moment lose nothing: each increment is one step under the per-user
// hive's lock.
TEST_F(Settings, ProcessesCountingTogetherLoseNoCount) {
  // 8 processes with 30 counts make 240, far below 16000, so the total cannot fall back to 0 at
  // the bound.
  constexpr int kProcesses = 8;
  constexpr int kCounts = 30;
  root.write_settings("HKLM", {{"Runs", "0"}});
  // The result travels in the return value, because a process changing a captured variable would
  // change only its own copy. The constants need no capture, being constexpr.
  const int failed = run_together(kProcesses, [](int) {
    int failures = 0;
    for (int i = 0; i < kCounts; ++i) {
      try {
        increment_runs_setting();
      } catch (const std::exception&) {
        ++failures;
      }
    }
    return failures == 0 ? 0 : 1;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(get_runs_setting(), kProcesses * kCounts);
}

// Needs its own test beside the one with processes: a lock that belongs to the process, such as a
// POSIX record lock, does not keep threads of that process apart. The total must be 4 * 25 = 100.
TEST_F(Settings, ThreadsCountingTogetherLoseNoCount) {
  constexpr int kThreads = 4;
  constexpr int kCounts = 25;
  root.write_settings("HKLM", {{"Runs", "0"}});
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&failures] {
      for (int i = 0; i < kCounts; ++i) {
        try {
          increment_runs_setting();
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(get_runs_setting(), kThreads * kCounts);
}

}  // namespace
