#!/usr/bin/env bash
# usage: run_all.sh BUILD_DIR SECONDS
# Runs every fuzz target of BUILD_DIR (as its fuzz_targets.txt lists them) for SECONDS each, from a
# fresh seed corpus, as many at once as there are cores (at most 4), each in a folder of its own. A
# crash, a leak or a sanitizer report fails the run; the input that caused it is kept in
# BUILD_DIR/fuzz-artifacts/. The lines come out in the list's order whatever order the runs end in.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
seconds="$2"
if [ ! -s "$build/fuzz_targets.txt" ]; then
  echo "$build/fuzz_targets.txt: missing; configure with -DVELUNOR_FUZZ=ON" >&2
  exit 2
fi
mapfile -t targets < "$build/fuzz_targets.txt"
# In memory where the machine has it: several targets write a file for every input they run.
scratch="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work="$(mktemp -d "$scratch/velunor-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
jobs_max="$(nproc 2>/dev/null || echo 1)"
if [ "$jobs_max" -gt 4 ]; then jobs_max=4; fi

"$build/fuzz_seeds" "$work/seeds"
mkdir -p "$build/fuzz-artifacts"

# One target's run: its report goes to $work/$t.out (stdout) and $work/$t.err (stderr), its status
# to $work/$t.status.
run_one() {
  local t="$1" bin="$build/fuzz_$1" dir="$work/run_$1"
  if [ ! -x "$bin" ]; then
    echo "fuzz_$t: not built" > "$work/$t.err"
    echo 1 > "$work/$t.status"
    return
  fi
  mkdir -p "$dir/corpus"
  cp "$work/seeds/$t/"* "$dir/corpus/"
  local log="$dir/log"
  if (cd "$dir" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t-" corpus > "$log" 2>&1); then
    local execs cov
    execs="$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')"
    cov="$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+' || true)"
    echo "fuzz_$t: clean, ${execs:-?} runs in ${seconds}s, $cov, corpus $(ls "$dir/corpus" | wc -l)" > "$work/$t.out"
    echo 0 > "$work/$t.status"
  else
    { echo "fuzz_$t: FAILED"; tail -n 60 "$log"; } > "$work/$t.err"
    echo 1 > "$work/$t.status"
  fi
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs_max" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
for t in "${targets[@]}"; do
  [ -s "$work/$t.out" ] && cat "$work/$t.out"
  [ -s "$work/$t.err" ] && cat "$work/$t.err" >&2
  if [ "$(cat "$work/$t.status" 2>/dev/null || echo 1)" != 0 ]; then
    status=1
  fi
done
exit $status
