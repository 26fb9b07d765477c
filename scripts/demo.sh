#!/usr/bin/env bash
# The demo: compose a launcher the way an operator does, look inside it, and run its start
# sequence (local test mode), including the hand-over of a second copy to the first.
set -euo pipefail
BIN=$1
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/demo-out"
rm -rf "$OUT"; mkdir -p "$OUT"
export OSTRA_TRACE="$OUT/launcher-trace.log"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

step() { printf '\n== %s\n' "$*"; }

step "compose a launcher: ostra-pack compose"
"$BIN/ostra-pack" compose --image "$BIN/ostra-launcher" --config "$ROOT/demo/config.json" \
  -o "$OUT/ostra-demo"
ls -l "$OUT/ostra-demo"

step "inspect it: ostra-pack inspect"
"$BIN/ostra-pack" inspect "$OUT/ostra-demo" | tee "$OUT/inspect.json"

step "start the launcher"
"$OUT/ostra-demo" &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q "instance ready" "$OSTRA_TRACE" 2>/dev/null && break
  sleep 0.1
done
grep -q "instance ready" "$OSTRA_TRACE" || { echo "the launcher did not come up"; exit 1; }
echo "running as process $first"

step "start a second copy with the same title: it hands over and exits"
"$OUT/ostra-demo"
echo "second copy exited with $?"

step "end the first copy"
kill -TERM "$first"
wait "$first" || true
trap - EXIT

step "the launcher's trace ($OSTRA_TRACE)"
cat "$OSTRA_TRACE"
