#!/usr/bin/env bash
# The installation of a build, in a scratch folder of its own:
#   layout            `cmake --install` lays out exactly the plug-in, its Resources, the driver libraries and the
#                     settings tool, and every library finds what it links (the plug-in through $ORIGIN/Resources)
#   installed_plugin  the installed copy, with <prefix>/share/tessary as the root folder and the settings written
#                     by the installed settings tool, loads in the test host and processes a signal
#   tools_install     tools/install lays out the vst folder and the root folder, writes the settings that are
#                     missing (and leaves the others), and the plug-in it installed processes a signal
#
# Usage: check_install.sh --cmake CMAKE --build DIR --source DIR --host TESSARY_HOST --readelf READELF
#                         (--signal TESSARY_SIGNAL | --driver DIR) CASE
#   --signal  the CPU device's build: the plug-in's dry path must give the input back at its latency
#   --driver  the CUDA build: a stand-in driver (libcuda.so.1, libnvidia-ml.so.1) that finds no device, so the
#             plug-in must get as far as asking the runtime for a device
set -euo pipefail

cmake=cmake build="" source="" host="" readelf=readelf signal="" driver="" case=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cmake) cmake=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --readelf) readelf=$2; shift 2 ;;
    --signal) signal=$2; shift 2 ;;
    --driver) driver=$2; shift 2 ;;
    *) case=$1; shift ;;
  esac
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessary-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
unset TESSARY_ROOT XDG_DATA_HOME

# The driver the plug-in's driver libraries stand on: the stand-in, found before any installed one.
with_driver() {
  if [ -n "$driver" ]; then
    LD_LIBRARY_PATH="$driver${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$@"
  else
    "$@"
  fi
}

install_into() {  # prefix
  "$cmake" --install "$build" --prefix "$1" >"$scratch/cmake-install.txt" 2>&1 ||
    fail "cmake --install: $(cat "$scratch/cmake-install.txt")"
}

# The files under a folder, one relative path a line.
files_under() {
  (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}

expect_files() {  # folder, expected paths...
  local folder=$1
  shift
  local got expected
  got=$(files_under "$folder")
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$got" = "$expected" ] || fail "files under $folder:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
}

# The runtime search paths of an ELF file: its RPATH and RUNPATH entries.
search_paths() {
  "$readelf" -d "$1" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\1 \2/p'
}

expect_resolved() {  # file: every library it links is found, none of them in the build (but the stand-in driver)
  local listing
  listing=$(with_driver ldd "$1") || fail "ldd $1: $listing"
  if grep -q "not found" <<<"$listing"; then fail "$1 links what it cannot find:"$'\n'"$listing"; fi
  if grep -vF -e "$scratch/" -e "${driver:-$scratch}/" <<<"$listing" | grep -qF "$build/"; then
    fail "$1 finds libraries in the build:"$'\n'"$listing"
  fi
}

# Writes the settings of an installation in vst_dir (the root folder comes from the environment).
write_settings() {  # settings tool, vst_dir
  "$1" default HKLM InstallDir "$2/" && "$1" default HKLM Latency 8192 && "$1" default HKLM CudaBlockSize 512 &&
    "$1" default HKLM Runs 0 || fail "cannot write the settings with $1"
}

# Loads vst_dir/Tessary.so in the test host with the root folder root and processes a signal through it.
expect_plays() {  # vst_dir, root
  local plugin=$1/Tessary.so root=$2
  local log=$root/log/messages.log
  if [ -z "$driver" ]; then
    "$signal" generate "$scratch/in.wav" --rate 44100 --seconds 1 >/dev/null
    # Filters off: the dry path, the input delayed by the reported latency.
    with_driver "$host" --set 1=0 --in "$scratch/in.wav" --out "$scratch/out.wav" "$plugin" >"$scratch/host.txt" 2>&1 ||
      fail "tessary-host: $(cat "$scratch/host.txt")"
    [ ! -e "$log" ] || fail "the plug-in reported:"$'\n'"$(cat "$log")"
    local latency report difference
    latency=$(sed -n 's/^latency: *\([0-9]*\) samples$/\1/p' "$scratch/host.txt" | head -n1)
    [ -n "$latency" ] && [ "$latency" -gt 0 ] || fail "no latency reported: $(cat "$scratch/host.txt")"
    report=$("$signal" response "$scratch/in.wav" "$scratch/out.wav" --latency "$latency" --fir-length 8192 \
      --plot "$scratch/response.png" --set 1=0) || fail "tessary-signal response: $report"
    difference=$(sed -n 's/.*: \([0-9.]*\) dB$/\1/p' <<<"$report")
    awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.05) }' || fail "the output is not the input: $report"
  else
    with_driver "$host" "$plugin" >"$scratch/host.txt" 2>&1 || fail "tessary-host: $(cat "$scratch/host.txt")"
    local expected="No Cuda devices available (Cuda device count of 0)"
    [ -f "$log" ] && [ "$(grep -cF "$expected" "$log")" = 1 ] && [ "$(grep -c '^\[' "$log")" = 1 ] ||
      fail "the plug-in did not stop at the device count alone:"$'\n'"$(cat "$log" 2>/dev/null)"
  fi
}

