// The registry on text hives: the stored form, exact bytes and types, malformed hives, concurrent writers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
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
