/*
 * Loads a plug-in library, obtains its effect record and talks to it through that record's
 * function pointers, while answering the calls the plug-in makes back. Nearly every request goes
 * through dispatch(), and calls in the other direction enter at the static callback(), which finds
 * the host object and hands over to answer(). The stored rate, block size and editor window are
 * shared by both directions. load() has to succeed before anything useful can be asked, audio runs
 * between resume() and suspend(), and unload() closes the effect before the library goes. Failures
 * of loading, WAV processing and the editor leave their reason in error_text.
 */
#include "vst_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace tessary_host {

namespace {

using entry_fn = AEffect* (*)(audioMasterCallback);

// The host that is loading a library: the plug-in may call back from its entry,
// before its effect record is known.
thread_local vst_host* loading_host = nullptr;

// Text buffers are larger than the interface's limits: plug-ins overrun them.
constexpr size_t kTextBuffer = 256;

}  // namespace

vst_host::~vst_host() { unload(); }

// Replaces any plug-in already loaded. On each failure the library is closed again and both
// pointers are null, so the object can be used for another attempt.
bool vst_host::load(const std::string& path) {
  unload();
  error_text.clear();
  // RTLD_LOCAL: two plug-ins built from the same code must not share symbols.
  library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    error_text = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
  // The older entry name main is tried only when VSTPluginMain is absent.
  auto entry = reinterpret_cast<entry_fn>(dlsym(library, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<entry_fn>(dlsym(library, "main"));
  if (!entry) {
    error_text = path + " exports neither VSTPluginMain nor main";
    dlclose(library);
    library = nullptr;
    return false;
  }
  // Set only around the entry call: during it the record has no host pointer yet, so callback()
  // needs another way to find this object. Being thread_local, it does not mix up hosts that load
  // on different threads.
  loading_host = this;
  fx = entry(&vst_host::callback);
  loading_host = nullptr;
  // The magic is checked before any other field is used, because a library may export a main that
  // has nothing to do with plug-ins.
  if (!fx || fx->magic != kEffectMagic) {
    error_text = path + (fx ? " returned an effect record without the 'VstP' magic" : " created no instance");
    fx = nullptr;
    dlclose(library);
    library = nullptr;
    return false;
  }
  // Hosts keep their own pointer in the record's reserved field; the plug-in must not use it.
  fx->resvd1 = reinterpret_cast<VstIntPtr>(this);
  // Opening comes after the host pointer is stored, so calls the plug-in makes from effOpen
  // already reach this object. Rate and block size follow, before the first resume().
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, rate);
  dispatch(effSetBlockSize, 0, block);
  return true;
}

// Can be called repeatedly, and with nothing loaded it does nothing. The order matters: processing
// stops, then the effect closes, and only then is the library unmapped, since dispatcher code
// lives in it. The record is not touched after effClose, as the plug-in may have freed it there.
void vst_host::unload() {
  if (fx) {
    if (running) suspend();
    dispatch(effClose);
    fx = nullptr;
  }
  if (library) {
    dlclose(library);
    library = nullptr;
  }
}

// With no effect loaded this returns 0 and calls nothing, so the simple queries below then yield 0
// or an empty string.
VstIntPtr vst_host::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return fx ? fx->dispatcher(fx, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr vst_host::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  vst_host* self = nullptr;
  // The stored pointer is preferred; the loading host serves calls that arrive with a null record
  // or one not yet filled in.
  if (effect && effect->resvd1) self = reinterpret_cast<vst_host*>(effect->resvd1);
  if (!self) self = loading_host;
  // Answered even when no host object is found, because plug-ins commonly ask for the version
  // first and give up on a zero.
  if (opcode == audioMasterVersion) return kVstVersion;
  return self ? self->answer(opcode, index, value, ptr, opt) : 0;
}

// Runs inside a call from the plug-in, on whichever thread made it. A result of 0 means "not
// supported" or "nothing to report" for the requests handled here.
VstIntPtr vst_host::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterAutomate:
      automated.emplace_back(index, opt);
      return 0;
    case audioMasterCurrentId:
      return 0;
    case audioMasterIdle:
      return 0;
    case audioMasterIOChanged:
      return 1;  // numInputs, numOutputs and initialDelay are read from the record when used
    case audioMasterSizeWindow:
      // The new width arrives in index and the height in value. Both editor fields are set only
      // while run_editor() has its window open; at other times the request is declined.
      if (editor_display && editor_window) {
        XResizeWindow(static_cast<Display*>(editor_display), editor_window, static_cast<unsigned>(index),
                      static_cast<unsigned>(value));
        return 1;
      }
      return 0;
    case audioMasterGetSampleRate:
      // The interface returns an integer here, so a fractional rate loses its fraction.
      return static_cast<VstIntPtr>(rate);
    case audioMasterGetBlockSize:
      return block;
    case audioMasterGetCurrentProcessLevel:
      return 0;
    case audioMasterGetVendorString:
      if (ptr) vst_strncpy(static_cast<char*>(ptr), "Tessary", kVstMaxVendorStrLen);
      return ptr ? 1 : 0;
    case audioMasterGetProductString:
      if (ptr) vst_strncpy(static_cast<char*>(ptr), "tessary-host", kVstMaxProductStrLen);
      return ptr ? 1 : 0;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterCanDo: {
      const char* what = static_cast<const char*>(ptr);
      if (!what) return 0;
      // Resizing the editor window is the only ability claimed, matching the request handled
      // above.
      if (!std::strcmp(what, "sizeWindow")) return 1;
      return 0;
    }
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return 1;
    default:
      return 0;  // including audioMasterGetTime: no transport
  }
}

