#!/usr/bin/env bash
# Runs every benchmark program on a generated corpus of N documents (default
# 10,000), made once in build/bench-corpus-N, or in $VELMAR_BENCH_CORPORA/bench-corpus-N
# when set, so several checkouts share one (generating 250,000 takes about half an hour). Prints one line per figure, the reference figures (grep over
# the same plain texts as files, one statement reading every body) in the same
# run. The programs run with a private home folder: nothing is written into
# the user's own data folder.
#   bench/run.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-10000}
corpus=${VELMAR_BENCH_CORPORA:-build}/bench-corpus-$n
export FIREBIRD_LOCK=$PWD/build/fblock-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$FIREBIRD_LOCK"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if [ ! -e "$corpus/complete" ]; then
  rm -rf "$corpus" # a corpus whose making was cut short
  tools/create-databases.sh "$corpus" >/dev/null
  build/tools/corpus/velmar-corpus "$corpus" --large "$n"
  touch "$corpus/complete"
fi
tools/upgrade-databases.sh "$corpus" >/dev/null # a corpus made before the stored sizes
echo "corpus docs=$n folder=$corpus"
for b in build/bench/*/bench-*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  case "$b" in
    # These make their own data: no corpus.
    */bench-richview|*/bench-resultview|*/bench-editoroutput) HOME=$home XDG_CONFIG_HOME=$home/.config "$b" ;;
    # Crafted hostile files at full size, with LibreOffice's conversion of each as the reference.
    */bench-hostile) HOME=$home XDG_CONFIG_HOME=$home/.config "$b" ;;
    # Many workstations are measured on 10,000 documents, on a server of its own over a copy.
    */bench-load) if [ "$n" = 10000 ]; then HOME=$home XDG_CONFIG_HOME=$home/.config "$b" "$corpus"
                  else echo "load_skipped docs=$n measured_at=10000"; fi ;;
    *) HOME=$home XDG_CONFIG_HOME=$home/.config "$b" "$corpus" ;;
  esac
done
