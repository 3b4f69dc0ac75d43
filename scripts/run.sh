#!/usr/bin/env bash
# Sets up, builds optimised, and runs the panel host over the demo project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$top/build-release"
"$top/scripts/setup.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=OFF
host="$build_dir/bin/alarmscreen-host"
# Without a display the host renders off screen; with no options it then shows what the cells count after 10 s of
# the demo alarm script, as JSON, and exits.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    if [ $# -eq 0 ]; then
        set -- --dump --after 10000
    fi
fi
exec "$host" "$@"