// Stores the rate even when nothing is loaded, so that load() can send it later; set_block_size()
// works the same way.
void vst_host::set_sample_rate(float r) {
  rate = r;
  dispatch(effSetSampleRate, 0, 0, nullptr, r);
}

void vst_host::set_block_size(int32_t b) {
  block = b;
  dispatch(effSetBlockSize, 0, b);
}

// Switches the effect on before announcing that processing starts; suspend() undoes the two steps
// in reverse. The running flag lets unload() and process_wav() know whether a suspend is due.
void vst_host::resume() {
  dispatch(effMainsChanged, 0, 1);
  dispatch(effStartProcess);
  running = true;
}

void vst_host::suspend() {
  dispatch(effStopProcess);
  dispatch(effMainsChanged, 0, 0);
  running = false;
}

std::string vst_host::text_query(VstInt32 opcode, VstInt32 index, size_t size) {
  // At least 256 bytes whatever limit the caller names, zeroed so that a plug-in that writes
  // nothing gives an empty string. The last byte is forced to zero afterwards in case the text
  // filled the buffer unterminated.
  std::vector<char> buffer(std::max(size, kTextBuffer), '\0');
  dispatch(opcode, index, 0, buffer.data());
  buffer.back() = '\0';
  return buffer.data();
}

std::string vst_host::effect_name() { return text_query(effGetEffectName, 0, kVstMaxEffectNameLen + 1); }
std::string vst_host::vendor_string() { return text_query(effGetVendorString, 0, kVstMaxVendorStrLen + 1); }
std::string vst_host::product_string() { return text_query(effGetProductString, 0, kVstMaxProductStrLen + 1); }
int32_t vst_host::vendor_version() { return static_cast<int32_t>(dispatch(effGetVendorVersion)); }
int32_t vst_host::vst_version() { return static_cast<int32_t>(dispatch(effGetVstVersion)); }
int32_t vst_host::category() { return static_cast<int32_t>(dispatch(effGetPlugCategory)); }
int32_t vst_host::tail_size() { return static_cast<int32_t>(dispatch(effGetTailSize)); }

int32_t vst_host::can_do(const std::string& what) {
  // The dispatcher takes a non-const pointer, so the plug-in gets a terminated copy of its own.
  std::vector<char> text(what.begin(), what.end());
  text.push_back('\0');
  return static_cast<int32_t>(dispatch(effCanDo, 0, 0, text.data()));
}

