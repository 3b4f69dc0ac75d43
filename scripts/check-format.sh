#!/usr/bin/env bash
# Checks that the C++ sources tracked by git match .clang-format (clang-format 14, which scripts/setup.sh installs).
# Lists every file that does not match and fails; changes nothing. With --fix, formats those files instead.
# Usage: scripts/check-format.sh [--fix] [files...]   (default: every tracked *.cpp and *.h)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
clang_format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$clang_format" > /dev/null; then
    echo "check-format: $clang_format is missing (scripts/setup.sh --packages-only installs it)" >&2
    exit 2
fi
fix=false
if [ "${1:-}" = "--fix" ]; then
    fix=true
    shift
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

# Each file's formatted text against the file, in batches run in parallel; a batch names each file that differs.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 32 -P "${ALARMSCREEN_JOBS:-$(nproc)}" sh -c \
        'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$clang_format" | sort)
if [ ${#unformatted[@]} -eq 0 ]; then
    echo "check-format: ${#files[@]} files match .clang-format"
    exit 0
fi
if $fix; then
    "$clang_format" --style=file -i "${unformatted[@]}"
    printf 'check-format: formatted %s\n' "${unformatted[@]}"
    exit 0
fi
printf 'check-format: %s does not match .clang-format\n' "${unformatted[@]}" >&2
echo "check-format: ${#unformatted[@]} of ${#files[@]} files differ; scripts/check-format.sh --fix formats them" >&2
exit 1
