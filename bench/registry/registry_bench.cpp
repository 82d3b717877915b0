// One value read from a hive of 3,000, 30,000 (about 1 MB) and 100,000 sections, as a damaged settings store
// may hold them: RegOpenKeyExA, RegQueryValueExA and RegCloseKey, which load and parse the whole hive twice.
// Beside it, the peer reads the same file's bytes twice with the C library and parses nothing: the least any
// reader of the store does. The times grow with the hive's size (linear parsing and lookup); the last line is
// the 1 MB read over the peer's: RATIO registry_query_1MB_vs_file_read.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "win32.h"

namespace {

const std::string& root() {
  static const std::string path = [] {
    char pattern[] = "/tmp/tessary-registry-bench-XXXXXX";
    const std::string made = mkdtemp(pattern) ? pattern : "/tmp/tessary-registry-bench";
    setenv("TESSARY_ROOT", made.c_str(), 1);
    std::filesystem::create_directories(made + "/registry");
    return made;
  }();
  return path;
}

std::string hive_path() { return root() + "/registry/HKCU.reg"; }

// A hive of `sections` keys of one value each, the plug-in's key last.
void write_hive(int sections) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (int i = 0; i < sections; ++i)
    text += "\n[SOFTWARE\\Junk\\Key" + std::to_string(i) + "]\n\"Value\"=\"" + std::to_string(i) + "\"\n";
  text += "\n[SOFTWARE\\Quorbel\\Tessary (Vanta Edition)]\n\"Runs\"=unterminated:\"7\"\n";
  std::ofstream(hive_path(), std::ios::binary | std::ios::trunc) << text;
}

void query(benchmark::State& state, int sections) {
  write_hive(sections);
  char data[16];
  for (auto _ : state) {
    HKEY key = nullptr;
    DWORD size = sizeof data;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorbel\\Tessary (Vanta Edition)", 0, KEY_READ, &key) !=
            ERROR_SUCCESS ||
        RegQueryValueExA(key, "Runs", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS) {
      state.SkipWithError("the value could not be read");
      break;
    }
    RegCloseKey(key);
    benchmark::DoNotOptimize(data);
  }
}

void file_read(benchmark::State& state, int sections) {
  write_hive(sections);
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      std::string text;
      FILE* file = std::fopen(hive_path().c_str(), "rb");
      if (!file) {
        state.SkipWithError("the hive could not be read");
        return;
      }
      for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) text.append(buffer.data(), got);
      std::fclose(file);
      benchmark::DoNotOptimize(text.data());
    }
  }
}

void register_all() {
  for (int sections : {3000, 30000, 100000}) {
    const std::string size = std::to_string(sections);
    benchmark::RegisterBenchmark(("registry/query/" + size).c_str(), [=](benchmark::State& s) { query(s, sections); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("registry/file_read/" + size).c_str(),
                                 [=](benchmark::State& s) { file_read(s, sections); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  root();
  register_all();
  const int status = run_with_ratio(argc, argv, "registry_query_1MB_vs_file_read", "registry/query/30000",
                                    "registry/file_read/30000", "run registry/query/30000 and registry/file_read/30000");
  std::filesystem::remove_all(root());
  return status;
}
