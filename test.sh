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

# What makes the three builds cheap: Ninja (it starts a target's compiles before the libraries it links
# are done), lld (the test programs' links are most of a build's serial part) and the compile cache
# (a second run on the same machine compiles only what changed; its store is ccache's own, under
# $HOME, so it outlives the build folders). Each is used when the set-up has installed it.
build_opts=()
if command -v ninja > /dev/null; then build_opts+=(-G Ninja); fi
if command -v ccache > /dev/null; then
  build_opts+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The test files use a precompiled header; without these ccache would compile each of them uncached.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
if command -v ld.lld > /dev/null; then
  build_opts+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi

# The test builds' code carries line tables only, not full debug information: enough for every
# failure's and sanitizer's stack (file, line, function), and the gcc builds compile their game code
# 15-20% faster (the test files already had only line tables).
build_opts+=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure DIR ARGS...: a folder made by another generator is started afresh (CMake refuses to
# switch one in place).
configure() {
  local dir="$1"
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    local want=Ninja had
    [[ " ${build_opts[*]} " == *" -G Ninja "* ]] || want="Unix Makefiles"
    had="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")"
    [ "$had" = "$want" ] || rm -rf "$dir"
  fi
  cmake -S "$here" -B "$dir" "${build_opts[@]}" "$@" > /dev/null
}

echo "== format check"
# The check and the three configures side by side: each is one process at a time (the configures
# mostly start the compiler to probe it), and one after the other they left a core idle for some
# ten seconds on a two-core machine. Each is waited for, and the first failure ends the run.
"$here/scripts/format_check.sh" &
steps=($!)
configure "$out/plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON &
steps+=($!)
configure "$out/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON \
  -DVELUNOR_SANITIZE=thread -DVELUNOR_ONLY_SANITIZED_TESTS=ON -DVELUNOR_BENCH=OFF &
steps+=($!)
CC=clang CXX=clang++ configure "$out/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_WERROR=ON \
  -DVELUNOR_SANITIZE=address -DVELUNOR_FUZZ=ON -DVELUNOR_ONLY_SANITIZED_TESTS=ON -DVELUNOR_BENCH=OFF &
steps+=($!)
for step in "${steps[@]}"; do wait "$step"; done

# The two sanitizer builds compile at the lowest priority from the start, one after the other, so that
# no core is idle: beside the plain build they take only what it leaves (its links, its last steps),
# and beside the tests, which mostly wait (on the game's 60 Hz frames, on windows and on signals),
# the idle cores; the tests preempt them and lose nothing. The AddressSanitizer build comes first, as
# its tests come next; the ThreadSanitizer build runs beside them. The ThreadSanitizer tests, which
# leave two thirds of the cores idle, come last, with the short fuzzing runs beside them. Each build's
# end is marked by a file.
rm -f "$out"/{tsan,asan}-build.{log,status}
# Its own process group (job control on for the one job), so that an early end takes all of it down.
set -m
(
  rc=0
  nice -n 19 cmake --build "$out/asan" -j"$jobs" --target all fuzz_all > "$out/asan-build.log" 2>&1 || rc=$?
  echo "$rc" > "$out/asan-build.status"
  [ "$rc" -eq 0 ] || exit "$rc"
  nice -n 19 cmake --build "$out/tsan" -j"$jobs" > "$out/tsan-build.log" 2>&1 || rc=$?
  echo "$rc" > "$out/tsan-build.status"
) &
builds=$!
set +m
fuzz=""
trap 'kill -- -"$builds" 2> /dev/null || true; [ -z "$fuzz" ] || kill -- -"$fuzz" 2> /dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# built NAME: waits for that build, shows its output; a failed build ends the run.
built() {
  while [ ! -f "$out/$1-build.status" ] && kill -0 "$builds" 2> /dev/null; do sleep 1; done
  cat "$out/$1-build.log"
  if [ "$(cat "$out/$1-build.status" 2> /dev/null)" != 0 ]; then
    echo "== the $1 build failed" >&2
    exit 1
  fi
}

echo "== plain build"
cmake --build "$out/plain" -j"$jobs"
(cd "$out/plain" && ctest -j"$jobs" --output-on-failure --timeout 300)

echo "== AddressSanitizer + UBSan build (clang): every test not opted out"
built asan
(cd "$out/asan" && ASAN_OPTIONS="detect_leaks=0" ctest -j"$jobs" --output-on-failure --timeout 600 -L asan)

echo "== ThreadSanitizer build (tests labelled tsan), the short fuzzing runs beside its tests"
built tsan
# The fuzzing runs (the AddressSanitizer build's) at the lowest priority, in a process group of their
# own, their report kept until the tests are done.
set -m
nice -n 19 "$here/tests/fuzz/run_all.sh" "$out/asan" "${VELUNOR_FUZZ_SECONDS:-20}" > "$out/fuzz.log" 2>&1 &
fuzz=$!
set +m
(cd "$out/tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest -j"$jobs" --output-on-failure --timeout 600 -L tsan)

echo "== short fuzzing runs (the AddressSanitizer build)"
rc=0
wait "$fuzz" || rc=$?
fuzz=""
cat "$out/fuzz.log"
[ "$rc" -eq 0 ] || exit "$rc"
echo "== all tests passed"
