#!/usr/bin/env bash
# Makes the manual's screenshots, doc/manual/images/LANG/*.png, with the
# project's screenshot tool on the demo databases, once per language. Run it
# after tools/build.sh whenever the windows change, and commit the pictures.
# Needs ImageMagick (convert), which stores them with a 256-colour palette.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
shot=build/tools/shot/velmar-shot
for f in "$shot" build/tools/corpus/velmar-corpus build/test-fonts/fonts.conf; do
  [ -e "$f" ] || { echo "missing $f: run tools/build.sh first" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "convert is missing: apt-get install imagemagick" >&2; exit 1; }
. tools/shot/demo-session.sh

# A shot that waits for something (a question, a window left open) fails instead of hanging.
shot() {
  timeout -s KILL 300 "$shot" "$@" || { echo "screenshot $1 failed" >&2; exit 1; }
  convert "$1" -strip -colors 256 "PNG8:$1"
}
language() { # LANGUAGE
  printf '[Option]\r\nLanguageID=%s\r\n' "$1" > "$HOME/Documents/VEL-MAR/Option.ini"
}
windows() { # LANGUAGE CODE DOCUMENT-WORD TYPED-TEXT
  local out=doc/manual/images/$2
  mkdir -p "$out"
  language "$1"
  shot "$out/main.png" tree open:7 loaded
  shot "$out/search.png" "search:$3"
  shot "$out/edit.png" open:7 loaded "edit:$4"
}
helpviewer() { # LANGUAGE CODE HELP-WORD
  language "$1"
  shot "doc/manual/images/$2/help.png" "help:$top/build/app/help/$2/index.html" "helpfind:$3"
}
windows "Czech" cs archiv "Nový odstavec. "
windows "Slovak" sk archiv "Nový odsek. "
windows "English (US)" en archiv "A new paragraph. "
# The help viewer shows the manual with the pictures just made.
cmake --build build --target velmar-manual-files >/dev/null
helpviewer "Czech" cs tiskárně
helpviewer "Slovak" sk tlačiarni
helpviewer "English (US)" en printer
echo "screenshots written to doc/manual/images/"
