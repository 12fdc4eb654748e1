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
work=$(mktemp -d)
settings=build/tools/shot/velmar-shot.ini
[ -e "$settings" ] && cp "$settings" "$work/velmar-shot.ini.kept"
restore() {
  if [ -e "$work/velmar-shot.ini.kept" ]; then cp "$work/velmar-shot.ini.kept" "$settings"; else rm -f "$settings"; fi
  rm -rf "$work"
}
trap restore EXIT
# A home, databases and engine lock of their own: the user's files stay untouched.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config FIREBIRD_LOCK=$work/fblock QT_QPA_PLATFORM=offscreen
mkdir -p "$FIREBIRD_LOCK" "$HOME/Documents/VEL-MAR"
tools/create-databases.sh "$work/db" >/dev/null
build/tools/corpus/velmar-corpus "$work/db" --demo >/dev/null
printf '[DB]\r\nServer=\r\nDatabase=%s/db/\r\nLogin=SYSDBA\r\n' "$work" > "$settings"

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
