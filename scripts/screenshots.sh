#!/usr/bin/env bash
# Makes the README's screenshots of the panel host: both pages after 16 s of the demo alarm script, rendered off
# screen, saved as docs/screenshots/host-screen.png and docs/screenshots/host-statistics.png. Builds the host as
# scripts/run.sh does (build-release), or takes the build folder given as the first argument.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${1:-$top/build-release}"
if [ $# -eq 0 ]; then
    "$top/scripts/setup.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=OFF -DALARMSCREEN_BENCH=OFF
fi
mkdir -p "$top/docs/screenshots"
QT_QPA_PLATFORM=offscreen "$build_dir/bin/alarmscreen-host" --after 16000 \
    --screenshot "$top/docs/screenshots/host-%p.png"
ls -l "$top/docs/screenshots"
