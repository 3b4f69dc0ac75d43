#!/usr/bin/env bash
# Sets up, builds once with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test. With clang (and its
# libFuzzer runtime) the same build also makes the fuzz targets, which CTest runs for a few seconds each; with g++
# alone the fuzz targets are left out. Extra arguments go to ctest.
# The build is tuned for time: unity builds (16 sources a unit: names private to a source must be unique within its
# folder), line tables only as debug information (enough for the sanitizers' stack traces), lld as the linker where
# it is there, no benchmarks (they are not run here), and no ccache under CI, whose every run starts from a clean clone.
# Warnings are errors (ALARMSCREEN_WERROR). A full run (no arguments) then installs the build into a temporary prefix
# and builds and runs examples/alarm-table against it (scripts/check-package.sh). ALARMSCREEN_JOBS limits the jobs of
# the build and of ctest (default: every core).
set -euo pipefail
export ALARMSCREEN_JOBS="${ALARMSCREEN_JOBS:-$(nproc)}"
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ALARMSCREEN_TEST_BUILD_DIR:-$top/build-test}"
# Packages first: which compiler and linker to use depends on what is installed.
"$top/scripts/setup.sh" --tests --packages-only
# A full run (no arguments, as in CI) checks the formatting first: it takes seconds, the build minutes.
if [ $# -eq 0 ]; then
    "$top/scripts/check-format.sh"
fi
options=(-DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON -DALARMSCREEN_BENCH=OFF
    -DALARMSCREEN_WERROR=ON -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
# The example links the sanitized library, so it is built with the same compiler and sanitizers.
example_options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined")
if command -v clang++ > /dev/null; then
    options+=(-DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only")
    example_options+=(-DCMAKE_CXX_COMPILER=clang++)
else
    options+=("-DCMAKE_CXX_FLAGS_DEBUG=-g1")
fi
if command -v ld.lld > /dev/null; then
    for kind in EXE SHARED MODULE; do
        options+=("-DCMAKE_${kind}_LINKER_FLAGS=-fuse-ld=lld")
    done
fi
if [ "${CI:-}" != "true" ] && command -v ccache > /dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
"$top/scripts/setup.sh" --tests "$build_dir" "${options[@]}"
export QT_QPA_PLATFORM=offscreen
(cd "$build_dir" && ctest --output-on-failure --parallel "$ALARMSCREEN_JOBS" "$@")
if [ $# -eq 0 ]; then
    "$top/scripts/check-package.sh" "$build_dir" "${example_options[@]}"
fi
