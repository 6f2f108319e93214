#!/usr/bin/env bash
# usage: run_all.sh BUILD_DIR SECONDS
# Runs every fuzz target of BUILD_DIR for SECONDS each, from a fresh seed corpus. A crash, a leak or a
# sanitizer report fails the run; the input that caused it is kept in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
seconds="$2"
targets=(archive lzss_decode lzss_roundtrip debug_format track_probe)
work="$(mktemp -d /tmp/velunor-fuzz-XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/fuzz_seeds" "$work/seeds"
mkdir -p "$build/fuzz-artifacts"
status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz_$t"
  if [ ! -x "$bin" ]; then
    echo "fuzz_$t: not built" >&2
    status=1
    continue
  fi
  corpus="$work/corpus_$t"
  mkdir -p "$corpus"
  cp "$work/seeds/$t/"* "$corpus/"
  log="$work/$t.log"
  if (cd "$work" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t-" "$corpus" > "$log" 2>&1); then
    execs="$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')"
    cov="$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+' || true)"
    echo "fuzz_$t: clean, ${execs:-?} runs in ${seconds}s, $cov, corpus $(ls "$corpus" | wc -l)"
  else
    echo "fuzz_$t: FAILED" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
