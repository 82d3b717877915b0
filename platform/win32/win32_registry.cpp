// The Reg* calls on the registry's text hives, R/registry/HKLM.reg and R/registry/HKCU.reg: handles, key
// paths and access rights; the hives' text form and their locked store lie beneath (registry_internal.h).
#include <stdint.h>
#include <string.h>

#include <new>
#include <string>
#include <utility>

#include "registry_internal.h"
#include "win32.h"

using namespace win32_detail;

namespace {

constexpr DWORD kMaxValueBytes = 1u << 20;
constexpr uint32_t kKeyMagic = 0x52454b59;

struct open_key {
  uint32_t magic = kKeyMagic;
  hive_id which;
  std::string path;
  REGSAM access;
};

// ---- handles ----

open_key* key_of(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || !key) return nullptr;
  auto* open = reinterpret_cast<open_key*>(key);
  return open->magic == kKeyMagic ? open : nullptr;
}

// Where `key` + `sub_key` lives. False for a handle this layer did not give out.
bool resolve(HKEY key, LPCSTR sub_key, hive_id& which, std::string& path, REGSAM* access = nullptr) {
  std::string base;
  REGSAM granted = KEY_ALL_ACCESS;
  if (key == HKEY_LOCAL_MACHINE) {
    which = hklm;
  } else if (key == HKEY_CURRENT_USER) {
    which = hkcu;
  } else if (open_key* open = key_of(key)) {
    which = open->which;
    base = open->path;
    granted = open->access;
  } else {
    return false;
  }
  path = join_path(base, sub_key ? sub_key : "");
  if (access) *access = granted;
  return true;
}

LSTATUS new_handle(hive_id which, std::string path, REGSAM access, PHKEY result) {
  auto* open = new (std::nothrow) open_key{kKeyMagic, which, std::move(path), access};
  if (!open) return ERROR_NOT_ENOUGH_MEMORY;
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  hive_id which;
  std::string path;
  if (!resolve(key, sub_key, which, path)) return ERROR_INVALID_HANDLE;
  hive h;
  if (LSTATUS loaded = load(which, h); loaded != ERROR_SUCCESS) return loaded;
  if (!path.empty() && !key_exists(h, path)) return ERROR_FILE_NOT_FOUND;
  return new_handle(which, path, access, result);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                               PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  hive_id which;
  std::string path;
  if (!resolve(key, sub_key, which, path)) return ERROR_INVALID_HANDLE;
  if (path.empty() || has_control(path)) return ERROR_INVALID_PARAMETER;
  bool created = false;
  const LSTATUS status = modify(which, [&](hive& h, bool& write_needed) {
    if (key_exists(h, path)) {
      write_needed = false;
    } else {
      h.key(path);
      created = true;
    }
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return new_handle(which, path, access, result);
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  if (data && !data_size) return ERROR_INVALID_PARAMETER;
  hive_id which;
  std::string path;
  REGSAM access = 0;
  if (!resolve(key, nullptr, which, path, &access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  hive h;
  if (LSTATUS loaded = load(which, h); loaded != ERROR_SUCCESS) return loaded;
  reg_key* found_key = h.find_key(path);
  if (!found_key) return key_exists(h, path) || path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  reg_value* value = found_key->find_value(value_name ? value_name : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  const auto size = static_cast<DWORD>(value->data.size());
  if (data) {
    if (*data_size < size) {
      *data_size = size;
      return ERROR_MORE_DATA;
    }
    memcpy(data, value->data.data(), size);
  }
  if (data_size) *data_size = size;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data, DWORD data_size) {
  if ((!data && data_size) || data_size > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  const std::string name = value_name ? value_name : "";
  if (has_control(name)) return ERROR_INVALID_PARAMETER;
  hive_id which;
  std::string path;
  REGSAM access = 0;
  if (!resolve(key, nullptr, which, path, &access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0 || path.empty()) return ERROR_ACCESS_DENIED;
  const std::string bytes(reinterpret_cast<const char*>(data), data ? data_size : 0);
  return modify(which, [&](hive& h, bool&) {
    if (!key_exists(h, path)) return ERROR_KEY_DELETED;
    reg_key& target = h.key(path);
    if (reg_value* existing = target.find_value(name)) {
      existing->type = type;  // the name keeps the case it was first written in
      existing->data = bytes;
    } else {
      target.set_value({name, type, bytes});
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR value_name) {
  const std::string name = value_name ? value_name : "";
  hive_id which;
  std::string path;
  REGSAM access = 0;
  if (!resolve(key, nullptr, which, path, &access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  return modify(which, [&](hive& h, bool& write_needed) {
    reg_key* target = h.find_key(path);
    if (!target || !target->erase_value(name)) {
      write_needed = false;
      return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  open_key* open = key_of(key);
  if (!open) return ERROR_INVALID_HANDLE;
  open->magic = 0;
  delete open;
  return ERROR_SUCCESS;
}

}  // extern "C"
