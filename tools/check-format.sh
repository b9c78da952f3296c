#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what .clang-format makes of it, naming the files.
# To format them: tools/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format || command -v clang-format-14)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
differing=()
for file in "${files[@]}"; do
    "$format" --dry-run -Werror "$file" >/dev/null 2>&1 || differing+=("$file")
done
if [ ${#differing[@]} -ne 0 ]; then
    echo "These files differ from .clang-format (tools/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
