#!/usr/bin/env bash
# Builds and runs every test: the plain build with all unit and end-to-end tests, a ThreadSanitizer
# build of the threaded tests, and short fuzzing runs under AddressSanitizer and UBSan.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh"
jobs="$(nproc)"
out="${VELUNOR_TEST_BUILD:-$here/build-test}"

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

if [ -f "$here/tests/fuzz/fuzz.cmake" ]; then
  echo "== fuzzing (clang, ASan + UBSan)"
  CC=clang CXX=clang++ cmake -S "$here" -B "$out/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELUNOR_SANITIZE=address -DVELUNOR_FUZZ=ON -DVELUNOR_TESTS=OFF -DVELUNOR_BENCH=OFF > /dev/null
  cmake --build "$out/fuzz" -j"$jobs" --target fuzz_all
  "$here/tests/fuzz/run_all.sh" "$out/fuzz" "${VELUNOR_FUZZ_SECONDS:-20}"
fi
echo "== all tests passed"
