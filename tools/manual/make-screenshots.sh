#!/usr/bin/env bash
# Makes the manual's screenshots, doc/manual/images/LANG/*.png, with the
# project's screenshot tool on the demo databases, once per language. Run it
# after tools/build.sh whenever the windows change, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
shot=build/tools/shot/velmar-shot
for f in "$shot" build/tools/corpus/velmar-corpus build/app/help/cs/index.html; do
  [ -e "$f" ] || { echo "missing $f: run tools/build.sh first" >&2; exit 1; }
done
. tools/shot/demo-session.sh

shoot() { # LANGUAGE CODE DOCUMENT-WORD HELP-WORD TYPED-TEXT
  local out=doc/manual/images/$2
  mkdir -p "$out"
  printf '[Option]\r\nLanguageID=%s\r\n' "$1" > "$HOME/Documents/VEL-MAR/Option.ini"
  "$shot" "$out/main.png" tree open:7 loaded
  "$shot" "$out/search.png" "search:$3"
  "$shot" "$out/edit.png" open:7 loaded "edit:$5"
  "$shot" "$out/help.png" "help:$top/build/app/help/$2/index.html" "helpfind:$4"
}
shoot "Czech" cs archiv tisk "Nový odstavec. "
shoot "Slovak" sk archiv tlač "Nový odsek. "
shoot "English (US)" en archiv print "A new paragraph. "
echo "screenshots written to doc/manual/images/"
