// Changes to the settings of a plug-in that is running. The plug-in's threads read the hives at any time (the
// engine thread reads InstallDir as it starts), so such a change goes through the store's own write: under the
// hive's lock, a temporary file renamed over the hive. temp_root's writes are for hives written before the
// plug-in exists.
#pragma once

#include "temp_root.h"
#include "win32.h"

// Removes value `name` from the plug-in's key in `hive`; true when it was there and is gone.
inline bool delete_setting(HKEY hive, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  const bool deleted = RegDeleteValueA(key, name) == ERROR_SUCCESS;
  RegCloseKey(key);
  return deleted;
}
