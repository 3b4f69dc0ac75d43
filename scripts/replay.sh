#!/usr/bin/env bash
# Plays the same random streams of alarm batches through REV's library and through the working tree's, both with the
# current bench/replay_stream.cpp, and compares what a user would see after every batch (model rows, views, counts,
# colours, times). Prints the seeds whose texts differ with the first lines that differ; exits 1 when any differ.
# Usage: scripts/replay.sh --before REV [--seeds N] [--rounds M] [--online-rounds K]
#   --seeds N          streams 1..N (default 40)
#   --rounds M         batches per stream from a source of the replay's own (default 400)
#   --online-rounds K  then per stream K rounds of alerts of the simulated platform through the online source
#                      (default 50; each waits for the source's threads)
# ALARMSCREEN_JOBS sets the build's job count (default: the number of processors). The builds go to build-bench/
# (as scripts/bench.sh's), the texts to build-bench/replay/. Do not run it beside scripts/bench.sh --before with the
# same revision: both use the same temporary worktree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs="${ALARMSCREEN_JOBS:-$(nproc)}"
out="$top/build-bench"
before=""
seeds=40
rounds=400
onlineRounds=50
usage="usage: scripts/replay.sh --before REV [--seeds N] [--rounds M] [--online-rounds K]"
while [ $# -gt 0 ]; do
    case "$1" in
    --before)
        before="${2:?--before needs a revision}"
        shift 2
        ;;
    --seeds)
        seeds="${2:?--seeds needs a number}"
        shift 2
        ;;
    --rounds)
        rounds="${2:?--rounds needs a number}"
        shift 2
        ;;
    --online-rounds)
        onlineRounds="${2:?--online-rounds needs a number}"
        shift 2
        ;;
    *)
        echo "unknown argument: $1 ($usage)" >&2
        exit 2
        ;;
    esac
done
if [ -z "$before" ]; then
    echo "$usage" >&2
    exit 2
fi
mkdir -p "$out/replay"

# build <source dir> <build dir>: the replay program and what it needs.
build() {
    local options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=ON -DALARMSCREEN_BENCH=ON)
    if command -v ccache > /dev/null; then
        options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$1" -B "$2" "${options[@]}" > "$2.configure.log" 2>&1 || {
        cat "$2.configure.log" >&2
        return 1
    }
    nice cmake --build "$2" --parallel "$jobs" --target replay_stream > "$2.replay-build.log" 2>&1 || {
        tail -50 "$2.replay-build.log" >&2
        return 1
    }
}

sha=$(git -C "$top" rev-parse --short "$before^{commit}")
tree="$out/before-$sha"
if [ ! -d "$tree" ]; then
    git -C "$top" worktree add --detach "$tree" "$sha" > /dev/null
fi
trap 'git -C "$top" worktree remove --force "$tree"' EXIT
rm -rf "$tree/bench"
cp -r "$top/bench" "$tree/bench"
echo "building $sha with the current replay ..." >&2
build "$tree" "$out/release-$sha"
echo "building the working tree ..." >&2
build "$top" "$out/release"

# One text per seed and side, so that a difference names its seed.
differing=()
for seed in $(seq 1 "$seeds"); do
    for side in "$sha" after; do
        bin="$out/release/bin"
        [ "$side" = "$sha" ] && bin="$out/release-$sha/bin"
        text="$out/replay/$side-$seed.txt"
        if ! { "$bin/replay_stream" -first "$seed" -seeds 1 -rounds "$rounds" > "$text" &&
            "$bin/replay_stream" -first "$seed" -seeds 1 -rounds "$onlineRounds" -online 1 >> "$text"; } \
            2> "$out/replay/$side-$seed.log"; then
            echo "replay failed: $side, seed $seed (see $out/replay/$side-$seed.log)" >&2
            exit 1
        fi
    done
    if ! cmp -s "$out/replay/$sha-$seed.txt" "$out/replay/after-$seed.txt"; then
        differing+=("$seed")
    fi
done

echo
echo "Replay of $seeds seeds x ($rounds rounds + $onlineRounds online): $sha against the working tree $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD -- src || echo ' (modified)')"
if [ ${#differing[@]} -eq 0 ]; then
    echo "same texts for every seed"
    exit 0
fi
echo "texts differ for seeds: ${differing[*]}"
for seed in "${differing[@]}"; do
    echo
    # The round before the first difference says which batch led to it.
    first=$(cmp "$out/replay/$sha-$seed.txt" "$out/replay/after-$seed.txt" | sed -n 's/.* line \([0-9]*\)$/\1/p')
    round=$(head -n "$first" "$out/replay/after-$seed.txt" | grep -E '^(online )?seed ' | tail -1)
    echo "seed $seed: first difference at line $first, in $round"
    diff "$out/replay/$sha-$seed.txt" "$out/replay/after-$seed.txt" | head -12 || true
done
exit 1
