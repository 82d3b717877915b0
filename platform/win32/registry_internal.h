// What the registry's three files share; nothing outside them includes this.
//
// The registry keeps HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER as text hives, R/registry/HKLM.reg and
// R/registry/HKCU.reg. registry_text.cpp holds the text form (values, keys and hives with their name index;
// parse and serialise), registry_store.cpp the store (loading a hive, the locks, the locked replace) and
// win32_registry.cpp the Reg* calls on top.
#pragma once

#include <stddef.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win32.h"

namespace win32_detail {

// ---- the text form (registry_text.cpp) ----

enum hive_id { hklm = 0, hkcu = 1 };

struct reg_value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// Names ignore case. The indexes map a name folded to lower case to its place, so that a hive of any size is
// parsed and searched in linear time.
struct reg_key {
  std::string path;
  std::vector<reg_value> values;  // in the order they stand in the hive
  // Built once the key holds kIndexedFrom values; fewer are searched in turn, which is quicker for the few
  // values a key normally has.
  std::unordered_map<std::string, size_t> value_index;
  static constexpr size_t kIndexedFrom = 16;

  reg_value* find_value(std::string_view name);
  // Replaces the value of that name (its name as written included), or adds it at the end.
  void set_value(reg_value value);
  bool erase_value(std::string_view name);

 private:
  // The place of the value of that name, or values.size().
  size_t position(std::string_view name) const;
  void reindex();
};

struct hive {
  std::vector<reg_key> keys;  // in the order they stand in the hive
  std::unordered_map<std::string, size_t> key_index;

  reg_key* find_key(std::string_view path);
  // The key of that path, added at the end when the hive has no section for it.
  reg_key& key(std::string_view path);
};

// Whether a name or path holds a control character, which the text form cannot carry outside hex data.
bool has_control(std::string_view text);

// Joins and tidies a key path: no leading, trailing or doubled backslashes.
std::string join_path(std::string_view parent, std::string_view child);

// A key exists when a section names it or one of its subkeys (one pass over the sections).
bool key_exists(hive& h, std::string_view path);

// The hive in the text form, and back; nothing when the text is not a hive.
std::string serialise(const hive& h);
std::optional<hive> parse(std::string_view text);

// ---- the store (registry_store.cpp) ----

// Loads a hive afresh. A missing file is an empty hive; anything but a regular file is a malformed one.
LSTATUS load(hive_id which, hive& out);

// Writes the hive to a temporary file and renames it over the hive's file, so that a reader sees the old or the
// new hive, never a part of one. The caller holds the hive's write lock.
LSTATUS replace(hive_id which, const hive& h);

// Holds a hive's write lock for its lifetime, or uses the one the calling thread already holds through
// win32_lock_registry_hive.
class write_lock {
 public:
  explicit write_lock(hive_id which);
  ~write_lock();
  write_lock(const write_lock&) = delete;
  write_lock& operator=(const write_lock&) = delete;
  // False when there is no root folder, its registry folder cannot be made or the lock cannot be had.
  bool held() const { return borrowed_ || fd_ >= 0; }

 private:
  int fd_ = -1;
  bool borrowed_ = false;
};

// Reads, changes and replaces a hive under its lock. `change(hive&, bool& write_needed)` returns ERROR_SUCCESS
// to have the hive written (unless it cleared write_needed), or a failure to leave it alone.
template <typename Change>
LSTATUS modify(hive_id which, Change change) {
  write_lock lock(which);
  if (!lock.held()) return ERROR_ACCESS_DENIED;

  hive h;
  if (LSTATUS loaded = load(which, h); loaded != ERROR_SUCCESS) return loaded;
  bool write_needed = true;
  if (LSTATUS changed = change(h, write_needed); changed != ERROR_SUCCESS) return changed;
  if (!write_needed) return ERROR_SUCCESS;
  return replace(which, h);
}

}  // namespace win32_detail
