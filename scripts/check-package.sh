#!/usr/bin/env bash
# Installs a configured and built tree into a temporary prefix, moves the prefix elsewhere (the package must not
# depend on where it was installed), checks that every installed binary finds its libraries, then configures and
# builds examples/alarm-table against the moved prefix with find_package and runs it off screen, compiles every
# installed header both as <AlarmModelsMrn/X.h> and as <X.h> the same way, and runs the installed host off screen
# over the demo project installed with it. The installed library must export no symbol of an internal class.
# Usage: scripts/check-package.sh <build-dir> [cmake options for the example...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/installed" > "$work/install.log"
mv "$work/installed" "$work/prefix"
prefix=$work/prefix

status=0
while IFS= read -r file; do
    if ldd "$file" | grep -q 'not found'; then
        echo "check-package: $file does not find its libraries after the prefix moved:" >&2
        ldd "$file" | grep 'not found' >&2
        status=1
    fi
done < <(find "$prefix" -type f \( -name '*.so*' -o -name '*.ewo' -o -perm -u+x \) -exec sh -c \
    'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
for plugin in AlarmSourceBRISOL AlarmSourceZARN; do
    if [ ! -f "$prefix/bin/plugins/$plugin.so" ]; then
        echo "check-package: $plugin.so is not in bin/plugins" >&2
        status=1
    fi
done
for header in "$top"/src/*/internal/*.h "$top"/platform/sim/*.h; do
    name=$(basename "$header")
    if [ -n "$(find "$prefix/include" -name "$name")" ]; then
        echo "check-package: $name is installed, but it is not for users of the library" >&2
        status=1
    fi
done
# Only a build with the tests exports internal classes; this build has them, so the sources are what can be checked.
for header in "$top"/src/*/internal/*.h; do
    if grep -qw ALARMMODELS_EXPORT "$header"; then
        echo "check-package: $(basename "$header") exports an internal class from every build" \
            "(ALARMMODELS_INTERNAL_EXPORT exports it only with the tests)" >&2
        status=1
    fi
done
# Whatever this build exported for its tests, the installed library exports no symbol that names an internal class.
internal_names=$(for header in "$top"/src/*/internal/*.h; do basename "$header" .h; done | paste -sd '|')
exported=$(nm -DC --defined-only "$prefix/lib/libAlarmModelsMrn.so" | grep -E "(^|[^A-Za-z0-9_])($internal_names)([^A-Za-z0-9_]|$)" || true)
if [ -n "$exported" ]; then
    echo "check-package: the installed library exports $(wc -l <<< "$exported") symbols of internal classes:" >&2
    head -n 20 <<< "$exported" >&2
    status=1
fi
if [ ! -f "$prefix/share/alarmscreen/demo/demo-project.json" ]; then
    echo "check-package: the demo project is not in share/alarmscreen/demo" >&2
    status=1
fi
[ "$status" -eq 0 ]

cmake -S "$top/examples/alarm-table" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" \
    > "$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/example" --parallel "${ALARMSCREEN_JOBS:-$(nproc)}" > "$work/build.log" ||
    { cat "$work/build.log" >&2; exit 1; }
# Every installed header, in one source per include form, against the same package.
consumer=$work/include-forms
mkdir -p "$consumer"
headers=("$prefix"/include/AlarmModelsMrn/*.h)
printf '#include <AlarmModelsMrn/%s>\n' "${headers[@]##*/}" > "$consumer/prefixed.cpp"
printf '#include <%s>\n' "${headers[@]##*/}" > "$consumer/plain.cpp"
cat > "$consumer/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.16)
project(IncludeForms LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(AlarmModelsMrn 1 REQUIRED)
add_library(include_forms OBJECT prefixed.cpp plain.cpp)
target_link_libraries(include_forms PRIVATE AlarmModelsMrn::AlarmModelsMrn)
EOF
cmake -S "$consumer" -B "$consumer/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" > "$work/forms.log" &&
    cmake --build "$consumer/build" >> "$work/forms.log" ||
    {
        echo "check-package: the installed headers do not compile in both include forms:" >&2
        cat "$work/forms.log" >&2
        exit 1
    }

# A sanitized build leaks what the tests' suppressions name (Qt's off-screen platform).
# Every symbol is bound at load, so that one the installed library keeps to itself fails here, not in a user's panel.
export QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0" LD_BIND_NOW=1
"$work/example/alarm-table" --check
# The installed host shows its default project, the demo installed with it, without problems (exit 3 names them).
(cd "$work" && "$prefix/bin/alarmscreen-host" --dump --after 1000 > "$work/host-dump.json") ||
    { echo "check-package: the installed host failed to show its default project" >&2; exit 1; }
echo "check-package: installed, moved, example built and run against $prefix, headers compiled in both include" \
    "forms, installed host run"
