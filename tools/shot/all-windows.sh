#!/usr/bin/env bash
# Pictures of every window and dialog in Czech and of five in Slovak, at the
# window's default size, at 100 % and at 125 % (QT_SCALE_FACTOR), into the
# folder given (default shots/). The list of windows and the step that opens
# each is WindowCatalogue.cpp; the start screen is taken before any step.
# Needs a built tree; makes demo databases of its own.
#   tools/shot/all-windows.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mkdir -p "${1:-shots}" && cd "${1:-shots}" && pwd)
for f in build/tools/shot/velmar-shot build/tools/corpus/velmar-corpus; do
  [ -e "$f" ] || { echo "missing $f: run tools/build.sh first" >&2; exit 1; }
done
. tools/shot/demo-session.sh

slovak=main,login,save,settings,filter-word
for scale in 1 1.25; do
  for language in Czech Slovak; do
    code=$([ $language = Czech ] && echo cs || echo sk)
    printf '[Option]\r\nLanguageID=%s\r\n' "$language" > "$HOME/Documents/VEL-MAR/Option.ini"
    export QT_SCALE_FACTOR=$scale
    build/tools/shot/velmar-shot "$out/$code-$scale-start.png" titled
    if [ $language = Czech ]; then
      build/tools/shot/velmar-shot "$out/$code-$scale.png" tree windows
    else
      build/tools/shot/velmar-shot "$out/$code-$scale.png" tree "windows:$slovak"
    fi
  done
done
ls "$out"
