#!/usr/bin/env bash
# Builds the masking fuzz targets with clang and libFuzzer and runs each one.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default: 60 s, every target)
# Findings are written to build/fuzz/findings/; the grown corpora stay in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_folded fuzz_detect fuzz_mask)

CXX="${FUZZ_CXX:-clang++-14}"
out=build/fuzz
mkdir -p "$out/obj" "$out/findings"

# The masking sources the targets need (none of them uses the argument layer).
sources=(turkish folded kinds regex detect engine)
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -Isrc -Ifuzz $(pkg-config --cflags libpcre2-8 icu-uc))
libs=($(pkg-config --libs libpcre2-8 icu-uc))

objects=()
for s in "${sources[@]}"; do
  obj="$out/obj/$s.o"
  if [ ! -f "$obj" ] || [ "src/masking/$s.cpp" -nt "$obj" ] || \
     [ -n "$(find src/masking -name '*.h' -newer "$obj")" ]; then
    echo "compiling src/masking/$s.cpp"
    "$CXX" "${flags[@]}" -c "src/masking/$s.cpp" -o "$obj"
  fi
  objects+=("$obj")
done

status=0
for t in "${targets[@]}"; do
  echo "=== $t"
  "$CXX" "${flags[@]}" -fsanitize=fuzzer "fuzz/$t.cpp" "${objects[@]}" "${libs[@]}" -o "$out/$t"
  corpus="$out/corpus-$t"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/* "$corpus/" 2>/dev/null || true
  if ! "$out/$t" "$corpus" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
       -artifact_prefix="$out/findings/$t-" -print_final_stats=1; then
    echo "$t: finding written to $out/findings/"
    status=1
  fi
done
exit $status
