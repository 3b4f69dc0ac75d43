#!/usr/bin/env bash
# Builds the benchmarks optimised, runs them all and prints one table of ratios (ours against Qt's own classes doing
# the same work in the same run) and a scaling table over 1 000, 10 000 and 100 000 alarms. The floods an operator
# meets (11 bursts, the worst alarms leaving, grouped views, statistics cells; at 100 000 and 300 000 alarms) take
# about 5 minutes of each column's run on an idle machine.
# Usage: scripts/bench.sh [--before REV] [--quick]
#   --before REV  also builds REV's library with the current bench/ sources (in a temporary git worktree) and prints
#                 its figures beside the current ones.
#   --quick       sizes up to 10 000 alarms only, for trying the script.
# ALARMSCREEN_JOBS sets the build's job count (default: the number of processors). The build goes to build-bench/,
# the raw figures to build-bench/*.txt. Needs what scripts/setup.sh installs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs="${ALARMSCREEN_JOBS:-$(nproc)}"
out="$top/build-bench"
before=""
sizes="1000,10000,100000"
while [ $# -gt 0 ]; do
    case "$1" in
    --before)
        before="${2:?--before needs a revision}"
        shift 2
        ;;
    --quick)
        sizes="1000,10000"
        shift
        ;;
    *)
        echo "unknown argument: $1 (usage: scripts/bench.sh [--before REV] [--quick])" >&2
        exit 2
        ;;
    esac
done
mkdir -p "$out"

# build <source dir> <build dir>: the benchmarks and what they need.
build() {
    # The tests are configured (a build with them exports the internal classes) but not built.
    local options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=ON -DALARMSCREEN_BENCH=ON)
    if command -v ccache > /dev/null; then
        options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$1" -B "$2" "${options[@]}" > "$2.configure.log" 2>&1 || {
        cat "$2.configure.log" >&2
        return 1
    }
    local targets=()
    for source in "$1"/bench/bench_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
    if [ "${3:-}" = "--keep-going" ]; then
        # An older revision may lack what a newer benchmark measures: those benchmarks are left out of its column.
        nice cmake --build "$2" --parallel "$jobs" --target "${targets[@]}" -- -k 0 > "$2.build.log" 2>&1 || {
            local target
            for target in "${targets[@]}"; do
                [ -x "$2/bin/$target" ] || echo "not built for $(basename "$2"): $target (see $2.build.log)" >&2
            done
        }
        return 0
    fi
    nice cmake --build "$2" --parallel "$jobs" --target "${targets[@]}" > "$2.build.log" 2>&1 || {
        tail -50 "$2.build.log" >&2
        return 1
    }
}

