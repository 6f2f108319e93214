#!/usr/bin/env bash
# Builds and runs every test: the format check, the plain build with all unit and end-to-end tests
# (the layering test among them), a ThreadSanitizer build of the threaded tests, and a clang
# AddressSanitizer + UBSan build of every test that does not opt out, with short fuzzing runs.
# VELUNOR_JOBS sets the parallelism (default: every core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh"
jobs="${VELUNOR_JOBS:-$(nproc)}"
out="${VELUNOR_TEST_BUILD:-$here/build-test}"

echo "== format check"
"$here/scripts/format_check.sh"

echo "== plain build"
cmake -S "$here" -B "$out/plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON > /dev/null
cmake --build "$out/plain" -j"$jobs"
(cd "$out/plain" && ctest -j"$jobs" --output-on-failure --timeout 300)

echo "== ThreadSanitizer build (tests labelled tsan)"
cmake -S "$here" -B "$out/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON \
  -DVELUNOR_SANITIZE=thread -DVELUNOR_ONLY_SANITIZED_TESTS=ON -DVELUNOR_BENCH=OFF > /dev/null
cmake --build "$out/tsan" -j"$jobs"
(cd "$out/tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest -j"$jobs" --output-on-failure --timeout 600 -L tsan)

echo "== AddressSanitizer + UBSan build (clang): every test not opted out, then short fuzzing runs"
CC=clang CXX=clang++ cmake -S "$here" -B "$out/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON \
  -DVELUNOR_SANITIZE=address -DVELUNOR_FUZZ=ON -DVELUNOR_ONLY_SANITIZED_TESTS=ON -DVELUNOR_BENCH=OFF > /dev/null
cmake --build "$out/asan" -j"$jobs"
cmake --build "$out/asan" -j"$jobs" --target fuzz_all
(cd "$out/asan" && ASAN_OPTIONS="detect_leaks=0" ctest -j"$jobs" --output-on-failure --timeout 600 -L asan)
"$here/tests/fuzz/run_all.sh" "$out/asan" "${VELUNOR_FUZZ_SECONDS:-20}"
echo "== all tests passed"
