#!/usr/bin/env bash
# Brings MAINDATA.FDB and USERDATA.FDB of a folder up to the current schema:
# adds the stored document size (DOKUMENTY.VELIKOST) with its trigger and
# fills it for the existing rows, their change times (ZMENENO) kept. Run it
# while no workstation is connected; a database already upgraded is left alone.
#   tools/upgrade-databases.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "${1:?usage: upgrade-databases.sh FOLDER}" && pwd)
: "${FIREBIRD_LOCK:=$folder/.fblock}"
export FIREBIRD_LOCK
mkdir -p "$FIREBIRD_LOCK"

isql() { isql-fb -q -bail -user SYSDBA "$@"; }

for file in MAINDATA.FDB USERDATA.FDB; do
  db=$folder/$file
  [ -e "$db" ] || continue
  has=$(echo "SELECT COUNT(*) FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = 'DOKUMENTY' AND RDB\$FIELD_NAME = 'VELIKOST';" |
        isql "$db" | tr -d ' \n' | sed 's/[^0-9]//g')
  if [ "${has: -1}" = 1 ]; then
    echo "$db: up to date"
    continue
  fi
  isql "$db" <"$here/sql/size-column.sql" >/dev/null
  # The change-time trigger would stamp every row: it rests while the sizes
  # are filled, and is switched on again whatever happens.
  status=0
  echo "ALTER TRIGGER DOKUMENTY_ZMENENO INACTIVE; COMMIT; UPDATE DOKUMENTY SET VELIKOST = CHAR_LENGTH(RTF); COMMIT;" |
    isql "$db" >/dev/null || status=$?
  echo "ALTER TRIGGER DOKUMENTY_ZMENENO ACTIVE; COMMIT;" | isql "$db" >/dev/null
  [ $status = 0 ] || { echo "$db: filling the sizes failed" >&2; exit $status; }
  echo "$db: upgraded"
done
