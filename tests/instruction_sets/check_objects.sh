#!/usr/bin/env bash
# Reads the disassembly of compiled objects and fails on an instruction their level may
# not run:
#   --sse2 A:B:...      level 1 and the code all levels share: nothing beyond SSE2
#   --sse3 A:B:...      level 2: nothing beyond SSE3
#   --ssse3 A:B:...     levels 3 and 4 (level 4 runs the level-3 code): nothing beyond SSSE3
#   --kernels A:B:...   the straight-line FFT kernels: nothing beyond SSE2 at any level
#   --generic A:B:...   level 0: nothing beyond SSE2 and no SSE arithmetic, which the
#                       flush modes would touch; the arithmetic is x87
#   --straight-line     also: every kernel runs without a loop or a call, and the 16- and
#                       32-point SIMD complex kernels have an aligned path (optimised
#                       builds without sanitizers only)
# The objects given for level 2 must hold an SSE3 instruction among them, and those for
# levels 3 and 4 an SSSE3 one: their level's flags are in force.
# Usage: check_objects.sh OBJDUMP [--straight-line] [--sse2 ...] [--sse3 ...] [--ssse3 ...]
#                                 [--kernels ...] [--generic ...]
set -euo pipefail
objdump=$1
shift
straight_line=0
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
while [ $# -gt 0 ]; do
  case $1 in
    --straight-line) straight_line=1; shift ;;
    --sse2 | --sse3 | --ssse3 | --kernels | --generic)
      class=${1#--}
      IFS=: read -r -a objects <<< "$2"
      echo "CLASS $class" >> "$listing"
      for o in "${objects[@]}"; do
        [ -n "$o" ] || continue
        echo "OBJECT $class $o" >> "$listing"
        "$objdump" -dr -w --no-show-raw-insn "$o" >> "$listing"
      done
      shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

awk -v straight_line="$straight_line" '
function hex(s,    i, v, c) {
  v = 0
  s = tolower(s)
  for (i = 1; i <= length(s); i++) {
    c = index("0123456789abcdef", substr(s, i, 1))
    if (c == 0) break
    v = v * 16 + c - 1
  }
  return v
}
function fail(msg) {
  printf "%s: %s: %s\n", obj, fn, msg
  bad++
}
BEGIN {
  sse3 = "^(addsubp[sd]|haddp[sd]|hsubp[sd]|movddup|movshdup|movsldup|lddqu|fisttp[a-z]*|monitor|mwait)$"
  ssse3 = "^(pabs[bwd]|palignr|phadd[a-z]*|phsub[a-z]*|pmaddubsw|pmulhrsw|pshufb|psign[bwd])$"
  newer = "^(blendv?p[sd]|pblend[a-z]*|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pcmpeqq|pcmpgtq|" \
          "pextr[bdq]|pinsr[bdq]|phminposuw|pmax[su][bwd]|pmin[su][bwd]|pmov[sz]x[a-z]*|pmuldq|pmulld|ptest|" \
          "round[ps][sd]|pcmp[ei]str[im]|crc32[a-z]*|popcnt[a-z]*|lzcnt[a-z]*|tzcnt[a-z]*|andn|bextr|blsi|" \
          "blsmsk|blsr|bzhi|pdep|pext|mulx|rorx|sarx|shlx|shrx|movbe|adcx|adox|aes[a-z]*|pclmul[a-z]*|" \
          "sha[0-9a-z]*|v[a-z0-9]*)$"
  sse_arithmetic = "^((add|sub|mul|div|min|max|sqrt|rcp|rsqrt|cmp[a-z]*|comi|ucomi|round|hadd|hsub|addsub|dp)(ss|sd|ps|pd)|cvt[a-z0-9]*)$"
  x87 = "^f(add|sub|mul|div|ucom|com|chs|abs|sqrt|ild|ist|ld|st)"
  kernel_name = "dsp_[rc]fft_kernel_"
  aligned_name = "dsp_cfft_kernel_(fwd|inv)_(16|32)(_scaled)?_(sse2|sse3|ssse3|sse41)P"
  prefixes = "^(rep|repz|repnz|repe|repne|lock|notrack|bnd|data16|addr32|cs|ds|es|ss|fs|gs|rex[.a-z]*)$"
}
/^CLASS / { named[$2] = 1; next }
/^OBJECT / { class = $2; obj = $3; fn = ""; objects[class]++; next }
/^[0-9a-f]+ <.*>:$/ {
  fn = $0
  sub(/^[0-9a-f]+ </, "", fn)
  sub(/>:$/, "", fn)
  if (class == "kernels" && fn ~ kernel_name) {
    kernels++
    if (fn ~ aligned_name) needs_aligned[obj " " fn] = 1
  }
  next
}
/^ *[0-9a-f]+:\t/ {
  n = split($0, part, "\t")
  gsub(/[ :]/, "", part[1])
  address = hex(part[1])
  reloc = n >= 3 ? part[3] : ""
  count = split(part[2], word, " ")
  first = 1
  while (first < count && word[first] ~ prefixes) first++
  mnemonic = word[first]
  operands = first < count ? word[first + 1] : ""
  if (mnemonic ~ sse3) {
    sse3_count[class]++
    if (class != "sse3" && class != "ssse3") fail("beyond SSE2: " mnemonic)
  } else if (mnemonic ~ ssse3) {
    ssse3_count[class]++
    if (class == "sse3") fail("beyond SSE3: " mnemonic)
    else if (class != "ssse3") fail("beyond SSE2: " mnemonic)
  } else if (mnemonic ~ newer) {
    fail("beyond SSSE3: " mnemonic)
  }
  if (class == "generic") {
    if (mnemonic ~ sse_arithmetic) fail("SSE arithmetic at level 0: " mnemonic)
    if (mnemonic ~ x87) x87_count++
  }
  if (class == "kernels" && straight_line && fn ~ kernel_name) {
    if (mnemonic ~ /^call/ || reloc ~ /R_X86_64_PLT32/) fail("calls out: " part[2])
    else if (mnemonic ~ /^(j[a-z]*|loop[a-z]*)$/ && hex(operands) < address) fail("loops back: " part[2])
    if (mnemonic ~ /^(movaps|movapd|movdqa)$/ && operands ~ /^%xmm[0-9]+,.*\(/) aligned[obj " " fn] = 1
  }
}
END {
  if (straight_line)
    for (k in needs_aligned)
      if (!(k in aligned)) {
        split(k, key, " ")
        obj = key[1]; fn = key[2]
        fail("no aligned path (no aligned vector store)")
      }
  obj = "check"; fn = "summary"
  for (c in named)
    if (!(c in objects)) fail("no object given for --" c)
  if (objects["kernels"] > 0 && kernels == 0) fail("no kernel function found")
  if (objects["generic"] > 0 && x87_count == 0) fail("no x87 arithmetic found")
  if (objects["sse3"] > 0 && sse3_count["sse3"] == 0) fail("no SSE3 instruction at level 2")
  if (objects["ssse3"] > 0 && ssse3_count["ssse3"] == 0) fail("no SSSE3 instruction at levels 3 and 4")
  printf "%d objects (%d, %d and %d at levels 1, 2 and 3-4), %d kernels, %d x87 instructions at level 0, %d violations\n",
         objects["sse2"] + objects["sse3"] + objects["ssse3"] + objects["kernels"] + objects["generic"],
         objects["sse2"], objects["sse3"], objects["ssse3"], kernels, x87_count, bad
  exit bad > 0
}
' "$listing"
