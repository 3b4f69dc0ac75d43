#!/usr/bin/env bash
# Sets up (only what the build of the host needs), builds optimised, and runs the panel host over the demo project.
# Options go to the host (scripts/run.sh --help lists them). Without a display and without options the host shows
# both pages as JSON after 10 s of the demo alarm script and exits.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$top/build-release"
# The build talks on standard error: standard output is the host's alone (scripts/run.sh > dump.json).
"$top/scripts/setup.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=OFF -DALARMSCREEN_BENCH=OFF >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    set -- --dump --after 10000
fi
exec "$build_dir/bin/alarmscreen-host" "$@"
