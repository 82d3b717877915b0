// The plug-in's four registry settings under "SOFTWARE\Quorbel\Tessary (Vanta Edition)".
//
// Stateless: every call goes to the registry, so the functions may be called from any thread (host threads, the
// editor's window thread, the GPU thread). Every failing registry step throws std::runtime_error whose message
// names the step by number.
#pragma once

#include <string>

// Appends the machine-wide InstallDir text to `dir` and returns true.
bool get_install_dir(std::string& dir);

// FIR length in taps: the per-user value when it exists, else the machine-wide one; 0..131071, else -1.
int get_latency_setting();

// Smallest GPU block length (machine-wide only): 0..262143, else -1.
int get_cuda_block_size_setting();

// Start counter: the per-user value when it exists, else the machine-wide one; 0..15999, else 0.
int get_runs_setting();

// Write the number as decimal digits (REG_SZ, no terminating zero) to the per-user key.
bool set_runs_setting(int runs);
bool set_latency_setting(int latency);

// One start of the run counter: get_runs_setting, add 1, set_runs_setting, get_runs_setting again, as one step
// for every other instance (under the per-user hive's write lock), so instances that start together lose no
// count. Returns the value read back; failures are those of the three calls, in that order.
int increment_runs_setting();