# run <bin dir> <figures file>: every benchmark; their "@" lines go to the file, all they print to <figures file>.log.
run() {
    local bin=$1 figures=$2 n
    : > "$figures"
    : > "$figures.log"
    one() {
        local program argument
        for argument in "$@"; do
            case "$argument" in "$bin"/*) program=$argument && break ;; esac
        done
        if [ ! -x "$program" ]; then
            echo "skipped: $program was not built" >&2
            return 0
        fi
        echo "== $*" >> "$figures.log"
        if ! "$@" > "$figures.part" 2>> "$figures.log"; then
            cat "$figures.part" >> "$figures.log"
            echo "failed: $* (see $figures.log)" >&2
            return 1
        fi
        cat "$figures.part" >> "$figures.log"
        grep '^@' "$figures.part" >> "$figures" || true
    }
    one "$bin/bench_alarms_model" -n "$sizes" || return 1
    if [ "$sizes" != "1000,10000" ]; then
        one "$bin/bench_alarms_model" -n 300000 || return 1
    fi
    # The floods an operator meets, each on a model of its own.
    if [ "$sizes" != "1000,10000" ]; then
        one "$bin/bench_alarms_model" -n 100000,300000 -rows flood,worst || return 1
        one "$bin/bench_alarms_model" -n 100000 -rows grouped,cells || return 1
    else
        one "$bin/bench_alarms_model" -n 10000 -rows flood,worst,grouped,cells || return 1
    fi
    one "$bin/bench_alarms_proxy" || return 1
    one env -u TZ "$bin/bench_alert_answer" || return 1
    one env TZ=UTC "$bin/bench_alert_answer" || return 1
    one "$bin/bench_oracle_source" || return 1
    one "$bin/bench_grouping" -n 50000 rebuild remove1 || return 1
    for n in ${sizes//,/ }; do
        one "$bin/bench_grouping" -n "$n" rebuild || return 1
    done
    one "$bin/bench_wildcard_match" || return 1
    one "$bin/bench_regexp_match" || return 1
    one "$bin/bench_sim_flood" -n 15000,50000 || return 1
    rm -f "$figures.part"
}

if [ -n "$before" ]; then
    sha=$(git -C "$top" rev-parse --short "$before^{commit}")
    tree="$out/before-$sha"
    if [ ! -d "$tree" ]; then
        git -C "$top" worktree add --detach "$tree" "$sha" > /dev/null
    fi
    trap 'git -C "$top" worktree remove --force "$tree"' EXIT
    rm -rf "$tree/bench"
    cp -r "$top/bench" "$tree/bench"
    echo "building $sha with the current benchmarks ..." >&2
    build "$tree" "$out/release-$sha" --keep-going
fi
echo "building the working tree ..." >&2
build "$top" "$out/release"
if [ -n "$before" ]; then
    echo "running $sha ..." >&2
    run "$out/release-$sha/bin" "$out/before.txt" || exit 1
fi
echo "running the working tree ..." >&2
run "$out/release/bin" "$out/after.txt" || exit 1

# The table: id | path | target. Ratios are ours over the baseline's time or bytes (a rate: the baseline's over ours).
row_table='removal1view.10000|remove 10% in scattered rows, model + 1 view, 10k|
removal1view.10000.alone|  the same against the model alone|<= 3x
removal1view.100000|remove 10% in scattered rows, model + 1 view, 100k|
removal1view.100000.alone|  the same against the model alone|<= 3x
burst1view.10000|10,000 transitions (batches of 1,000), model + 1 view, 10k|
burst1view.10000.alone|  the same against the model alone|<= 2x
burst1view.10000.longest|  longest batch (UI thread)|<= 100 ms
burst1view.100000|10,000 transitions (batches of 1,000), model + 1 view, 100k|
burst1view.100000.alone|  the same against the model alone|<= 2x
burst1view.100000.longest|  longest batch (UI thread)|<= 100 ms
burst3view.100000|10,000 transitions (batches of 1,000), model + 3 views, 100k|
burst3view.100000.alone|  the same against the model alone|<= 6x
burst3view.100000.longest|  longest batch (UI thread)|<= 100 ms
burst3view12stats.100000|10,000 transitions, model + 3 views + 12 statistics, 100k|<= 100 ms (goal)
burst3view12stats.100000.alone|  the same against the model alone|<= 6x
burst3view12stats.100000.longest|  longest batch of all bursts (UI thread)|<= 100 ms
burst3view12stats.100000.longest.median|  median of the longest batch of each burst|
burst3view12stats.300000|10,000 transitions, model + 3 views + 12 statistics, 300k|
burst3view12stats.300000.longest|  longest batch of all bursts (UI thread)|<= 100 ms
flood3view12stats.100000|11 bursts of 10,000 transitions, 3 views + 12 statistics, 100k (base: 3 Qt views)|
flood3view12stats.100000.longest|  longest batch of all 11 bursts (UI thread)|<= 100 ms
flood3view12stats.100000.median|  median batch|
flood3view12stats.300000|11 bursts of 10,000 transitions, 3 views + 12 statistics, 300k (base: 3 Qt views)|
flood3view12stats.300000.longest|  longest batch of all 11 bursts (UI thread)|<= 100 ms
flood3view12stats.300000.median|  median batch|
worst3view12stats.100000|the worst 100 alarms leave per batch, 3 views + 12 statistics, 100k (base: 3 Qt views)|
worst3view12stats.100000.longest|  longest batch of all bursts (UI thread)|<= 100 ms
worst3view12stats.100000.median|  median batch|
worst3view12stats.300000|the worst 100 alarms leave per batch, 3 views + 12 statistics, 300k (base: 3 Qt views)|
worst3view12stats.300000.longest|  longest batch of all bursts (UI thread)|<= 100 ms
worst3view12stats.300000.median|  median batch|
groupedbuild.100000|build 3 grouped views + their first batch, 100k (base: 3 flat views + batch + the trees)|<= 1x
grouped3view12stats.100000|11 bursts, 3 views grouped on 2 levels + 12 statistics, 100k (base: 3 Qt views, flat)|
grouped3view12stats.100000.longest|  longest batch of all 11 bursts (UI thread)|<= 100 ms
grouped3view12stats.100000.median|  median batch|
cells3view12.100000|3 views + 12 statistics cells, 100k (base: 3 Qt views)|
cells3view12.100000.longest|  longest batch of all bursts (UI thread)|<= 100 ms
cells3view12.100000.median|  median batch|
open1.100000|open 1 statistics over 100k (base: 1 QSortFilterProxyModel, wildcard)|<= 1x
open12.100000|open 12 statistics over 100k (base: 12 QSortFilterProxyModels)|<= 1x
open12.300000|open 12 statistics over 300k (base: 12 QSortFilterProxyModels)|<= 1x
viewbuild.10000|build a view: 3 filters + sort, 10k|<= 1x
viewbuild.100000|build a view: 3 filters + sort, 100k|<= 1x
refilter.0.none|re-filter 50,000 rows, no rules|<= 1.5x
refilter.0.fixed|re-filter, quick filter fixed|<= 1x
refilter.0.wildcard|re-filter, quick filter wildcard|<= 1x
refilter.0.regexp|re-filter, quick filter regexp|<= 1x
refilter.5.none|re-filter, 5 rules|<= 1x
refilter.20.none|re-filter, 20 rules|<= 1x
sort.1|full sort of 50,000 rows, 1 key|<= 1x
sort.2|full sort of 50,000 rows, 2 keys|<= 1x
sort.3|full sort of 50,000 rows, 3 keys|<= 1x
single.10000|single transition, model + 1 view, 10k|<= 1x
single.100000|single transition, model + 1 view, 100k|<= 1x
parse.notz|online answer parsing, TZ not set (rows/s; base: cell conversion)|>= 200,000/s
parse.tz|online answer parsing, TZ=UTC (rows/s; base: cell conversion)|>= 200,000/s
handover|UI-thread hand-over of a 10,000-alert answer (base: parsing it)|<= 5 ms
oracle|Oracle road on SQLite (rows/s; base: plain QSqlQuery read)|<= 2x
oracle.longest|  longest UI-thread event|<= 50 ms
grouping.remove1.50000|grouping: remove 1 alarm from a leaf of 50,000|<= 3x
grouping.rebuild10.50000|grouping: rebuild 50,000 alarms, 10 groups a level|<= 1x
grouping.rebuild100.50000|grouping: rebuild 50,000 alarms, 100 groups a level|<= 1x
wildcard.stars200|wildcard rule *a*a*... of 4,095 chars, 1,000 texts of 200 (base: QRegExp)|
wildcard.stars2000|  the same, 10 texts of 2,000|
wildcard.part|wildcard rule *pump*, 100,000 texts (base: QRegExp)|
wildcard.set|wildcard rule *[mp]?mp.pnl*, 100,000 texts (base: QRegExp)|
wildcard.quick|quick filter wildcard anywhere, 100,000 texts (base: QRegExp)|
wildcard.fixed|quick filter fixed string anywhere, 100,000 texts (base: QRegExp)|
regexp.nested5000|quick filter regexp of nested alternatives, a cell of 5,000 a (base: QRegExp)|<= 250 ms
regexp.nestedbc5000|  the same ending in bc, where the step limit stops it|<= 250 ms
regexp.nestedbc100000|  the same on 100,000 characters (QRegExp: over 10 minutes)|<= 250 ms
regexp.words|quick filter regexp of two alternatives with classes, 100,000 cells (base: QRegExp)|<= 1x
regexp.literal|quick filter regexp tank_3, 100,000 cells (base: QRegExp)|<= 1x
regexp.set|quick filter regexp [0-9]+.[0-9], 100,000 cells (base: QRegExp)|<= 1x
regexp.table|quick filter regexp pump.pnl, the 350,000 short cells of 17,500 alarm rows (base: QRegExp)|<= 1x
regexp.part.wordDigit5000|quick filter regexp, part of a cell: \w+\d on 5,000 CJK characters (base: QRegExp)|<= 250 ms
regexp.part.wordSet5000|  \w+[xy] on x and 5,000 full-width letters|<= 250 ms
regexp.part.alternatives5000|  (a or aa){0,14}c on 5,000 a and bc (base: QRegExp)|<= 250 ms
regexp.part.reference5000|  (a*)\1[xy] on 5,000 a and bx, any case|<= 250 ms
regexp.part.references5000|  (.*)\1\1x on 5,000 a and x|<= 250 ms
regexp.part.wordRange100000|  \w{1,1000}\d on 100,000 a|<= 250 ms
regexp.long.any|quick filter regexp .* on a cell of 100,000 characters (base: QRegExp)|<= 250 ms
regexp.long.between|  a.*b|<= 250 ms
regexp.long.set|  [a-z]*|<= 250 ms
regexp.long.words|  pump.*fault|<= 250 ms
regexp.long.word|  \w+|<= 250 ms
regexp.long.digits|  \d+|<= 250 ms
memory.100000|bytes per alarm held by the model, 100k (base: a table)|
memory12.100000|bytes per alarm with 12 FilterStatistics, 100k (base: table)|<= 1,500 B
simflood.queue.50000|stand-in: 50,000 script steps queued at once in scattered due order, each posting a hot link: pushes and dispatches (base: priority_queue)|
simflood.queue.50000.longest|  longest dispatch (base: longest plain pass)|
simflood.host.15000|stand-in flood: host --after 10000 over 15,000 data points (base: demo alone)|<= 20,000 ms
simflood.shown.15000|  alarms shown at 10 s (base: every alarm due)|>= 1x
simflood.rss.15000|  peak resident memory (base: demo alone)|<= 1,024 MB
simflood.host.50000|stand-in flood: host --after 10000 over 50,000 data points (base: demo alone)|<= 20,000 ms
simflood.shown.50000|  alarms shown at 10 s (base: every alarm due)|>= 1x
simflood.rss.50000|  peak resident memory (base: demo alone)|<= 1,024 MB'

# table <figures file>... : one row per line of row_table, columns per file, each with whether that run met the row's
# target: "<= 3x" and ">= 2x" judge the ratio, "<= 100 ms", "<= 1,500 B" and ">= 200,000/s" our figure.
table() {
    printf '%s\n' "$row_table" | awk -F'|' -v files="$*" '
        # "met" or "MISSED" for a target such as "<= 3x" (the ratio) or "<= 100 ms" (our figure); "" for none.
        function verdict(target, value, ratio,    words, limit, judged) {
            if (split(target, words, " ") < 2) return ""
            limit = words[2]; gsub(/,/, "", limit)
            judged = limit ~ /x$/ ? ratio : value
            limit += 0
            if (judged <= 0) return "n/a"
            if (words[1] == "<=") return judged <= limit ? "met" : "MISSED"
            if (words[1] == ">=") return judged >= limit ? "met" : "MISSED"
            return ""
        }
        BEGIN {
            count = split(files, names, " ")
            for (f = 1; f <= count; ++f) {
                while ((getline line < names[f]) > 0) {
                    split(substr(line, 3), field, "|")
                    id = field[1]; gsub(/ /, "", id)
                    ours[f, id] = field[3] + 0; base[f, id] = field[4] + 0; unit[id] = field[5]; gsub(/ /, "", unit[id])
                    ratio[f, id] = field[6] + 0
                }
            }
            header = sprintf("%-67s", "path")
            rule = sprintf("%-67s", "")
            gsub(/ /, "-", rule)
            for (f = 1; f <= count; ++f) {
                tag = count > 1 ? (f == 1 ? "before " : "after ") : ""
                header = header sprintf(" | %15s | %15s | %7s | %6s", tag "ours", tag "baseline", "ratio", "met")
                rule = rule "-|-----------------|-----------------|---------|-------"
            }
            print header " | target"
            print rule "-|-------"
        }
        {
            row = sprintf("%-67s", $2)
            for (f = 1; f <= count; ++f) {
                if ((f, $1) in ours) {
                    u = unit[$1] == "ms" ? " ms" : unit[$1] == "B" ? " B" : unit[$1] == "MB" ? " MB" : unit[$1] == "alarms" ? "" : "/s"
                    o = sprintf(ours[f, $1] >= 100 ? "%.0f%s" : ours[f, $1] >= 1 ? "%.1f%s" : "%.3f%s", ours[f, $1], u)
                    b = base[f, $1] > 0 ? sprintf(base[f, $1] >= 100 ? "%.0f%s" : base[f, $1] >= 1 ? "%.1f%s" : "%.3f%s", base[f, $1], u) : "-"
                    r = ratio[f, $1] > 0 ? sprintf("%.2fx", ratio[f, $1]) : "-"
                    v = verdict($3, ours[f, $1], ratio[f, $1])
                    targets[f] += v != ""
                    met[f] += v == "met"
                    row = row sprintf(" | %15s | %15s | %7s | %6s", o, b, r, v)
                } else {
                    row = row sprintf(" | %15s | %15s | %7s | %6s", "n/a", "n/a", "", "")
                }
            }
            print row " | " $3
        }
        END {
            for (f = 1; f <= count; ++f) {
                tag = count > 1 ? (f == 1 ? "before: " : "after: ") : ""
                printf "%s%d of %d targets met\n", tag, met[f], targets[f]
            }
        }'
}

# scaling <figures file>: ours (and the ratio) at each size, and the exponent k of time ~ n^k from 10k to 100k.
scaling() {
    awk -F'|' -v sizes="$sizes" '
        BEGIN {
            count = split(sizes, n, ",")
            split("fill|viewbuild|burst1view|removal1view|grouping.rebuild100", kinds, "|")
            split("fill, batches of 1,000, model alone|build a view: 3 filters + sort|10,000 transitions, model + 1 view|remove 10% scattered, model + 1 view|grouping: rebuild, 100 groups a level", labels, "|")
        }
        {
            id = $1; sub(/^@ */, "", id); gsub(/ /, "", id)
            ours[id] = $3 + 0; ratio[id] = $6 + 0
        }
        END {
            header = sprintf("%-44s", "path (ms, ratio to the baseline)")
            for (i = 1; i <= count; ++i) header = header sprintf(" | %21s", n[i] " alarms")
            print header " | growth 10k->100k"
            for (k = 1; k <= 5; ++k) {
                row = sprintf("%-44s", labels[k])
                for (i = 1; i <= count; ++i) {
                    id = kinds[k] "." n[i]
                    row = row ((id in ours) ? sprintf(" | %11.1f (%6.2fx)", ours[id], ratio[id]) : sprintf(" | %21s", "n/a"))
                }
                a = kinds[k] ".10000"; b = kinds[k] ".100000"
                row = row (((a in ours) && (b in ours) && ours[a] > 0) ? sprintf(" | n^%.2f", log(ours[b] / ours[a]) / log(10)) : " | ")
                print row
            }
        }' "$1"
}

cores=$(nproc)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
echo "Machine: $cores cores, $cpu; $(date -u '+%Y-%m-%d %H:%M UTC'); working tree $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD -- src bench || echo ' (modified)')"
if [ -n "$before" ]; then
    echo "Before: $sha with the same benchmarks; after: the working tree."
    echo
    table "$out/before.txt" "$out/after.txt"
    echo
    echo "Scaling before ($sha):"
    scaling "$out/before.txt"
    echo
    echo "Scaling after:"
    scaling "$out/after.txt"
else
    echo
    table "$out/after.txt"
    echo
    echo "Scaling:"
    scaling "$out/after.txt"
fi
