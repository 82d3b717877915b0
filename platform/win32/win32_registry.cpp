// The registry on text hives: R/registry/HKLM.reg and R/registry/HKCU.reg.
//
// The file is the regedit export form, with two additions so that every value keeps its type and exact bytes:
//
//   Windows Registry Editor Version 5.00
//
//   [SOFTWARE\Maker\Product]
//   "Name"="text"               REG_SZ: the text followed by one zero byte
//   "Name"=unterminated:"text"  REG_SZ: the text alone, no zero byte after it
//   "Name"=dword:0000001d       REG_DWORD of four bytes
//   "Name"=hex:01,02            REG_BINARY
//   "Name"=hex(7):61,00,00      any other type (the number in hex), or any value whose bytes the forms above
//                               cannot carry (a zero inside a text, control characters, a short dword)
//   @="text"                    the key's default (unnamed) value
//
// Inside quotes a backslash and a double quote are escaped with a backslash; other bytes stand as they are.
// Hex data may continue on the next line after a trailing backslash. Lines starting with ';' are comments.
//
// Every call reads the file afresh, so several processes see each other's writes. A write takes an advisory
// lock (flock on HK??.reg.lock), reads the hive, changes it, writes a temporary file and renames it over the
// hive: a reader sees the old or the new hive, never a part of one, and two writers never lose each other's
// values. A hive that cannot be read or parsed fails the call and is never overwritten.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32.h"
#include "win32_internal.h"

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr size_t kMaxHiveBytes = 16u << 20;   // a hive beyond this is not one of ours
constexpr DWORD kMaxValueBytes = 1u << 20;
constexpr uint32_t kKeyMagic = 0x52454b59;

enum hive_id { hklm = 0, hkcu = 1 };

struct reg_value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct reg_key {
  std::string path;
  std::vector<reg_value> values;
};

struct hive {
  std::vector<reg_key> keys;
};

struct open_key {
  uint32_t magic = kKeyMagic;
  hive_id which;
  std::string path;
  REGSAM access;
};

// ---- names ----

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool has_control(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Joins and tidies a key path: no leading, trailing or doubled backslashes.
std::string join_path(std::string_view parent, std::string_view child) {
  std::string out;
  auto add = [&out](std::string_view part) {
    for (char c : part) {
      if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
      out += c;
    }
    if (!out.empty() && out.back() != '\\') out += '\\';
  };
  add(parent);
  add(child);
  if (!out.empty()) out.pop_back();
  return out;
}

reg_key* find_key(hive& h, std::string_view path) {
  for (auto& key : h.keys)
    if (same_name(key.path, path)) return &key;
  return nullptr;
}

// A key exists when a section names it or one of its subkeys.
bool key_exists(const hive& h, std::string_view path) {
  for (const auto& key : h.keys) {
    if (same_name(key.path, path)) return true;
    if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
        same_name(std::string_view(key.path).substr(0, path.size()), path))
      return true;
  }
  return false;
}

reg_value* find_value(reg_key& key, std::string_view name) {
  for (auto& value : key.values)
    if (same_name(value.name, name)) return &value;
  return nullptr;
}

// ---- the text form ----

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string hex_bytes(std::string_view data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    const auto byte = static_cast<unsigned char>(data[i]);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

std::string format_data(const reg_value& value) {
  const std::string_view data = value.data;
  if (value.type == REG_SZ) {
    if (!data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1 &&
        !has_control(data.substr(0, data.size() - 1)))
      return quote(data.substr(0, data.size() - 1));
    if (data.find('\0') == std::string_view::npos && !has_control(data)) return "unterminated:" + quote(data);
  }
  if (value.type == REG_DWORD && data.size() == 4) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    char text[24];
    snprintf(text, sizeof text, "dword:%08x", word);
    return text;
  }
  if (value.type == REG_BINARY) return "hex:" + hex_bytes(data);
  char prefix[24];
  snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
  return prefix + hex_bytes(data);
}

