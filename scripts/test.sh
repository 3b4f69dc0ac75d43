#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$top/build-test"
"$top/scripts/setup.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON
cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" "$@"
