#!/usr/bin/env bash
# The demo: the reference services on loopback (list, account, game servers, a file host), a
# launcher composed with the default skin that points at them, standing in a game directory
# that holds the stand-in game client, and the launcher run: on a display for a person to use;
# without one (or with --auto) under Xvfb, where it plays the player itself and saves a picture
# of each step in demo-out/screenshots/. The stand-in client's report ends the demo.
#   scripts/demo.sh BUILD_DIR [--auto]
set -euo pipefail
BUILD=$1
AUTO=${2:-}
BIN="$BUILD/bin"
SKIN="$BUILD/skins/default/default.skin"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/demo-out"
ACCOUNT=demo
PASSWORD=demo123

step() { printf '\n== %s\n' "$*"; }
die() {
  echo "demo: $*" >&2
  exit 1
}

# Everything started here is stopped here, whichever way the script ends.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_for FILE PATTERN PID: until a line of FILE matches, while PID lives (10 s at most).
wait_for() {
  local i
  for i in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || break
    sleep 0.1
  done
  cat "$1" >&2 || true
  die "no \"$2\" from process $3"
}

# devserver NAME ARGS...: starts ostra-devserver with ARGS, its output in NAME.log.
devserver() {
  local name=$1
  shift
  "$BIN/ostra-devserver" "$@" >"$OUT/$name.log" 2>&1 &
  pids+=($!)
  last_pid=$!
}

# field LOG KIND: the address ostra-devserver printed for a service.
field() { awk -v kind="$2" '$1 == kind {print $2; exit}' "$OUT/$1.log"; }

# An X display this script can use: a local one whose socket exists, or a remote one.
display_usable() {
  [ -n "${DISPLAY:-}" ] || return 1
  case $DISPLAY in
    :* | unix:*)
      local n=${DISPLAY#*:}
      [ -S "/tmp/.X11-unix/X${n%%.*}" ]
      ;;
    *) return 0 ;;
  esac
}

case $AUTO in
  "" | --auto) ;;
  *) die "usage: scripts/demo.sh BUILD_DIR [--auto]" ;;
esac
for program in ostra-devserver ostra-pack ostra-launcher ostra-fakeclient; do
  [ -x "$BIN/$program" ] || die "$BIN/$program is missing: build first"
done
[ -f "$SKIN" ] || die "$SKIN is missing: build first"
rm -rf "$OUT"
mkdir -p "$OUT"

step "reference services on 127.0.0.1: ostra-devserver"
cat >"$OUT/accounts.json" <<EOF
{"accounts": [{"username": "$ACCOUNT", "password": "$PASSWORD", "phone": "13800000000", "is_real": 1}]}
EOF
mkdir -p "$OUT/site/client" "$OUT/keys" "$OUT/patch"
# The operator's signed publishing: a key pair, a client patch, and the version file that lists
# the patch's size and SHA-256, signed. The launcher carries the public key and takes nothing
# that signature does not cover.
"$BIN/ostra-pack" keygen -o "$OUT/keys/operator" >/dev/null
echo "patch 1.0.4 of the demo client" >"$OUT/patch/patch-notes.txt"
(cd "$OUT/patch" && zip -q "$OUT/site/client/mod_devo_patch.zip" patch-notes.txt)
# A file the operator ships through the mod list's update items (a background item): signed
# under the place it goes in the game folder (the item's path and file), for this game only.
echo "Operator notes, delivered by the launcher's background update." >"$OUT/site/client/notes.txt"
"$BIN/ostra-pack" publish --key "$OUT/keys/operator.key" --version 1.0.4 --game Ostra \
  --item "extras/notes.txt=$OUT/site/client/notes.txt" "$OUT/site/client"
devserver services --account --account-data "$OUT/accounts.json" --files "$OUT/site" --game
wait_for "$OUT/services.log" "^files " "$last_pid"
account_base=$(field services account)
files_base=$(field services files)
# One game server per server of the list, so that each choice makes a connection of its own.
game_ports=("$(field services game | cut -d: -f2)")
for name in game2 game3; do
  devserver "$name" --game
  wait_for "$OUT/$name.log" "^game " "$last_pid"
  game_ports+=("$(field "$name" game | cut -d: -f2)")
done

# The demo's list data with the game servers' ports in place of 7001-7003 and the file host's
# address for "{files}"; "{base}" is the list service's own, filled in by the service.
sed -e "s|{files}|$files_base|g" -e "s/\b7001\b/${game_ports[0]}/" \
  -e "s/\b7002\b/${game_ports[1]}/" -e "s/\b7003\b/${game_ports[2]}/" \
  "$ROOT/demo/list-service.json" >"$OUT/list-service.json"
devserver list --list "$OUT/list-service.json"
wait_for "$OUT/list.log" "^list " "$last_pid"
list_base=$(field list list)
cat "$OUT"/services.log "$OUT"/game2.log "$OUT"/game3.log "$OUT"/list.log | grep -E '^(list|account|game|files) '

step "a game directory with the stand-in client as Game.exe"
GAME="$OUT/game"
mkdir -p "$GAME/mod_launcher" "$GAME/mod_devo"
: >"$GAME/libcocos2d.dll"
cp "$BIN/ostra-fakeclient" "$GAME/Game.exe"
echo '{"version": "1.0.3"}' >"$GAME/mod_devo_version.txt"
ls "$GAME"