std::vector<parameter_info> vst_host::parameters() {
  std::vector<parameter_info> list;
  if (!fx) return list;
  for (int i = 0; i < fx->numParams; ++i) {
    parameter_info p;
    p.index = i;
    p.name = text_query(effGetParamName, i, kVstMaxParamStrLen + 1);
    p.display = text_query(effGetParamDisplay, i, kVstMaxParamStrLen + 1);
    p.label = text_query(effGetParamLabel, i, kVstMaxParamStrLen + 1);
    // The value comes from the record's own function pointer; only the texts go through the
    // dispatcher.
    p.value = fx->getParameter(fx, i);
    list.push_back(p);
  }
  return list;
}

bool vst_host::set_parameter(int index, float value) {
  // The index is checked here because the plug-in receives it as it is; valid values run from 0 to
  // numParams - 1.
  if (!fx || index < 0 || index >= fx->numParams) return false;
  fx->setParameter(fx, index, value);
  return true;
}

std::vector<std::string> vst_host::program_names() {
  std::vector<std::string> names;
  if (!fx) return names;
  for (int i = 0; i < fx->numPrograms; ++i) {
    std::vector<char> buffer(kTextBuffer, '\0');
    // A zero result means the plug-in does not answer this query, whatever the buffer holds, and
    // leads to the slower way below.
    if (dispatch(effGetProgramNameIndexed, i, 0, buffer.data())) {
      buffer.back() = '\0';
      names.emplace_back(buffer.data());
      continue;
    }
    // Plug-ins without indexed names: select each program in turn, then go back.
    const VstIntPtr current = dispatch(effGetProgram);
    dispatch(effSetProgram, 0, i);
    names.push_back(text_query(effGetProgramName, 0, kVstMaxProgNameLen + 1));
    // Restored after each name, so the selected program is the same when the list is done. The
    // plug-in still sees real program changes in between.
    dispatch(effSetProgram, 0, current);
  }
  return names;
}

bool vst_host::set_program(int program) {
  if (!fx || program < 0 || program >= fx->numPrograms) return false;
  dispatch(effSetProgram, 0, program);
  return true;
}

// The plug-in hands out a pointer to memory of its own, which may change or vanish at its next
// call, hence the copy. Index 1 asks for the current program, 0 for the whole bank. An empty
// vector stands for no data, a size of zero or less, or no effect loaded.
std::vector<uint8_t> vst_host::get_chunk(bool preset) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
  if (!data || size <= 0) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

bool vst_host::set_chunk(const std::vector<uint8_t>& bytes, bool preset) {
  if (bytes.empty()) return false;
  // A copy freed right after the call, as hosts commonly do: the plug-in must copy what it keeps.
  std::vector<uint8_t> copy(bytes);
  const VstIntPtr ok = dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data());
  return ok != 0;
}

