#!/usr/bin/env bash
# Runs every benchmark program on a generated corpus of 10,000 documents
# (made once in build/bench-corpus). Prints one line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=build/bench-corpus
export FIREBIRD_LOCK=$PWD/build/fblock-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$FIREBIRD_LOCK"
if [ ! -e "$corpus/MAINDATA.FDB" ]; then
  tools/create-databases.sh "$corpus" >/dev/null
  build/tools/corpus/velmar-corpus "$corpus" --large 10000
fi
for b in build/bench/*/bench-*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  case "$b" in
    */bench-richview) "$b" ;;
    *) "$b" "$corpus" ;;
  esac
done