step "compose the launcher: ostra-pack compose --skin default.skin"
sed "s|\"ServerListURL\": \"local\"|\"ServerListURL\": \"$list_base/gsl/main/index\"|" \
  "$ROOT/demo/config.json" >"$OUT/config.json"
"$BIN/ostra-pack" compose --image "$BIN/ostra-launcher" --config "$OUT/config.json" \
  --skin "$SKIN" --update-key "$OUT/keys/operator.pub" --account-host "$account_base" \
  -o "$GAME/ostra-demo"
"$BIN/ostra-pack" inspect "$GAME/ostra-demo" >"$OUT/inspect.json"
echo "$GAME/ostra-demo ($(stat -c %s "$GAME/ostra-demo") bytes; inspect: demo-out/inspect.json)"

# The launcher keeps everything it writes (settings, remembered game directory, shortcut,
# instance lock, temporary files) inside demo-out.
mkdir -p "$OUT/home/.config" "$OUT/home/.cache" "$OUT/home/.local/share"
mkdir -m 0700 "$OUT/runtime" "$OUT/tmp"
launcher_env=(
  HOME="$OUT/home" XDG_CONFIG_HOME="$OUT/home/.config" XDG_CACHE_HOME="$OUT/home/.cache"
  XDG_DATA_HOME="$OUT/home/.local/share" XDG_RUNTIME_DIR="$OUT/runtime" TMPDIR="$OUT/tmp"
  OSTRA_TRACE="$OUT/launcher-trace.log"
  OSTRA_FAKECLIENT_REPORT="$OUT/fakeclient-report.json"
)

mode=auto
[ "$AUTO" != "--auto" ] && display_usable && mode=person
if [ "$mode" = person ]; then
  step "the launcher on $DISPLAY: yours to use"
  cat <<EOF
Choose a server, log in as "$ACCOUNT" with password "$PASSWORD" (or with phone 13800000000: the
code appears in demo-out/services.log) and press 开始游戏. The demo ends with the launcher.
EOF
  # The X authority stays the person's own; Qt talks X even on a Wayland desktop.
  env "${launcher_env[@]}" XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" QT_QPA_PLATFORM=xcb \
    "$GAME/ostra-demo" 2>"$OUT/launcher.err" || echo "the launcher ended with $?"
else
  step "the launcher under Xvfb, playing the player itself"
  command -v Xvfb >/dev/null || die "Xvfb is missing (Debian package xvfb)"
  # Xvfb picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$OUT/xvfb.display" 2>"$OUT/xvfb.log" &
  pids+=($!)
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$OUT/xvfb.display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$OUT/xvfb.display" ] || { cat "$OUT/xvfb.log" >&2; die "Xvfb did not start"; }
  display=":$(head -n1 "$OUT/xvfb.display")"
  echo "Xvfb on $display; logs in as \"$ACCOUNT\" / \"$PASSWORD\"; pictures go to demo-out/screenshots/"
  rc=0
  env "${launcher_env[@]}" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    OSTRA_DEMO_AUTOPILOT="$OUT/screenshots" OSTRA_DEMO_ACCOUNT="$ACCOUNT" \
    OSTRA_DEMO_PASSWORD="$PASSWORD" \
    timeout 180 "$GAME/ostra-demo" 2>"$OUT/launcher.err" || rc=$?
  ls "$OUT/screenshots" 2>/dev/null || true
  if [ "$rc" -ne 0 ]; then
    cat "$OUT/launcher.err" >&2
    die "the launcher ended with $rc; its trace is demo-out/launcher-trace.log"
  fi
fi

step "what the stand-in game client received: demo-out/fakeclient-report.json"
if ! grep -qs "game client started" "$OUT/launcher-trace.log"; then
  [ "$mode" = auto ] || { echo "no game was started"; exit 0; }
  die "the game client was not started; see demo-out/launcher-trace.log"
fi
# The client runs on its own once started; it writes its report and ends.
for _ in $(seq 100); do
  [ -s "$OUT/fakeclient-report.json" ] && break
  sleep 0.1
done
[ -s "$OUT/fakeclient-report.json" ] || die "the game client wrote no report"
cat "$OUT/fakeclient-report.json"
! grep -q '"error"' "$OUT/fakeclient-report.json" || die "the client could not read what it got"

step "the signed client patch: verified, unpacked, version recorded"
if [ -f "$GAME/patch-notes.txt" ] && grep -q '1.0.4' "$GAME/mod_devo_version.txt"; then
  cat "$GAME/patch-notes.txt"
else
  [ "$mode" = auto ] && die "the signed patch was not installed; see demo-out/launcher-trace.log"
  echo "the signed patch was not installed (yet)"
fi

step "the operator's background file: game/extras/notes.txt"
cat "$GAME/extras/notes.txt" 2>/dev/null || echo "not fetched (see demo-out/launcher-trace.log)"

step "what the services saw"
(cd "$OUT" && grep -E '^(game:|/v1/)' services.log game2.log game3.log) || true
