#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo databases (embedded engine)
# under run/ when absent, writes the connection settings beside the executable
# when absent, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
tools/install-deps.sh
# The program and the tools this script runs; the tests are tools/test.sh's.
tools/build.sh velmar-program
export FIREBIRD_LOCK=$top/run/fblock
mkdir -p "$FIREBIRD_LOCK"
if [ ! -e run/db/MAINDATA.FDB ]; then
  tools/create-databases.sh run/db
  build/tools/corpus/velmar-corpus run/db --demo
fi
settings=build/app/velmar.ini
if [ ! -e "$settings" ]; then
  printf '[DB]\r\nServer=\r\nDatabase=%s/run/db/\r\nLogin=SYSDBA\r\n' "$top" > "$settings"
fi
exec build/app/velmar "$@"
