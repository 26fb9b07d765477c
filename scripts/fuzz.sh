#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds on a seed corpus made by the project's
# own code and tools; findings land in fuzz-out/crashes/<target>/. Exits 1 when anything was
# found. FUZZ_TARGETS="a b" runs only those targets (two such runs can share the machine).
set -euo pipefail
BIN=$1
SECONDS_EACH=${2:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/fuzz-out"
mkdir -p "$OUT/corpus" "$OUT/crashes"

"$BIN/make_seeds" "$OUT/corpus"
# Made by outside tools: archives, the shared fixtures, the skins.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pkg/data" "$OUT/corpus/archive" "$OUT/corpus/form_stream"
printf 'client data\n' > "$work/pkg/data/a.txt"
printf 'more\n' > "$work/pkg/b.dat"
(cd "$work/pkg" && zip -qr "$OUT/corpus/archive/package.zip" . && zip -q0 "$OUT/corpus/archive/stored.zip" b.dat)
shared="$ROOT/../shared/fixtures"
[ -d "$shared/rar" ] && cp "$shared"/rar/*.rar "$OUT/corpus/archive/"
[ -d "$shared/formstream" ] && cp "$shared"/formstream/*.bin "$shared"/formstream/*.dfm "$shared"/formstream/*.txt "$OUT/corpus/form_stream/" 2>/dev/null || true
cp "$ROOT"/skins/*/*.txt "$OUT/corpus/form_stream/" 2>/dev/null || true

found=0
for target in "$BIN"/*_fuzz; do
  name=$(basename "$target" _fuzz)
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then
    continue
  fi
  mkdir -p "$OUT/corpus/$name" "$OUT/crashes/$name"
  echo "== $name ($SECONDS_EACH s)"
  if ! "$target" "$OUT/corpus/$name" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
      -timeout=20 -artifact_prefix="$OUT/crashes/$name/" -print_final_stats=1 \
      > "$OUT/$name.log" 2>&1; then
    echo "   finding: see $OUT/$name.log and $OUT/crashes/$name/"
    found=1
  fi
  grep -E "stat::number_of_executed_runs|stat::new_units_added" "$OUT/$name.log" | sed 's/^/   /' || true
done
exit $found
