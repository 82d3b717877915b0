// tessary-settings: reads and writes the plug-in's settings in the registry store.
//
//   tessary-settings get HKLM|HKCU NAME
//   tessary-settings set HKLM|HKCU NAME TEXT         (stored as REG_SZ without a terminator)
//   tessary-settings default HKLM|HKCU NAME TEXT     (set only when the value is missing)
//   tessary-settings delete HKLM|HKCU NAME
#include <cstdio>
#include <cstring>
#include <string>

#include "win32.h"

namespace {

// Runs one command against a single registry key and reports the outcome in its exit status: 0 for
// success, 1 when the value could not be read, written or deleted, 2 for a malformed command line.
// main picks the hive and the verb; reads go through read_value, while writes and deletes go
// through with_key, which opens the key, runs the step it is given and closes the key again.
constexpr const char* kKey = "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)";

int usage() {
  std::fprintf(stderr,
               "usage: tessary-settings get|set|default|delete HKLM|HKCU NAME [TEXT]\n"
               "The store lives under the root folder ($TESSARY_ROOT, else $XDG_DATA_HOME/tessary).\n");
  return 2;
}

bool read_value(HKEY hive, const char* name, std::string& text) {
  HKEY key;
  if (RegOpenKeyExA(hive, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char data[4096];
  // One byte is held back for the terminator, since set_text stores none: "abc" comes back with
  // size 3 and the zero goes into data[3].
  DWORD size = sizeof data - 1, type = 0;
  const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!ok) return false;
  data[size] = 0;
  text = data;
  return true;
}

// Creates the key when it does not exist yet, so a first set needs no separate setup. fn must not
// keep the handle, which is closed as soon as it returns.
bool with_key(HKEY hive, bool (*fn)(HKEY, const char*, const char*), const char* name, const char* text) {
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(hive, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  const bool ok = fn(key, name, text);
  RegCloseKey(key);
  return ok;
}

bool set_text(HKEY key, const char* name, const char* text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
}

bool delete_value(HKEY key, const char* name, const char*) { return RegDeleteValueA(key, name) == ERROR_SUCCESS; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string verb = argv[1], hive_name = argv[2];
  const char* name = argv[3];
  HKEY hive;
  if (hive_name == "HKLM")
    hive = HKEY_LOCAL_MACHINE;
  else if (hive_name == "HKCU")
    hive = HKEY_CURRENT_USER;
  else
    return usage();

  std::string text;
  if (verb == "get" && argc == 4) {
    if (!read_value(hive, name, text)) {
      std::fprintf(stderr, "tessary-settings: %s\\%s is not set\n", hive_name.c_str(), name);
      return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
  }
  if ((verb == "set" || verb == "default") && argc == 5) {
    // A value that is already there leaves the store untouched and counts as success; text is only
    // scratch space here.
    if (verb == "default" && read_value(hive, name, text)) return 0;
    if (with_key(hive, set_text, name, argv[4])) return 0;
    std::fprintf(stderr, "tessary-settings: cannot write %s\\%s\n", hive_name.c_str(), name);
    return 1;
  }
  if (verb == "delete" && argc == 4) return with_key(hive, delete_value, name, nullptr) ? 0 : 1;
  return usage();
}
