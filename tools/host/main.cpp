// tessary-host: load a Linux VST 2 plug-in and drive it from the command line.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vst_host.h"

namespace {

const char* const kUsage =
    "usage: tessary-host [options] PLUGIN.so\n"
    "\n"
    "Loads a Linux VST 2 plug-in (entry VSTPluginMain, else main) and drives it.\n"
    "Without options it prints the plug-in's identity: names, ins/outs, parameter\n"
    "and program counts, latency (initialDelay) and tail.\n"
    "\n"
    "options, applied in this order whatever their order on the line:\n"
    "  --rate HZ             sample rate sent to the plug-in (default 44100; a WAV\n"
    "                        input's own rate wins)\n"
    "  --block N             host block size, 1..1048576 (default 512)\n"
    "  --load-chunk FILE     hand the bytes of FILE to the plug-in as its bank chunk\n"
    "  --load-preset FILE    the same as a program chunk\n"
    "  --program N           select program N\n"
    "  --set I=V             set parameter I to the normalised value V (repeatable)\n"
    "  --settle-ms MS        wait MS milliseconds after the settings, before processing\n"
    "                        (lets a plug-in finish work it does on its own threads)\n"
    "  --in FILE --out FILE  process the WAV file FILE, write a 32-bit float WAV\n"
    "  --mixed-blocks        process in blocks of varying size (1..N) instead of N\n"
    "  --compensate          flush and cut the plug-in's latency from the output\n"
    "  --params              list parameters: index, name, display, label, value\n"
    "  --programs            list programs: index and name\n"
    "  --save-chunk FILE     write the plug-in's bank chunk to FILE\n"
    "  --save-preset FILE    write the current program's chunk to FILE\n"
    "  --editor SECONDS      open the editor in an X11 window for SECONDS (0: until\n"
    "                        the window is closed); needs a display\n"
    "  -h, --help            this text\n"
    "\n"
    "exit status: 0 success, 1 a failed step, 2 a usage error\n";

// A plug-in that draws with cairo takes cairo, pixman and fontconfig along when the host unloads it, and the
// caches those keep for the life of the process then read as leaks of a module that is gone, which no leak
// suppression can name. Hosts that draw with them keep them loaded for their whole life; so does this one,
// where they are installed.
void keep_drawing_libraries_loaded() {
  // RTLD_NODELETE does the pinning, so the handles can be dropped. A library that is not installed
  // makes dlopen return null, which is ignored.
  for (const char* name : {"libcairo.so.2", "libpixman-1.so.0", "libfontconfig.so.1"})
    dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}

// Prints the message and the usage text to stderr and returns 2, so that main can return the
// call's result directly.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "tessary-host: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// Accepts a decimal number only if it fills the text up to its end and lies in lo..hi: "12"
// passes, "12x" and "" do not. On failure out keeps its old value, so a default survives.
bool parse_int(const std::string& text, long lo, long hi, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and does not clear it on success, so a stale value
  // would reject a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_float(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // v != v holds only for NaN, which strtod accepts as text but which would slip through the
  // callers' range comparisons. A number too large for a double, such as 1e999, is caught by
  // errno.
  if (errno || *end || v != v) return false;
  out = v;
  return true;
}

// An empty file counts as a successful read and leaves bytes empty; vst_host::set_chunk then turns
// the empty block down.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the stream, so an error that shows up only then, such as a
  // full disk, is still reported.
  file.close();
  return !file.fail();
}

// What the command line asked for. Values outside the accepted ranges stand for "not given": rate
// 0, program -1 and editor -1, while an empty string means that no file was named. The sets keep
// their order, so the last of several values for one parameter wins.
struct options {
  std::string plugin;
  double rate = 0;
  long block = 512;
  std::string load_chunk, load_preset, save_chunk, save_preset, in, out;
  long program = -1;
  std::vector<std::pair<long, float>> sets;
  bool mixed = false, compensate = false, params = false, programs = false;
  double editor = -1;
  long settle_ms = 0;
};

}  // namespace

