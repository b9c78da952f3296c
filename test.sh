#!/usr/bin/env bash
# Installs what the project needs, builds, and runs every test twice: a normal build, then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run.
# Between the two, the browser build and its tests in headless Chromium.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"
./install-deps.sh test
jobs=$(nproc)

# Every C++ file as .clang-format has it, and no ring in the core's or tavik's includes.
tools/check-format.sh
tools/include-cycles.py platform tavik

# A warning fails the run, in both builds.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

# The site in headless Chromium, against the native build's headless snapshots. Debian's python
# has the DevTools client (python3-websocket) and PIL, whatever python comes first on the path.
./web.sh
/usr/bin/python3 tests/browser/browser_tests.py --site build-web --native build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON
ninja -C build-sanitize
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# --- Fuzzing ---------------------------------------------------------------------------------
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each over its corpus for
# 5 seconds, side by side; fuzz/run-fuzzers.sh SECONDS runs them longer. Needs clang-14,
# libfuzzer-14-dev and libclang-rt-14-dev.
FUZZ_BUILD_DIR="$repo/build-fuzz" fuzz/run-fuzzers.sh 5
