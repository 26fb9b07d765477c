#!/usr/bin/env bash
# Runs the whole suite RUNS times in a row (default 5) while LOAD busy loops (default 2, one per
# core of a small machine) keep the processor busy beside it, and stops at the first failing run.
# What a flaky test needs to show itself: a loaded machine and more than one try.
#   scripts/soak.sh [RUNS] [LOAD]      (./run soak [RUNS] does the same)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
load=${2:-2}

pids=()
stop_load() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_load EXIT INT TERM

./run test >/dev/null  # installs and builds once, outside the count
for _ in $(seq "$load"); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done

for run in $(seq "$runs"); do
  log="build/soak-run-$run.log"
  if ./run test >"$log" 2>&1; then
    echo "soak: run $run of $runs passed ($(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" || true))"
  else
    echo "soak: run $run of $runs FAILED under load; its output: $log"
    grep -E '\*\*\*(Failed|Timeout|Exception)|\(Failed\)|\(Timeout\)' "$log" || true
    exit 1
  fi
done
echo "soak: $runs passed, 0 failed"
