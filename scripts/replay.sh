#!/usr/bin/env bash
# Plays the same random streams of alarm batches through REV's library and through the working tree's, both with the
# current bench/replay_stream.cpp, and compares what a user would see after every batch (model rows, views, counts,
# colours, times). Prints the seeds whose texts differ (seed, seed.numbered: the stream without named identities,
# seed.online: the online rounds) with the round of the first difference and the kinds of lines that differ; exits 1
# when any differ.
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

# Three texts per seed and side, so that a difference names its seed and part: the stream, the same stream with
# numbered identities only (where named ones cannot make a difference of their own) and the online rounds.
differing=()
for seed in $(seq 1 "$seeds"); do
    for side in "$sha" after; do
        bin="$out/release/bin"
        [ "$side" = "$sha" ] && bin="$out/release-$sha/bin"
        text="$out/replay/$side-$seed"
        if ! { "$bin/replay_stream" -first "$seed" -seeds 1 -rounds "$rounds" > "$text.txt" &&
            "$bin/replay_stream" -first "$seed" -seeds 1 -rounds "$rounds" -named 0 > "$text.numbered.txt" &&
            "$bin/replay_stream" -first "$seed" -seeds 1 -rounds "$onlineRounds" -online 1 > "$text.online.txt"; } \
            2> "$text.log"; then
            echo "replay failed: $side, seed $seed (see $text.log)" >&2
            exit 1
        fi
    done
    for part in txt numbered.txt online.txt; do
        if ! cmp -s "$out/replay/$sha-$seed.$part" "$out/replay/after-$seed.$part"; then
            differing+=("$seed.$part")
        fi
    done
done

echo
echo "Replay of $seeds seeds x ($rounds rounds + $onlineRounds online): $sha against the working tree $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD -- src || echo ' (modified)')"
if [ ${#differing[@]} -eq 0 ]; then
    echo "same texts for every seed"
    exit 0
fi
echo "texts differ (seed.part): ${differing[*]//.txt/}"
for name in "${differing[@]}"; do
    before_text="$out/replay/$sha-$name"
    after_text="$out/replay/after-$name"
    echo
    # The round of the first difference says which batch led to it; the kinds of lines say what differs.
    first=$({ cmp "$before_text" "$after_text" || true; } | sed -n 's/.* line \([0-9]*\)$/\1/p')
    round=$(head -n "$first" "$after_text" | grep -E '^(online )?seed ' | tail -1)
    kinds=$({ diff "$before_text" "$after_text" || true; } | sed -n 's/^[<>] *//p' | awk '
        $1 == "stats" { k = $2 ~ /^late/ ? "statistics opened in a change" : "statistics " $2; sub(/:$/, "", k); n[k]++; next }
        $1 == "model:" { n["model rows"]++; next }
        $1 == "view" { n["view sizes"]++; next }
        $1 !~ /^(online|seed)$/ { n["view rows"]++ }
        END { for (k in n) printf "%s%s: %d", (s++ ? ", " : ""), k, n[k] }')
    echo "${name//.txt/}: first difference at line $first, in $round"
    echo "  differing lines: $kinds"
    diff "$before_text" "$after_text" | head -8 || true
done
exit 1