// Runs the input through the effect block by block and gives each output channel as many frames as
// the longest input channel. Without block_sizes the blocks are full ones: 1000 frames at a block
// size of 512 go as 512 and 488. The caller must have called resume(). With no effect or no
// processReplacing, out stays empty.
void vst_host::process(const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
                       const std::function<int32_t(int32_t)>& block_sizes) {
  out.clear();
  if (!fx || !fx->processReplacing) return;
  size_t frames = 0;
  for (const auto& channel : in) frames = std::max(frames, channel.size());
  const int ins = std::max(fx->numInputs, 0);
  const int outs = std::max(fx->numOutputs, 0);
  out.assign(static_cast<size_t>(outs), std::vector<float>(frames, 0.0f));
  const int32_t max_block = std::max<int32_t>(block, 1);
  // The plug-in sees buffers of the block size it was told, never the file's.
  std::vector<std::vector<float>> in_block(static_cast<size_t>(ins), std::vector<float>(max_block));
  std::vector<std::vector<float>> out_block(static_cast<size_t>(outs), std::vector<float>(max_block));
  // One entry more than there are channels keeps data() from being null when the plug-in has no
  // inputs or no outputs; the extra entry itself stays null.
  std::vector<float*> in_ptrs(static_cast<size_t>(ins) + 1), out_ptrs(static_cast<size_t>(outs) + 1);
  for (int c = 0; c < ins; ++c) in_ptrs[c] = in_block[c].data();
  for (int c = 0; c < outs; ++c) out_ptrs[c] = out_block[c].data();
  size_t done = 0;
  while (done < frames) {
    const int32_t remaining = static_cast<int32_t>(std::min<size_t>(frames - done, 0x7fffffff));
    int32_t n = block_sizes ? block_sizes(remaining) : max_block;
    // Whatever block_sizes returns, the block has at least one frame, so the loop advances, and
    // never exceeds the buffers or the frames left.
    n = std::clamp(n, 1, std::min(max_block, remaining));
    for (int c = 0; c < ins; ++c) {
      // Input channels are reused in turn: a mono file feeds both inputs of a stereo plug-in,
      // while a stereo file gives a mono plug-in its first channel only. Channels that are missing
      // or too short supply silence.
      const std::vector<float>* source = in.empty() ? nullptr : &in[static_cast<size_t>(c) % in.size()];
      for (int32_t i = 0; i < n; ++i) {
        const size_t at = done + static_cast<size_t>(i);
        in_block[c][i] = source && at < source->size() ? (*source)[at] : 0.0f;
      }
    }
    // Cleared each time, so an output the plug-in leaves unwritten is silent and does not repeat
    // the previous block.
    for (int c = 0; c < outs; ++c) std::fill(out_block[c].begin(), out_block[c].begin() + n, 0.0f);
    fx->processReplacing(fx, in_ptrs.data(), out_ptrs.data(), n);
    for (int c = 0; c < outs; ++c) std::copy(out_block[c].begin(), out_block[c].begin() + n, out[c].begin() + done);
    done += static_cast<size_t>(n);
  }
}

bool vst_host::process_wav(const std::string& in_path, const std::string& out_path, bool mixed_blocks,
                           bool compensate, wav_result* result) {
  if (!fx) {
    error_text = "no plug-in loaded";
    return false;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(in_path.c_str(), SFM_READ, &info);
  if (!file) {
    error_text = "cannot read " + in_path + ": " + sf_strerror(nullptr);
    return false;
  }
  const int channels = info.channels;
  std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(channels));
  // May be fewer frames than the header promised; from here on got, not info.frames, sets the
  // length.
  const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  if (got < 0 || channels <= 0) {
    error_text = "cannot read the samples of " + in_path;
    return false;
  }
  // Sent before resume(), so a plug-in that was off prepares itself for the file's rate. The new
  // rate stays in force after this call.
  if (static_cast<float>(info.samplerate) != rate) set_sample_rate(static_cast<float>(info.samplerate));
  const bool was_running = running;
  if (!running) resume();
  // Read after switching on: some plug-ins settle their latency only then.
  const int32_t latency = compensate ? std::max(fx->initialDelay, 0) : 0;
  // The input is extended by latency frames of silence to push the delayed end out of the plug-in.
  // With 1000 frames and a latency of 64 it processes 1064 and the file receives output frames 64
  // to 1063, again 1000.
  std::vector<std::vector<float>> in(static_cast<size_t>(channels),
                                     std::vector<float>(static_cast<size_t>(got) + static_cast<size_t>(latency)));
  for (sf_count_t f = 0; f < got; ++f)
    for (int c = 0; c < channels; ++c) in[c][static_cast<size_t>(f)] = interleaved[static_cast<size_t>(f) * channels + c];

  std::vector<std::vector<float>> out;
  // A fixed seed makes the sequence of block sizes the same on each run. With a block size of 512
  // the first draws give 1 and then 456.
  uint32_t seed = 12345;
  auto mixed = [&](int32_t remaining) {
    // Hosts change block sizes at loop points and automation: 1, odd sizes, the maximum.
    seed = seed * 1664525u + 1013904223u;
    const int32_t choice = static_cast<int32_t>((seed >> 8) % 4);
    const int32_t n = choice == 0 ? 1 : choice == 1 ? block : static_cast<int32_t>(1 + (seed >> 12) % block);
    return std::min(n, remaining);
  };
  if (mixed_blocks)
    process(in, out, mixed);
  else
    process(in, out);
  // Leaves the plug-in as it was found: it is switched off only if this call switched it on, and
  // before the error returns below.
  if (!was_running) suspend();

  const int outs = static_cast<int>(out.size());
  if (outs == 0) {
    error_text = "the plug-in has no outputs";
    return false;
  }
  const size_t frames = static_cast<size_t>(got);
  SF_INFO out_info{};
  out_info.samplerate = info.samplerate;
  out_info.channels = outs;
  out_info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* output = sf_open(out_path.c_str(), SFM_WRITE, &out_info);
  if (!output) {
    error_text = "cannot write " + out_path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<float> samples(frames * static_cast<size_t>(outs));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < outs; ++c) samples[f * outs + c] = out[c][f + static_cast<size_t>(latency)];
  const sf_count_t written = sf_writef_float(output, samples.data(), static_cast<sf_count_t>(frames));
  // The result of closing counts too, because data still buffered may fail to reach the disk only
  // here.
  const int closed = sf_close(output);
  if (written != static_cast<sf_count_t>(frames) || closed != 0) {
    error_text = "cannot write all samples to " + out_path;
    return false;
  }
  if (result) {
    result->frames = static_cast<int64_t>(frames);
    result->channels = outs;
    result->sample_rate = info.samplerate;
  }
  return true;
}