// Works in two stages: the whole command line is read first, with any mistake ending in status 2
// before a plug-in is loaded, then the steps run in a fixed order. A plug-in that cannot be loaded
// ends the run with status 1, whereas later failures are noted and the remaining steps still run.
int main(int argc, char** argv) {
  keep_drawing_libraries_loaded();
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it. It does not look at a
    // leading dash, so "--program -1" fails on its range and not as an unknown option.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--rate") {
      if (!value(v) || !parse_float(v, o.rate) || o.rate < 1 || o.rate > 1e7) return usage_error("--rate needs a rate in Hz");
    } else if (arg == "--block") {
      if (!value(v) || !parse_int(v, 1, 1048576, o.block)) return usage_error("--block needs a size 1..1048576");
    } else if (arg == "--program") {
      if (!value(v) || !parse_int(v, 0, 1 << 30, o.program)) return usage_error("--program needs a program number");
    } else if (arg == "--set") {
      // For "3=0.5" eq is 1, which gives index 3 and value 0.5. A missing argument is folded into
      // npos, so it gets the same message as a missing equals sign. The index is checked against
      // the plug-in's parameter count only later, by set_parameter.
      const size_t eq = (value(v) ? v.find('=') : std::string::npos);
      long index = 0;
      double x = 0;
      if (eq == std::string::npos || !parse_int(v.substr(0, eq), 0, 1 << 30, index) || !parse_float(v.substr(eq + 1), x))
        return usage_error("--set needs INDEX=VALUE");
      o.sets.emplace_back(index, static_cast<float>(x));
    } else if (arg == "--load-chunk") {
      if (!value(o.load_chunk)) return usage_error("--load-chunk needs a file");
    } else if (arg == "--load-preset") {
      if (!value(o.load_preset)) return usage_error("--load-preset needs a file");
    } else if (arg == "--save-chunk") {
      if (!value(o.save_chunk)) return usage_error("--save-chunk needs a file");
    } else if (arg == "--save-preset") {
      if (!value(o.save_preset)) return usage_error("--save-preset needs a file");
    } else if (arg == "--in") {
      if (!value(o.in)) return usage_error("--in needs a file");
    } else if (arg == "--out") {
      if (!value(o.out)) return usage_error("--out needs a file");
    } else if (arg == "--settle-ms") {
      if (!value(v) || !parse_int(v, 0, 600000, o.settle_ms)) return usage_error("--settle-ms needs milliseconds");
    } else if (arg == "--mixed-blocks") {
      o.mixed = true;
    } else if (arg == "--compensate") {
      o.compensate = true;
    } else if (arg == "--params") {
      o.params = true;
    } else if (arg == "--programs") {
      o.programs = true;
    } else if (arg == "--editor") {
      if (!value(v) || !parse_float(v, o.editor) || o.editor < 0) return usage_error("--editor needs seconds");
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else if (o.plugin.empty()) {
      o.plugin = arg;
    } else {
      return usage_error("more than one plug-in given");
    }
  }
  if (o.plugin.empty()) return usage_error("no plug-in given");
  // True when just one of the two is empty; both or neither is fine.
  if (o.in.empty() != o.out.empty()) return usage_error("--in and --out go together");

  tessary_host::vst_host host;
  // Set before load(), which sends the stored rate and block size to the plug-in right after
  // opening it. Without --rate the host's own default stays in place.
  if (o.rate > 0) host.set_sample_rate(static_cast<float>(o.rate));
  host.set_block_size(static_cast<int32_t>(o.block));
  if (!host.load(o.plugin)) {
    std::fprintf(stderr, "tessary-host: %s\n", host.error().c_str());
    return 1;
  }
  // Belongs to the loaded plug-in and is valid until host.unload() below. Its fields are read
  // afresh where they are used, because the plug-in may change them while it runs.
  AEffect* fx = host.effect();
  std::printf("plug-in:   %s\n", o.plugin.c_str());
  std::printf("name:      %s\n", host.effect_name().c_str());
  std::printf("vendor:    %s\n", host.vendor_string().c_str());
  std::printf("product:   %s\n", host.product_string().c_str());
  std::printf("version:   %d (VST %d)\n", host.vendor_version(), host.vst_version());
  std::printf("unique id: 0x%08X\n", static_cast<unsigned>(fx->uniqueID));
  std::printf("category:  %d\n", host.category());
  std::printf("ins/outs:  %d/%d\n", fx->numInputs, fx->numOutputs);
  std::printf("params:    %d\n", fx->numParams);
  std::printf("programs:  %d%s\n", fx->numPrograms, (fx->flags & effFlagsProgramChunks) ? " (as chunks)" : "");
  std::printf("editor:    %s\n", (fx->flags & effFlagsHasEditor) ? "yes" : "no");
  std::printf("latency:   %d samples\n", fx->initialDelay);
  std::printf("tail:      %d samples\n", host.tail_size());

  int status = 0;
  // Records the failure without stopping, so one run can report several failed steps and still
  // save or show what works.
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "tessary-host: %s\n", message.c_str());
    status = 1;
  };
  std::vector<uint8_t> bytes;
  // Chunks come first because they replace stored state: loading one after --program or --set
  // could undo those choices.
  if (!o.load_chunk.empty()) {
    if (!read_file(o.load_chunk, bytes)) fail("cannot read " + o.load_chunk);
    else if (!host.set_chunk(bytes, false)) fail("the plug-in refused the bank chunk in " + o.load_chunk);
  }
  if (!o.load_preset.empty()) {
    if (!read_file(o.load_preset, bytes)) fail("cannot read " + o.load_preset);
    else if (!host.set_chunk(bytes, true)) fail("the plug-in refused the program chunk in " + o.load_preset);
  }
  // Selected before the parameters are set, since a program brings its own parameter values and
  // would overwrite them.
  if (o.program >= 0 && !host.set_program(static_cast<int>(o.program)))
    fail("no program " + std::to_string(o.program));
  for (const auto& [index, x] : o.sets)
    if (!host.set_parameter(static_cast<int>(index), x)) fail("no parameter " + std::to_string(index));
  if (o.settle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.settle_ms));
  // Taken after the settings and the wait, so the comparison below shows only a change that came
  // with processing.
  const int32_t latency_at_load = fx->initialDelay;
  if (!o.in.empty()) {
    tessary_host::wav_result r;
    if (host.process_wav(o.in, o.out, o.mixed, o.compensate, &r))
      std::printf("processed: %lld frames, %d channels at %d Hz into %s\n", static_cast<long long>(r.frames),
                  r.channels, r.sample_rate, o.out.c_str());
    else
      fail(host.error());
    if (fx->initialDelay != latency_at_load) std::printf("latency:   %d samples once running\n", fx->initialDelay);
  }
  // Listed after processing, so the values include what the plug-in changed while it ran.
  if (o.params)
    for (const auto& p : host.parameters())
      std::printf("param %3d  %-10s %-10s %-8s %.6f\n", p.index, p.name.c_str(), p.display.c_str(), p.label.c_str(),
                  static_cast<double>(p.value));
  if (o.programs) {
    const auto names = host.program_names();
    for (size_t i = 0; i < names.size(); ++i) std::printf("program %3zu  %s\n", i, names[i].c_str());
  }
  if (!o.save_chunk.empty()) {
    // The buffer is shared with the loading steps; the assignment replaces what they left in it.
    // An empty result covers both a plug-in that returned no data and one that returned a size of
    // zero.
    bytes = host.get_chunk(false);
    if (bytes.empty()) fail("the plug-in gave no bank chunk");
    else if (!write_file(o.save_chunk, bytes)) fail("cannot write " + o.save_chunk);
  }
  if (!o.save_preset.empty()) {
    bytes = host.get_chunk(true);
    if (bytes.empty()) fail("the plug-in gave no program chunk");
    else if (!write_file(o.save_preset, bytes)) fail("cannot write " + o.save_preset);
  }
  // An option value of 0 becomes -1, which run_editor takes as no time limit; passed on as 0 it
  // would end the loop after the first idle call.
  if (o.editor >= 0 && !host.run_editor(o.editor > 0 ? o.editor : -1)) fail(host.error());
  // Closes the plug-in before status is returned; the host's destructor then finds nothing left to
  // unload.
  host.unload();
  return status;
}
