#!/usr/bin/env bash
# Installs what the project needs, builds, and runs every test twice: a normal build, then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run.
# Between the two, the browser build and its tests in headless Chromium; last, a short fuzz run.
# Each stage is named as it starts, and the last line says what passed and how long each took.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"
source tools/stages.sh
jobs=$(nproc)

# build/ is the user's build too (./run.sh's): warnings fail the tests' build, and the folder is
# given back configured as it was, so a later ./run.sh does not inherit -Werror.
werror_before=$(sed -n 's/^WERROR:BOOL=//p' build/CMakeCache.txt 2>/dev/null || true)
trap 'cmake -S . -B build -DWERROR="${werror_before:-OFF}" >/dev/null 2>&1 || true' EXIT

run_stage "install the test tools" ./install-deps.sh test
# Every C++ file as .clang-format has it, and no ring in the core's or tavik's includes.
run_stage "format and include rings" sh -c \
  'tools/check-format.sh && tools/include-cycles.py platform tavik'
run_stage "build" sh -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWERROR=ON && ninja -C build'
run_stage "tests" ctest --test-dir build --output-on-failure -j "$jobs"

# The site in headless Chromium, against the native build's headless snapshots. Debian's python
# has the DevTools client (python3-websocket) and PIL, whatever python comes first on the path.
run_stage "web build" ./web.sh
run_stage "browser tests" /usr/bin/python3 tests/browser/browser_tests.py --site build-web \
  --native build

run_stage "sanitizer build" sh -c 'cmake -S . -B build-sanitize -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON && ninja -C build-sanitize'
run_stage "sanitizer tests" env ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each over its corpus for
# 5 seconds, side by side; fuzz/run-fuzzers.sh SECONDS runs them longer. Needs clang-14,
# libfuzzer-14-dev and libclang-rt-14-dev.
run_stage "fuzzing" env FUZZ_BUILD_DIR="$repo/build-fuzz" fuzz/run-fuzzers.sh 5
report_stages
