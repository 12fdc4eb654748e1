# Sourced by the screenshot scripts: a home, demo databases and an engine lock
# of their own in a temporary folder ($work), so the user's files stay
# untouched, and velmar-shot's settings file pointing at those databases (the
# one there before is put back on exit).
work=$(mktemp -d)
settings=build/tools/shot/velmar-shot.ini
[ -e "$settings" ] && cp "$settings" "$work/velmar-shot.ini.kept"
restore() {
  if [ -e "$work/velmar-shot.ini.kept" ]; then cp "$work/velmar-shot.ini.kept" "$settings"; else rm -f "$settings"; fi
  rm -rf "$work"
}
trap restore EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config FIREBIRD_LOCK=$work/fblock QT_QPA_PLATFORM=offscreen
# The tests' fontconfig file: the same fonts, whatever else the machine has.
if [ -e build/test-fonts/fonts.conf ]; then
  export FONTCONFIG_FILE=$PWD/build/test-fonts/fonts.conf
fi
mkdir -p "$FIREBIRD_LOCK" "$HOME/Documents/VEL-MAR"
tools/create-databases.sh "$work/db" >/dev/null
build/tools/corpus/velmar-corpus "$work/db" --demo >/dev/null
printf '[DB]\r\nServer=\r\nDatabase=%s/db/\r\nLogin=SYSDBA\r\n' "$work" > "$settings"
