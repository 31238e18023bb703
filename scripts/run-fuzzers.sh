#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (default 60 s).
#   scripts/run-fuzzers.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
targets=(fuzz_state_chunk fuzz_preset_text)
cmake --build "$build" -j 8 --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "== $target for ${seconds} s (log: $log)"
  # The checked-in seeds are read, new finds go to the build's corpus; a crash fails the script.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target found a failure; the input is in $build/" >&2
    exit 1
  fi
  tail -n 1 "$log"
done