std::string serialise(const hive& h) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& key : h.keys) {
    out += "\n[" + key.path + "]\n";
    for (const auto& value : key.values)
      out += (value.name.empty() ? std::string("@") : quote(value.name)) + "=" + format_data(value) + "\n";
  }
  return out;
}

// Reads a quoted text at `pos` (which holds the opening quote); leaves `pos` after the closing one.
bool parse_quoted(std::string_view line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (++pos >= line.size() || (line[pos] != '\\' && line[pos] != '"')) return false;
    }
    out += line[pos];
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parse_hex_list(std::string_view text, std::string& out) {
  out.clear();
  size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  };
  skip_blanks();
  if (pos == text.size()) return true;
  for (;;) {
    skip_blanks();
    if (pos + 2 > text.size()) return false;
    const int high = hex_digit(text[pos]), low = hex_digit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    pos += 2;
    skip_blanks();
    if (pos == text.size()) return true;
    if (text[pos] != ',') return false;
    ++pos;
  }
}

bool parse_data(std::string_view text, reg_value& value) {
  size_t pos = 0;
  auto whole_quoted = [&](DWORD type, bool terminated) {
    std::string body;
    if (!parse_quoted(text, pos, body) || pos != text.size()) return false;
    value.type = type;
    value.data = body;
    if (terminated) value.data += '\0';
    return true;
  };
  if (text.starts_with("\"")) return whole_quoted(REG_SZ, true);
  if (text.starts_with("unterminated:")) {
    pos = strlen("unterminated:");
    return whole_quoted(REG_SZ, false);
  }
  if (text.starts_with("dword:")) {
    const std::string_view digits = text.substr(6);
    if (digits.size() != 8) return false;
    uint32_t word = 0;
    for (char c : digits) {
      const int d = hex_digit(c);
      if (d < 0) return false;
      word = word * 16 + static_cast<uint32_t>(d);
    }
    value.type = REG_DWORD;
    value.data.clear();
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((word >> (8 * i)) & 0xff);
    return true;
  }
  if (text.starts_with("hex:")) {
    value.type = REG_BINARY;
    return parse_hex_list(text.substr(4), value.data);
  }
  if (text.starts_with("hex(")) {
    const size_t close = text.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    uint32_t type = 0;
    for (char c : text.substr(4, close - 4)) {
      const int d = hex_digit(c);
      if (d < 0) return false;
      type = type * 16 + static_cast<uint32_t>(d);
    }
    value.type = type;
    return parse_hex_list(text.substr(close + 2), value.data);
  }
  return false;
}

std::optional<hive> parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors may save with a UTF-8 mark
  std::vector<std::string> lines;
  {
    size_t begin = 0;
    while (begin < text.size()) {
      size_t end = text.find('\n', begin);
      if (end == std::string_view::npos) end = text.size();
      std::string line(text.substr(begin, end - begin));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      begin = end + 1;
    }
  }
  hive h;
  bool seen_header = false;
  reg_key* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    if (!seen_header) {
      if (line != kHeader) return std::nullopt;
      seen_header = true;
      continue;
    }
    if (line[0] == '[') {
      const size_t last = line.find_last_not_of(" \t");
      // "[-KEY]" deletes a key in a regedit import; in a store it is simply a key whose name starts with '-'.
      if (line[last] != ']' || last < 2) return std::nullopt;
      const std::string path = join_path("", std::string_view(line).substr(1, last - 1));
      if (path.empty()) return std::nullopt;
      current = find_key(h, path);
      if (!current) {
        h.keys.push_back({path, {}});
        current = &h.keys.back();
      }
      continue;
    }
    if (!current) return std::nullopt;
    reg_value value;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!parse_quoted(line, pos, value.name) || value.name.empty()) {
      return std::nullopt;
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string data = line.substr(pos + 1);
    // Hex lists may be wrapped: a trailing backslash joins the next line.
    while (data.starts_with("hex") && !data.empty() && data.back() == '\\') {
      data.pop_back();
      if (++i >= lines.size()) return std::nullopt;
      const std::string& next = lines[i];
      const size_t start = next.find_first_not_of(" \t");
      if (start != std::string::npos) data += next.substr(start);
    }
    if (!parse_data(data, value)) return std::nullopt;
    if (reg_value* existing = find_value(*current, value.name))
      *existing = std::move(value);
    else
      current->values.push_back(std::move(value));
  }
  if (!seen_header) return std::nullopt;
  return h;
}

