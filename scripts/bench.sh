#!/usr/bin/env bash
# Runs every benchmark program and reports, for each "<case>/ours" and "<case>/reference" pair,
# how our time compares with the outside reference measured in the same run.
set -euo pipefail
BIN=$1
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/bench-out"
mkdir -p "$OUT"
for program in "$BIN"/*_bench; do
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_format=console --benchmark_out="$OUT/$name.json" \
    --benchmark_out_format=json
done
python3 "$ROOT/scripts/bench_ratios.py" "$OUT"/*.json
