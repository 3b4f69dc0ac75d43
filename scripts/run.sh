#!/usr/bin/env bash
# Sets up, builds optimised, and runs the panel host over the demo project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$top/build-release"
"$top/scripts/setup.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=OFF
host="$build_dir/bin/alarmscreen-host"
if [ ! -x "$host" ]; then
    echo "Built the library and an empty placeholder of the EWO in $build_dir; the panel host is not built yet, so there is nothing to run."
    ls "$build_dir/lib"
    exit 0
fi
# Without a display the host renders off screen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
exec "$host" "$@"
