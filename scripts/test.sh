#!/usr/bin/env bash
# Sets up, builds once with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test. With clang (and its
# libFuzzer runtime) the same build also makes the fuzz targets, which CTest runs for a few seconds each; with g++
# only (clang missing) everything but the fuzz targets is built and run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ALARMSCREEN_TEST_BUILD_DIR:-$top/build-test}"
options=(-DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON)
"$top/scripts/setup.sh" --packages-only
if [ -z "${CXX:-}" ] && command -v clang++ > /dev/null; then
    options+=(-DCMAKE_CXX_COMPILER=clang++)
fi
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
"$top/scripts/setup.sh" "$build_dir" "${options[@]}"
cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" "$@"
