#!/usr/bin/env bash
# clang-tidy with the tree's .clang-tidy over the C++ files a change touches
# (against LINT_BASE, default main, including uncommitted edits), or over every
# compiled file with LINT_ALL=1. Needs a configured build directory for its
# compile_commands.json (BUILD, default build). Exits non-zero when clang-tidy
# reports anything, so a change leaves the files it touches clean.
#
# A changed header is linted through the source file of the same name beside
# it (Foo.h and Foo_p.h through Foo.cpp): clang-tidy needs a translation unit,
# and HeaderFilterRegex reports the header's findings from there.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
BASE=${LINT_BASE:-main}
JOBS=${JOBS:-$(nproc)}
db="$BUILD/compile_commands.json"
if [[ ! -f $db ]]; then
    echo "lint: $db is missing; configure first (cmake -S . -B $BUILD -G Ninja)" >&2
    exit 2
fi

# Sources the build compiles, relative to the tree.
compiled=$(python3 - "$db" "$PWD" <<'EOF'
import json, os, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if not path.startswith(("..", "build")):
        print(path)
EOF
)

if [[ ${LINT_ALL:-0} == 1 ]]; then
    files=$(sort -u <<<"$compiled")
else
    changed=$( (git diff --name-only --diff-filter=d "$BASE" -- '*.cpp' '*.h';
                git ls-files --others --exclude-standard -- '*.cpp' '*.h') | sort -u)
    files=$(for f in $changed; do
        case $f in
        *.cpp) echo "$f" ;;
        *_p.h) echo "${f%_p.h}.cpp" ;;
        *.h) echo "${f%.h}.cpp" ;;
        esac
    done | sort -u | grep -Fxf <(sort -u <<<"$compiled") || true)
fi

if [[ -z $files ]]; then
    echo "lint: no compiled C++ files changed against $BASE"
    exit 0
fi

count=$(wc -l <<<"$files")
echo "lint: clang-tidy over $count file(s)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One clang-tidy per file, JOBS at a time; --quiet drops the per-file banner.
xargs -P "$JOBS" -n 1 clang-tidy -p "$BUILD" --quiet <<<"$files" >"$log" 2>/dev/null || true
findings=$(grep -cE '^[^ ].*: (warning|error): ' "$log" || true)
cat "$log"
if [[ $findings -gt 0 ]]; then
    echo "lint: $findings finding(s)"
    exit 1
fi
echo "lint: clean"
