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
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi

step() { printf '\n== %s\n' "$*"; }

step "start the reference services: ostra-devserver"
"$BIN/ostra-devserver" --list "$ROOT/demo/list-service.json" --game > "$OUT/devserver.out" &
devserver=$!
trap 'kill $devserver 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "^game " "$OUT/devserver.out" 2>/dev/null && grep -q "^list " "$OUT/devserver.out" && break; sleep 0.1; done
cat "$OUT/devserver.out"
list_base=$(awk '$1 == "list" {print $2}' "$OUT/devserver.out")

step "compose a launcher pointing at the list service: ostra-pack compose"
sed "s|\"ServerListURL\": \"local\"|\"ServerListURL\": \"$list_base/gsl/main/index\"|" \
  "$ROOT/demo/config.json" > "$OUT/config.json"
"$BIN/ostra-pack" compose --image "$BIN/ostra-launcher" --config "$OUT/config.json" \
  -o "$OUT/ostra-demo"
ls -l "$OUT/ostra-demo"

step "inspect it: ostra-pack inspect"
"$BIN/ostra-pack" inspect "$OUT/ostra-demo" | tee "$OUT/inspect.json"

step "start the launcher"
"$OUT/ostra-demo" &
first=$!
trap 'kill $first $devserver 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  grep -q "服务器列表信息获取完毕" "$OSTRA_TRACE" 2>/dev/null && break
  sleep 0.1
done
grep -q "服务器列表信息获取完毕" "$OSTRA_TRACE" || { echo "the launcher did not load its server list"; exit 1; }
echo "running as process $first; its server list is in"

step "start a second copy with the same title: it hands over and exits"
"$OUT/ostra-demo"
echo "second copy exited with $?"

step "end the first copy"
kill -TERM "$first"
wait "$first" || true
kill -TERM "$devserver"
wait "$devserver" || true
trap - EXIT

step "the launcher's trace ($OSTRA_TRACE)"
cat "$OSTRA_TRACE"
