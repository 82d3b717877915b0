// The registry on text hives: the stored form, exact bytes and types, malformed hives, concurrent writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "temp_root.h"
#include "win32.h"

namespace {

const char kKey[] = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)";

class Registry : public ::testing::Test {
 protected:
  HKEY create(HKEY hive, const char* path = kKey) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    return key;
  }

  static LSTATUS set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
  }

  static std::string get(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return "(missing)";
    std::string data(size, '?');
    if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      return "(unreadable)";
    data.resize(size);
    return data;
  }

  temp_root root;
};

TEST_F(Registry, WritesTheRegeditFormWithTheKeyAsSection) {
  HKEY key = create(HKEY_LOCAL_MACHINE);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(set(key, "InstallDir", REG_SZ, std::string("/opt/Tessary/\0", 14)), ERROR_SUCCESS);
  ASSERT_EQ(set(key, "Runs", REG_SZ, "29"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(root.read("registry/HKLM.reg"),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n"
            "\"InstallDir\"=\"/opt/Tessary/\"\n"
            "\"Runs\"=unterminated:\"29\"\n");
  EXPECT_FALSE(root.exists("registry/HKCU.reg"));
}

struct value_case {
  const char* name;
  DWORD type;
  std::string bytes;
  const char* line;  // how the value stands in the hive
};

// Every value comes back with its type and exact bytes, whatever notation the hive needs for it.
TEST_F(Registry, KeepsEveryTypeAndByte) {
  const value_case cases[] = {
      {"Text", REG_SZ, std::string("a \"quoted\" C:\\path\0", 19), "\"Text\"=\"a \\\"quoted\\\" C:\\\\path\""},
      {"Bare", REG_SZ, "8192", "\"Bare\"=unterminated:\"8192\""},
      {"Empty", REG_SZ, "", "\"Empty\"=unterminated:\"\""},
      {"JustZero", REG_SZ, std::string("\0", 1), "\"JustZero\"=\"\""},
      {"Inner", REG_SZ, std::string("a\0b", 3), "\"Inner\"=hex(1):61,00,62"},
      {"Newline", REG_SZ, "a\nb", "\"Newline\"=hex(1):61,0a,62"},
      {"Utf8", REG_SZ, "caf\xc3\xa9", "\"Utf8\"=unterminated:\"caf\xc3\xa9\""},
      {"Word", REG_DWORD, std::string("\x1d\0\0\x80", 4), "\"Word\"=dword:8000001d"},
      {"ShortWord", REG_DWORD, "\x01", "\"ShortWord\"=hex(4):01"},
      {"Blob", REG_BINARY, std::string("\0\xff", 2), "\"Blob\"=hex:00,ff"},
      {"NoBytes", REG_BINARY, "", "\"NoBytes\"=hex:"},
      {"Multi", REG_MULTI_SZ, std::string("a\0\0", 3), "\"Multi\"=hex(7):61,00,00"},
      {"Quad", REG_QWORD, std::string(8, '\x11'), "\"Quad\"=hex(b):11,11,11,11,11,11,11,11"},
      {"", REG_SZ, std::string("default\0", 8), "@=\"default\""},
  };
  HKEY key = create(HKEY_CURRENT_USER);
  for (const auto& c : cases) ASSERT_EQ(set(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
  RegCloseKey(key);

  const std::string hive = root.read("registry/HKCU.reg");
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(hive.find(std::string("\n") + c.line + "\n"), std::string::npos) << hive;
    DWORD type = 12345;
    EXPECT_EQ(get(key, c.name, &type), c.bytes);
    EXPECT_EQ(type, c.type);
  }
  RegCloseKey(key);
}

TEST_F(Registry, ReadsWhatAPersonOrAnInstallerMayWrite) {
  root.write("registry/HKLM.reg",
             "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
             "; comment\r\n"
             "\r\n"
             "[software\\quorbel\\TESSARY (Vanta Edition)]\r\n"
             "\"Blob\"=hex:01,02,\\\r\n"
             "  03\r\n"
             "\"Latency\"=\"1\"\r\n"
             "\"latency\"=\"2\"\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(get(key, "Blob"), "\x01\x02\x03");
  EXPECT_EQ(get(key, "LATENCY"), std::string("2\0", 2));  // names ignore case; the last line wins
  RegCloseKey(key);
}

TEST_F(Registry, QueryReportsSizesAndShortBuffers) {
  HKEY key = create(HKEY_CURRENT_USER);
  set(key, "Runs", REG_SZ, "12345");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Runs", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  char buffer[8] = "xxxxxxx";
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "Runs", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "Runs", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, 7), "12345xx");  // no terminator added to a value stored without one
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, KeysOpenOnlyWhenTheyExist) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << "no hive";
  EXPECT_EQ(key, nullptr);
  RegCloseKey(create(HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B"));
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\A\\B", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "the hives are apart";

  // A parent of a stored key exists, and a key opened from it reaches the child.
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\a", 0, KEY_READ, &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(parent, "B", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(parent);

  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // A key opened for reading only cannot be written.
  EXPECT_EQ(set(key, "X", REG_SZ, "1"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

// Key names that look like regedit syntax still make a hive that reads back.
TEST_F(Registry, OddKeyNamesRoundTrip) {
  for (const char* path : {"SOFTWARE\\-dash", "SOFTWARE\\a]b", "SOFTWARE\\[x]", "SOFTWARE\\caf\xc3\xa9 \"q\""}) {
    SCOPED_TRACE(path);
    HKEY key = create(HKEY_CURRENT_USER, path);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(set(key, "V", REG_SZ, path), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get(key, "V"), path);
    RegCloseKey(key);
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\bad\nname", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, RejectsForeignHandles) {
  int not_a_key = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(&not_a_key), "Runs", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

// Broken hives of every kind fail the call cleanly and are never overwritten.
TEST_F(Registry, MalformedHivesFailAndStayAsTheyAre) {
  const char* const broken[] = {
      "",
      "garbage\n",
      "[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=\"1\"\n",
      "Windows Registry Editor Version 5.00\n\"Runs\"=\"1\"\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=\"1\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=dword:12\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=hex:1,zz\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=hex:01,\\\n",
      "Windows Registry Editor Version 5.00\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\nRuns=1\n",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    root.write("registry/HKCU.reg", text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(root.read("registry/HKCU.reg"), text);
  }
}

// A hive broken after a key was opened fails the value calls, too.
TEST_F(Registry, HiveBrokenUnderAnOpenKey) {
  HKEY key = create(HKEY_CURRENT_USER);
  set(key, "Runs", REG_SZ, "1");
  root.write("registry/HKCU.reg", "\x7f" "ELF");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Runs", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
  EXPECT_EQ(set(key, "Runs", REG_SZ, "2"), ERROR_BADDB);
  EXPECT_EQ(root.read("registry/HKCU.reg"), "\x7f" "ELF");
  RegCloseKey(key);
}

// Runs `call` on a thread of its own and waits for it with a generous deadline. A call that is still blocked
// then is released by `unblock` so that the thread can be joined, and the wait counts as failed.
bool finishes(const std::function<void()>& call, const std::function<void()>& unblock) {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread thread([&] {
    call();
    std::lock_guard lock(mutex);
    done = true;
    done_changed.notify_all();
  });
  bool in_time = false;
  {
    std::unique_lock lock(mutex);
    in_time = done_changed.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
  }
  if (!in_time) unblock();
  thread.join();
  return in_time;
}

// A FIFO, a folder or a device in place of a hive, or of its temporary file, fails the call at once as a
// malformed hive does, and is left as it is.
TEST_F(Registry, NonRegularFilesFailWithoutBlocking) {
  const struct {
    const char* what;
    const char* file;
    void (*make)(const std::string& path);
    LSTATUS read_status, write_status;
  } cases[] = {
      {"FIFO as the hive", "registry/HKCU.reg", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       ERROR_BADDB, ERROR_BADDB},
      {"folder as the hive", "registry/HKCU.reg", [](const std::string& p) { std::filesystem::create_directory(p); },
       ERROR_BADDB, ERROR_BADDB},
      {"device as the hive", "registry/HKCU.reg",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, ERROR_BADDB, ERROR_BADDB},
      {"FIFO as the temporary file", "registry/HKCU.reg.tmp",
       [](const std::string& p) { ASSERT_EQ(mkfifo((p + std::to_string(getpid())).c_str(), 0644), 0); },
       ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root.file("registry"));
    std::filesystem::create_directories(root.file("registry"));
    c.make(root.file(c.file));
    LSTATUS read = ERROR_SUCCESS, write = ERROR_SUCCESS;
    const auto call = [&] {
      HKEY key = nullptr;
      read = RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
      write = RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
      if (write == ERROR_SUCCESS) RegCloseKey(key);
    };
    // A call blocked in the FIFO's open is let go, and so are the ones after it, while the test holds the
    // other end.
    std::vector<int> other_ends;
    const auto unblock = [&] {
      for (const std::string& fifo : {root.file(c.file), root.file(c.file) + std::to_string(getpid())})
        other_ends.push_back(open(fifo.c_str(), O_RDWR | O_NONBLOCK));
    };
    const bool in_time = finishes(call, unblock);
    for (int fd : other_ends) close(fd);
    ASSERT_TRUE(in_time) << "a registry call blocked";
    EXPECT_EQ(read, c.read_status);
    EXPECT_EQ(write, c.write_status);
  }
}

// A damaged hive of 30,000 sections (about 1 MB), some repeated, and a key of 6,000 values: every lookup
// finds what the last line of each name says, and a write keeps every section and value in its place.
// Parsing and lookup take time in proportion to the hive (the registry benchmark measures it).
TEST_F(Registry, LargeDamagedHivesReadWhole) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (int i = 0; i < 30000; ++i)
    text += "\n[SOFTWARE\\Junk\\Key" + std::to_string(i % 25000) + "]\n\"V\"=\"" + std::to_string(i) + "\"\n";
  text += std::string("\n[") + kKey + "]\n";
  for (int i = 0; i < 6000; ++i) text += "\"Value" + std::to_string(i % 5000) + "\"=\"" + std::to_string(i) + "\"\n";
  root.write("registry/HKCU.reg", text);

  const auto check = [&] {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\junk\\KEY24999", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get(key, "v"), std::string("24999\0", 6));
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Junk\\Key5", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get(key, "V"), std::string("25005\0", 6));  // the repeated section's line wins
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get(key, "Value4999"), std::string("4999\0", 5));
    EXPECT_EQ(get(key, "Value0"), std::string("5000\0", 5));
    RegCloseKey(key);
  };
  check();

  HKEY key = create(HKEY_CURRENT_USER);
  ASSERT_EQ(set(key, "Runs", REG_SZ, "1"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "Value7"), ERROR_SUCCESS);
  EXPECT_EQ(get(key, "Value7"), "(missing)");
  EXPECT_EQ(get(key, "Value8"), std::string("5008\0", 5));
  RegCloseKey(key);
  check();
  const std::string written = root.read("registry/HKCU.reg");
  EXPECT_NE(written.find("[SOFTWARE\\Junk\\Key0]\n\"V\"=\"25000\"\n\n[SOFTWARE\\Junk\\Key1]\n"), std::string::npos);
  EXPECT_NE(written.find("\"Value4999\"=\"4999\"\n\"Runs\"=unterminated:\"1\"\n"), std::string::npos);
}

// A thread that holds a hive's lock writes through it (also nested); another process's write waits until
// the lock is let go.
TEST_F(Registry, HeldLockMakesOneStepOfSeveralCalls) {
  HKEY key = create(HKEY_CURRENT_USER);
  // The other process starts before the lock is taken (a child forked while it is held would share it).
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (read(go[0], &byte, 1) != 1 || write(ready[1], &byte, 1) != 1) _exit(1);
    _exit(set(key, "V", REG_SZ, "child") == ERROR_SUCCESS ? 0 : 1);
  }
  close(go[0]);
  close(ready[1]);

  ASSERT_TRUE(win32_lock_registry_hive(HKEY_CURRENT_USER));
  ASSERT_TRUE(win32_lock_registry_hive(HKEY_CURRENT_USER));
  EXPECT_FALSE(win32_lock_registry_hive(nullptr));
  ASSERT_EQ(set(key, "V", REG_SZ, "held twice"), ERROR_SUCCESS);
  win32_unlock_registry_hive(HKEY_CURRENT_USER);
  ASSERT_EQ(set(key, "V", REG_SZ, "held once"), ERROR_SUCCESS);

  char byte = 1;
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the child is about to write
  close(go[1]);
  close(ready[0]);
  // Whenever the child's write comes, it cannot land while the lock is held.
  EXPECT_EQ(get(key, "V"), "held once");
  ASSERT_EQ(set(key, "V", REG_SZ, "parent"), ERROR_SUCCESS);
  EXPECT_EQ(get(key, "V"), "parent");
  win32_unlock_registry_hive(HKEY_CURRENT_USER);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get(key, "V"), "child");
  RegCloseKey(key);
}

// Eight processes write at once: every writer's own value survives (nothing is lost to a concurrent rewrite),
// the shared value holds one of the values written, and the hive stays well-formed throughout.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 40;
  RegCloseKey(create(HKEY_CURRENT_USER));
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        const std::string runs = std::to_string(writer * 1000 + round);
        const std::string own = "Writer" + std::to_string(writer);
        failures += set(key, "Runs", REG_SZ, runs) != ERROR_SUCCESS;
        failures += set(key, own.c_str(), REG_SZ, std::to_string(round)) != ERROR_SUCCESS;
        DWORD size = 0;
        failures += RegQueryValueExA(key, "Runs", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS;
        RegCloseKey(key);
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  std::set<std::string> written;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int round = 0; round < kRounds; ++round) written.insert(std::to_string(writer * 1000 + round));
    EXPECT_EQ(get(key, ("Writer" + std::to_string(writer)).c_str()), std::to_string(kRounds - 1));
  }
  EXPECT_EQ(written.count(get(key, "Runs")), 1u);
  RegCloseKey(key);
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(root.file("registry")))
    files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"HKCU.reg", "HKCU.reg.lock"})) << "no temporary file is left";
}

}  // namespace
