#!/usr/bin/env bash
# Pictures of every window and dialog in Czech and of five in Slovak, at the
# default size and at 125 % (QT_SCALE_FACTOR), into the folder given
# (default shots/). Needs a built tree and the demo databases of tools/run.sh.
#   tools/shot/all-windows.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
out=$(mkdir -p "${1:-shots}" && cd "${1:-shots}" && pwd)
export FIREBIRD_LOCK=$top/run/fblock QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$FIREBIRD_LOCK"
if [ ! -e run/db/MAINDATA.FDB ]; then
  tools/create-databases.sh run/db
  build/tools/corpus/velmar-corpus run/db --demo
fi
settings=build/tools/shot/velmar-shot.ini
[ -e "$settings" ] || printf '[DB]\r\nServer=\r\nDatabase=%s/run/db/\r\nLogin=SYSDBA\r\n' "$top" > "$settings"
slovak=main,login,save,settings,filter-word
for scale in 1 1.25; do
  QT_SCALE_FACTOR=$scale build/tools/shot/velmar-shot "$out/cs-$scale.png" lang:Czech tree list windows
  QT_SCALE_FACTOR=$scale build/tools/shot/velmar-shot "$out/sk-$scale.png" lang:Slovak tree list "windows:$slovak"
done
ls "$out"
