// The registry's text form: the regedit export form, with two additions so that every value keeps its type and
// exact bytes:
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
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "registry_internal.h"
#include "win32.h"

namespace win32_detail {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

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

}  // namespace

// ---- the name index ----

reg_value* reg_key::find_value(std::string_view name) {
  const size_t at = position(name);
  return at == values.size() ? nullptr : &values[at];
}

void reg_key::set_value(reg_value value) {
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

bool reg_key::erase_value(std::string_view name) {
  const size_t at = position(name);
  if (at == values.size()) return false;
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
  reindex();
  return true;
}

size_t reg_key::position(std::string_view name) const {
  if (value_index.empty()) {
    for (size_t i = 0; i < values.size(); ++i)
      if (same_name(values[i].name, name)) return i;
    return values.size();
  }
  const auto it = value_index.find(folded(name));
  return it == value_index.end() ? values.size() : it->second;
}

void reg_key::reindex() {
  value_index.clear();
  if (values.size() < kIndexedFrom) return;
  for (size_t i = 0; i < values.size(); ++i) value_index.emplace(folded(values[i].name), i);
}

reg_key* hive::find_key(std::string_view path) {
  const auto it = key_index.find(folded(path));
  return it == key_index.end() ? nullptr : &keys[it->second];
}

reg_key& hive::key(std::string_view path) {
  const auto [at, added] = key_index.try_emplace(folded(path), keys.size());
  if (added) keys.push_back({std::string(path), {}, {}});
  return keys[at->second];
}

// ---- paths ----

bool has_control(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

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

namespace {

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

}  // namespace

std::string serialise(const hive& h) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& key : h.keys) {
    out += "\n[" + key.path + "]\n";
    for (const auto& value : key.values)
      out += (value.name.empty() ? std::string("@") : quote(value.name)) + "=" + format_data(value) + "\n";
  }
  return out;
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

}  // namespace win32_detail