// ---- files ----

std::string registry_folder() {
  const std::string root = win32_detail::root_folder();
  return root.empty() ? std::string() : root + "/registry";
}

std::string hive_file(hive_id which) { return which == hklm ? "HKLM.reg" : "HKCU.reg"; }

// Loads a hive. A missing file is an empty hive (`existed` false).
LSTATUS load(hive_id which, hive& out, bool* existed = nullptr) {
  out = hive{};
  if (existed) *existed = false;
  const std::string folder = registry_folder();
  if (folder.empty()) return ERROR_FILE_NOT_FOUND;
  const std::string path = folder + "/" + hive_file(which);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ERROR_SUCCESS;
    return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
  }
  std::string text;
  struct stat status {};
  LSTATUS result = ERROR_SUCCESS;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<size_t>(status.st_size) > kMaxHiveBytes) {
    result = ERROR_BADDB;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = ERROR_READ_FAULT;
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<size_t>(got));
      if (text.size() > kMaxHiveBytes) {
        result = ERROR_BADDB;
        break;
      }
    }
  }
  close(fd);
  if (result != ERROR_SUCCESS) return result;
  std::optional<hive> parsed = parse(text);
  if (!parsed) return ERROR_BADDB;
  out = std::move(*parsed);
  if (existed) *existed = true;
  return ERROR_SUCCESS;
}

bool write_whole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Holds the hive's advisory write lock for its lifetime.
class write_lock {
 public:
  explicit write_lock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~write_lock() {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }
  write_lock(const write_lock&) = delete;
  write_lock& operator=(const write_lock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads, changes and replaces a hive under its lock. `change` returns ERROR_SUCCESS to have the hive written,
// or a failure to leave it alone.
template <typename Change>
LSTATUS modify(hive_id which, Change change) {
  const std::string folder = registry_folder();
  if (folder.empty() || !win32_detail::make_folders(folder)) return ERROR_ACCESS_DENIED;
  const std::string path = folder + "/" + hive_file(which);
  write_lock lock(path + ".lock");
  if (!lock.held()) return ERROR_ACCESS_DENIED;

  hive h;
  if (LSTATUS loaded = load(which, h); loaded != ERROR_SUCCESS) return loaded;
  bool write_needed = true;
  if (LSTATUS changed = change(h, write_needed); changed != ERROR_SUCCESS) return changed;
  if (!write_needed) return ERROR_SUCCESS;

  const std::string text = serialise(h);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  const bool written = write_whole(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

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
      h.keys.push_back({path, {}});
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
  reg_key* found_key = find_key(h, path);
  if (!found_key) return key_exists(h, path) || path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  reg_value* value = find_value(*found_key, value_name ? value_name : "");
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
    reg_key* target = find_key(h, path);
    if (!target) {
      if (!key_exists(h, path)) return ERROR_KEY_DELETED;
      h.keys.push_back({path, {}});
      target = &h.keys.back();
    }
    if (reg_value* existing = find_value(*target, name)) {
      existing->type = type;
      existing->data = bytes;
    } else {
      target->values.push_back({name, type, bytes});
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
    reg_key* target = find_key(h, path);
    if (!target) {
      write_needed = false;
      return ERROR_FILE_NOT_FOUND;
    }
    for (auto it = target->values.begin(); it != target->values.end(); ++it) {
      if (same_name(it->name, name)) {
        target->values.erase(it);
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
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
