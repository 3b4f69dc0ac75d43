#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test; then, when clang with its
# libFuzzer runtime is there, builds only the fuzz targets with clang and runs each for a few seconds.
# The CMake build can serve both from one clang build (-DCMAKE_CXX_COMPILER=clang++), but three tests still depend on
# g++ (function names in log lines, an out-of-range enum that clang's UBSan rejects), so the tests use g++ for now.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ALARMSCREEN_TEST_BUILD_DIR:-$top/build-test}"
options=(-DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON)
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
"$top/scripts/setup.sh" "$build_dir" "${options[@]}" -DALARMSCREEN_FUZZ=OFF
export QT_QPA_PLATFORM=offscreen
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" "$@")

if command -v clang++ > /dev/null; then
    fuzz_dir="$build_dir/fuzz"
    cmake -S "$top" -B "$fuzz_dir" -G Ninja "${options[@]}" -DCMAKE_CXX_COMPILER=clang++ -DALARMSCREEN_BENCH=OFF
    cmake --build "$fuzz_dir" --parallel "$(nproc)" --target fuzz_targets
    (cd "$fuzz_dir" && ctest --output-on-failure --parallel "$(nproc)" -L fuzz)
fi
