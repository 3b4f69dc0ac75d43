#!/usr/bin/env bash
# Runs the tests while busy loops keep every core busy beside them, as on a CI machine that runs other jobs too: a
# test that passes only on an idle machine fails here. It first builds as scripts/test.sh does (same build folder,
# same options), without load; then it starts the loops and runs ctest, as often as --runs says, and counts each
# test's failures.
# Usage: scripts/load-test.sh [--runs N] [ctest arguments]    e.g. scripts/load-test.sh --runs 30 -R MsgLoggerModel
# ALARMSCREEN_LOAD_LOOPS: the number of busy loops (default: one per core). ALARMSCREEN_LOAD_SECONDS: the most they
# run (default 3600); they end with the script in any case, on Ctrl-C too. ALARMSCREEN_JOBS: ctest's jobs (default:
# one per core), ALARMSCREEN_TEST_BUILD_DIR: the build folder, as for scripts/test.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ALARMSCREEN_TEST_BUILD_DIR:-$top/build-test}"
loops="${ALARMSCREEN_LOAD_LOOPS:-$(nproc)}"
seconds="${ALARMSCREEN_LOAD_SECONDS:-3600}"
jobs="${ALARMSCREEN_JOBS:-$(nproc)}"
runs=1
if [ "${1:-}" = "--runs" ]; then
    runs=$2
    shift 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$loops" =~ ^[0-9]+$ && "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "load-test.sh: --runs, ALARMSCREEN_LOAD_LOOPS and ALARMSCREEN_LOAD_SECONDS take whole numbers" >&2
    exit 2
fi

# Built without load: "ctest -N" only lists the tests.
"$top/scripts/test.sh" -N

loop_pids=()
ctest_pid=
stop_loops() {
    # ctest runs in a session of its own, so that its tests go with it.
    if [ -n "$ctest_pid" ]; then
        kill -- "-$ctest_pid" 2> /dev/null || true
        ctest_pid=
    fi
    if [ ${#loop_pids[@]} -gt 0 ]; then
        kill "${loop_pids[@]}" 2> /dev/null || true
        wait "${loop_pids[@]}" 2> /dev/null || true
        loop_pids=()
    fi
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
for ((i = 0; i < loops; ++i)); do
    # Each loop ends by itself at the latest after $seconds, should this script be killed without a chance to stop it.
    (
        end=$((SECONDS + seconds))
        while ((SECONDS < end)); do :; done
    ) &
    loop_pids+=($!)
done
echo "load-test.sh: $loops busy loops beside ctest with $jobs jobs, $runs run(s)"

export QT_QPA_PLATFORM=offscreen
declare -A failures=()
failed_runs=0
for ((run = 1; run <= runs; ++run)); do
    failed_log="$build_dir/Testing/Temporary/LastTestsFailed.log"
    rm -f "$failed_log"
    # In the background, so that a signal reaches the traps above at once, not only after ctest has ended.
    (cd "$build_dir" && exec setsid ctest --output-on-failure --parallel "$jobs" "$@") &
    ctest_pid=$!
    status=0
    wait "$ctest_pid" || status=$?
    ctest_pid=
    if [ "$status" -eq 0 ]; then
        echo "load-test.sh: run $run of $runs passed"
    else
        failed_runs=$((failed_runs + 1))
        echo "load-test.sh: run $run of $runs failed"
        if [ -f "$failed_log" ]; then
            # Lines "<number>:<test name>".
            while IFS=: read -r _ name; do
                failures[$name]=$((${failures[$name]:-0} + 1))
            done < "$failed_log"
        fi
    fi
done
stop_loops

echo "load-test.sh: $failed_runs of $runs run(s) failed"
for name in "${!failures[@]}"; do
    echo "load-test.sh: $name failed in ${failures[$name]} of $runs run(s)"
done
[ "$failed_runs" -eq 0 ]
