#!/usr/bin/env bash
# One entry point for users and CI:
#   ./build.sh          install what is missing, build the release bundle, install it into ~/.vst3,
#                       render a demo signal through it
#   ./build.sh test     check the code style, build the release configuration with warnings as errors,
#                       build everything and run the whole suite (plain, then with sanitizers), fuzz
#                       the readers of outside input for a bounded time
#   ./build.sh bench    build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
mode=${1:-release}
jobs=$(nproc)

scripts/install-deps.sh

configure() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
}

case "$mode" in
  release)
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    bundle=build/Quellmoor-delay.vst3
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Quellmoor-delay.vst3"
    cp -r "$bundle" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/Quellmoor-delay.vst3"
    if [ -x build/tools/qm-render ]; then
      build/tools/qm-render --demo build/demo-dry.wav
      build/tools/qm-render "$bundle" build/demo-dry.wav build/demo-delayed.wav
      echo "Demo: build/demo-dry.wav rendered through the plug-in into build/demo-delayed.wav"
    fi
    ;;
  test)
    scripts/check-format.sh
    # The shipped optimisation level, where some warnings appear only after inlining.
    configure build-release -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=ON
    cmake --build build-release -j "$jobs"
    configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON
    cmake --build build-test -j "$jobs"
    (cd build-test && ctest --output-on-failure -j "$jobs" --no-tests=error)
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=address,undefined
    cmake --build build-asan -j "$jobs"
    (cd build-asan && ctest --output-on-failure -j "$jobs" --no-tests=error -LE nosanitize)
    # The readers of outside input must survive a bounded fuzzing run.
    scripts/run-fuzzers.sh 30
    configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON -DQM_SANITIZE=thread
    cmake --build build-tsan -j "$jobs"
    # Only the tests that run threads are worth the thread sanitizer's time.
    if (cd build-tsan && ctest -N -L threads | grep -q 'Total Tests: [1-9]'); then
      (cd build-tsan && ctest --output-on-failure -j "$jobs" -L threads)
    fi
    ;;
  bench)
    configure build-bench -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
    cmake --build build-bench -j "$jobs"
    find build-bench/bench -name '*_bench' -type f -executable | sort | while read -r b; do "$b"; done
    ;;
  *)
    echo "usage: $0 [test|bench]" >&2
    exit 2
    ;;
esac