vst=lib/vst/Tessary drivers=share/tessary/windows/system32
case "$case" in
  layout)
    prefix=$scratch/prefix
    install_into "$prefix"
    installed=(bin/tessary-settings "$vst/Tessary.so" "$vst/Resources/cudart32_30_14.dll"
               "$vst/Resources/cufft32_30_14.dll" "$drivers/nvapi.dll" "$drivers/nvcuda.dll")
    expect_files "$prefix" "${installed[@]}"
    [ -x "$prefix/bin/tessary-settings" ] || fail "the settings tool is not executable"
    paths=$(search_paths "$prefix/$vst/Tessary.so")
    [ "$paths" = 'RUNPATH $ORIGIN/Resources' ] || fail "Tessary.so searches: $paths"
    for f in "${installed[@]}"; do
      expect_resolved "$prefix/$f"
    done
    # The plug-in binds the runtime beside it.
    listing=$(with_driver ldd "$prefix/$vst/Tessary.so")
    grep -qF "cudart32_30_14.dll => $prefix/$vst/Resources/cudart32_30_14.dll" <<<"$listing" ||
      fail "Tessary.so does not bind Resources/cudart32_30_14.dll:"$'\n'"$listing"
    ;;
  installed_plugin)
    # With --prefix P the driver libraries are where the plug-in looks when $XDG_DATA_HOME is P/share.
    prefix=$scratch/prefix
    install_into "$prefix"
    export XDG_DATA_HOME=$prefix/share
    write_settings "$prefix/bin/tessary-settings" "$prefix/$vst"
    expect_plays "$prefix/$vst" "$prefix/share/tessary"
    ;;
  tools_install)
    root=$scratch/root vst_dir=$scratch/vst/Tessary
    export TESSARY_ROOT=$root
    # A value already there stays.
    "$build/tools/tessary-settings" set HKLM Latency 4096
    PATH="$(dirname "$cmake"):$PATH" "$source/tools/install" --build "$build" --vst-dir "$vst_dir" \
      >"$scratch/install.txt" 2>&1 || fail "tools/install: $(cat "$scratch/install.txt")"
    expect_files "$vst_dir" Tessary.so Resources/cudart32_30_14.dll Resources/cufft32_30_14.dll
    expect_files "$root/windows/system32" nvapi.dll nvcuda.dll
    for setting in "InstallDir=$vst_dir/" Latency=4096 CudaBlockSize=512 Runs=0; do
      value=$("$build/tools/tessary-settings" get HKLM "${setting%%=*}") || fail "${setting%%=*} is not set"
      [ "$value" = "${setting#*=}" ] || fail "${setting%%=*} is '$value', not '${setting#*=}'"
    done
    expect_plays "$vst_dir" "$root"
    ;;
  *)
    echo "usage: check_install.sh --cmake CMAKE --build DIR --source DIR --host HOST (--signal SIGNAL | --driver DIR) layout|installed_plugin|tools_install" >&2
    exit 2
    ;;
esac
echo "PASS: $case"
