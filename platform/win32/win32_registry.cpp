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
// values. A thread may hold that lock across several calls (win32_lock_registry_hive), which makes a read,
// a change and a write one step for every other writer. A hive that cannot be read or parsed, or is not a
// regular file, fails the call and is never overwritten.
//
// The file is organised as the text form (values, keys and hives with their name index; parse and
// serialise), the store (loading, the locks, the locked replace) and the Reg* calls on top.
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
#include <type_traits>
#include <unordered_map>
#include <utility>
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

// Names ignore case. The indexes map a name folded to lower case to its place, so that a hive of any size is
// parsed and searched in linear time.
std::string folded(std::string_view name);
bool same_name(std::string_view a, std::string_view b);

struct reg_key {
  std::string path;
  std::vector<reg_value> values;  // in the order they stand in the hive
  // Built once the key holds kIndexedFrom values; fewer are searched in turn, which is quicker for the few
  // values a key normally has.
  std::unordered_map<std::string, size_t> value_index;
  static constexpr size_t kIndexedFrom = 16;

  reg_value* find_value(std::string_view name) {
    const size_t at = position(name);
    return at == values.size() ? nullptr : &values[at];
  }
  // Replaces the value of that name (its name as written included), or adds it at the end.
  void set_value(reg_value value) {
    const size_t at = position(value.name);
    if (at < values.size()) {
      values[at] = std::move(value);
      return;
    }
    values.push_back(std::move(value));
    if (!value_index.empty())
      value_index.emplace(folded(values.back().name), at);
    else if (values.size() >= kIndexedFrom)
      reindex();
  }
  bool erase_value(std::string_view name) {
    const size_t at = position(name);
    if (at == values.size()) return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
    reindex();
    return true;
  }

 private:
  // The place of the value of that name, or values.size().
  size_t position(std::string_view name) const {
    if (value_index.empty()) {
      for (size_t i = 0; i < values.size(); ++i)
        if (same_name(values[i].name, name)) return i;
      return values.size();
    }
    const auto it = value_index.find(folded(name));
    return it == value_index.end() ? values.size() : it->second;
  }
  void reindex() {
    value_index.clear();
    if (values.size() < kIndexedFrom) return;
    for (size_t i = 0; i < values.size(); ++i) value_index.emplace(folded(values[i].name), i);
  }
};

struct hive {
  std::vector<reg_key> keys;  // in the order they stand in the hive
  std::unordered_map<std::string, size_t> key_index;

  reg_key* find_key(std::string_view path) {
    const auto it = key_index.find(folded(path));
    return it == key_index.end() ? nullptr : &keys[it->second];
  }
  // The key of that path, added at the end when the hive has no section for it.
  reg_key& key(std::string_view path) {
    const auto [at, added] = key_index.try_emplace(folded(path), keys.size());
    if (added) keys.push_back({std::string(path), {}, {}});
    return keys[at->second];
  }
};

struct open_key {
  uint32_t magic = kKeyMagic;
  hive_id which;
  std::string path;
  REGSAM access;
};

// ---- names ----

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = lower(c);
  return out;
}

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
  out.reserve(parent.size() + child.size() + 1);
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