// Blocks until the window is closed or the time is up; a negative number of seconds means no time
// limit. Both endings return true, while false is kept for an editor that could not be opened.
bool vst_host::run_editor(double seconds) {
  if (!fx) {
    error_text = "no plug-in loaded";
    return false;
  }
  if (!(fx->flags & effFlagsHasEditor)) {
    error_text = "the plug-in has no editor";
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error_text = "no X11 display (is DISPLAY set?)";
    return false;
  }
  // The plug-in points rect at a rectangle it owns. The pointer starts as null, so a plug-in that
  // ignores the request leaves the size at 400 x 300, as does an empty rectangle.
  ERect* rect = nullptr;
  dispatch(effEditGetRect, 0, 0, &rect);
  unsigned width = 400, height = 300;
  if (rect && rect->right > rect->left && rect->bottom > rect->top) {
    width = static_cast<unsigned>(rect->right - rect->left);
    height = static_cast<unsigned>(rect->bottom - rect->top);
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  const std::string title = effect_name().empty() ? "tessary-host" : effect_name();
  XStoreName(display, window, title.c_str());
  Atom close_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Asks the window manager to send a message when the user closes the window; without this it may
  // cut the connection, which would end the process.
  XSetWMProtocols(display, window, &close_atom, 1);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  // Waits until the server has handled the requests, since an editor with a connection of its own
  // can use the window as parent only once it exists there.
  XSync(display, False);
  // Published before effEditOpen, so a size request made during opening already finds the window.
  editor_display = display;
  editor_window = window;

  // The Linux convention: the parent Window id in ptr, the host's Display in value.
  dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(display), reinterpret_cast<void*>(window));
  // Some editors set their size only once open.
  rect = nullptr;
  dispatch(effEditGetRect, 0, 0, &rect);
  if (rect && rect->right > rect->left && rect->bottom > rect->top)
    XResizeWindow(display, window, static_cast<unsigned>(rect->right - rect->left),
                  static_cast<unsigned>(rect->bottom - rect->top));

  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed) {
    // Drains all waiting events without blocking, so the idle call below comes round even when
    // nothing happens in the window.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == close_atom) closed = true;
    }
    // The editor does its periodic work from this call, about every 45 milliseconds plus the time
    // the work takes.
    dispatch(effEditIdle);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds >= 0 && elapsed >= seconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
  }
  // The editor closes while its parent window still exists, because destroying the parent first
  // would take the editor's child window away beneath it. Clearing the two fields then makes
  // answer() decline later size requests before the display is closed.
  dispatch(effEditClose);
  editor_display = nullptr;
  editor_window = 0;
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return true;
}

}  // namespace tessary_host
