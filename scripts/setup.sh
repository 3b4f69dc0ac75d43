#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing), then configures and builds with
# ALARMSCREEN_JOBS jobs (default: every core).
# Usage: scripts/setup.sh [--tests] <build-dir> <cmake options...>
#        scripts/setup.sh [--tests] --packages-only
# --tests adds what only the test build needs.
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libpcre2-dev)
# tzdata: the time-range tests step through daylight-saving changes of named time zones; clang, its runtimes and
# lld: the sanitizer and fuzzer build; xvfb, xauth, xdotool: the host's test in a real X server, which clicks;
# clang-format-14: scripts/check-format.sh.
TEST_PACKAGES=(tzdata clang libclang-rt-14-dev lld xvfb xauth xdotool clang-format-14)
if [ "${1:-}" = "--tests" ]; then
    PACKAGES+=("${TEST_PACKAGES[@]}")
    shift
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages and not root: run as root or install them: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = "--packages-only" ]; then
    exit 0
fi

top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift
cmake -S "$top" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" --parallel "${ALARMSCREEN_JOBS:-$(nproc)}"