// A key exists when a section names it or one of its subkeys (one pass over the sections).
bool key_exists(hive& h, std::string_view path) {
  if (h.find_key(path)) return true;
  for (const auto& key : h.keys) {
    if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
        same_name(std::string_view(key.path).substr(0, path.size()), path))
      return true;
  }
  return false;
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
  std::vector<std::string_view> lines;
  size_t sections = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    sections += line.starts_with('[');
    begin = end + 1;
  }
  hive h;
  h.keys.reserve(sections);
  h.key_index.reserve(sections);
  bool seen_header = false;
  reg_key* current = nullptr;  // refound after each section, which may move the keys
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == ';') continue;
    if (!seen_header) {
      if (line != kHeader) return std::nullopt;
      seen_header = true;
      continue;
    }
    if (line[0] == '[') {
      const size_t last = line.find_last_not_of(" \t");
      // "[-KEY]" deletes a key in a regedit import; in a store it is simply a key whose name starts with '-'.
      if (line[last] != ']' || last < 2) return std::nullopt;
      const std::string path = join_path("", line.substr(1, last - 1));
      if (path.empty()) return std::nullopt;
      current = &h.key(path);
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
    std::string_view data = line.substr(pos + 1);
    std::string joined;  // a hex list wrapped over several lines: a trailing backslash joins the next one
    if (data.starts_with("hex") && data.ends_with('\\')) {
      joined = data;
      while (joined.ends_with('\\')) {
        joined.pop_back();
        if (++i >= lines.size()) return std::nullopt;
        const std::string_view next = lines[i];
        const size_t start = next.find_first_not_of(" \t");
        if (start != std::string_view::npos) joined += next.substr(start);
      }
      data = joined;
    }
    if (!parse_data(data, value)) return std::nullopt;
    current->set_value(std::move(value));  // a later line of the same name wins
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

// Every file of the store is opened without blocking: a FIFO or a device in a hive's place must fail the call,
// not wait for a writer for ever.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Loads a hive. A missing file is an empty hive; anything but a regular file is a malformed one.
LSTATUS load(hive_id which, hive& out) {
  out = hive{};
  const std::string folder = registry_folder();
  if (folder.empty()) return ERROR_FILE_NOT_FOUND;
  const std::string path = folder + "/" + hive_file(which);
  const int fd = open(path.c_str(), O_RDONLY | kOpenFlags);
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

// ---- the locks ----

// A hive's lock file, its folder made; empty when there is no root or the folder cannot be made.
std::string lock_file(hive_id which) {
  const std::string folder = registry_folder();
  if (folder.empty() || !win32_detail::make_folders(folder)) return {};
  return folder + "/" + hive_file(which) + ".lock";
}

// Takes the advisory lock of a lock file, waiting for other holders; the descriptor that holds it, or -1.
// Separate descriptors exclude each other, so threads of one process wait for each other too.
int take_lock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void drop_lock(int fd) {
  flock(fd, LOCK_UN);
  close(fd);
}

// A lock the calling thread holds through win32_lock_registry_hive, per hive: the thread's own writes to that
// hive run under it instead of waiting for it. The lock file is known by its device and inode (a thread-local
// object with a destructor would keep a host from unloading the library while the thread lives).
struct held_lock {
  int fd = -1;
  int depth = 0;
  dev_t device = 0;
  ino_t inode = 0;
};
static_assert(std::is_trivially_destructible_v<held_lock>);
thread_local held_lock held_locks[2];

// Whether the calling thread holds the lock of that lock file.
bool holds(const held_lock& held, const std::string& path) {
  struct stat status {};
  return held.depth > 0 && stat(path.c_str(), &status) == 0 && status.st_dev == held.device &&
         status.st_ino == held.inode;
}

// Holds a hive's write lock for its lifetime, or uses the one the calling thread already holds.
class write_lock {
 public:
  write_lock(hive_id which, const std::string& path) {
    borrowed_ = holds(held_locks[which], path);
    if (!borrowed_) fd_ = take_lock(path);
  }
  ~write_lock() {
    if (fd_ >= 0) drop_lock(fd_);
  }
  write_lock(const write_lock&) = delete;
  write_lock& operator=(const write_lock&) = delete;
  bool held() const { return borrowed_ || fd_ >= 0; }

 private:
  int fd_ = -1;
  bool borrowed_ = false;
};

// Reads, changes and replaces a hive under its lock. `change` returns ERROR_SUCCESS to have the hive written,
// or a failure to leave it alone.
template <typename Change>
LSTATUS modify(hive_id which, Change change) {
  const std::string lock_path = lock_file(which);
  if (lock_path.empty()) return ERROR_ACCESS_DENIED;
  write_lock lock(which, lock_path);
  if (!lock.held()) return ERROR_ACCESS_DENIED;

  hive h;
  if (LSTATUS loaded = load(which, h); loaded != ERROR_SUCCESS) return loaded;
  bool write_needed = true;
  if (LSTATUS changed = change(h, write_needed); changed != ERROR_SUCCESS) return changed;
  if (!write_needed) return ERROR_SUCCESS;

  const std::string text = serialise(h);
  const std::string path = registry_folder() + "/" + hive_file(which);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0644);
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

BOOL win32_lock_registry_hive(HKEY key) {
  if (key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) return FALSE;
  const hive_id which = key == HKEY_CURRENT_USER ? hkcu : hklm;
  held_lock& held = held_locks[which];
  if (held.depth > 0) {
    ++held.depth;
    return TRUE;
  }
  const std::string lock_path = lock_file(which);
  if (lock_path.empty()) return FALSE;
  const int fd = take_lock(lock_path);
  struct stat status {};
  if (fd < 0) return FALSE;
  if (fstat(fd, &status) != 0) {
    drop_lock(fd);
    return FALSE;
  }
  held = {fd, 1, status.st_dev, status.st_ino};
  return TRUE;
}

void win32_unlock_registry_hive(HKEY key) {
  if (key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) return;
  held_lock& held = held_locks[key == HKEY_CURRENT_USER ? hkcu : hklm];
  if (held.depth == 0 || --held.depth > 0) return;
  drop_lock(held.fd);
  held = held_lock{};
}

}  // extern "C"
