#!/usr/bin/env bash
# Brings MAINDATA.FDB and USERDATA.FDB of a folder up to the current schema:
# adds the stored document size (DOKUMENTY.VELIKOST) with its trigger and
# fills it for the existing rows, their change times (ZMENENO) kept, the
# index of tree names (STROM_NAZEV_CI) and the indexes the shared list is
# read in order by (tools/sql/list-order-index.sql). Run it
# while no workstation is connected; a database already upgraded is left alone.
#   tools/upgrade-databases.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "${1:?usage: upgrade-databases.sh FOLDER}" && pwd)
: "${FIREBIRD_LOCK:=$folder/.fblock}"
export FIREBIRD_LOCK
mkdir -p "$FIREBIRD_LOCK"

isql() { isql-fb -q -bail -user SYSDBA "$@"; }

# How many schema objects of one kind have this name (0 or 1):
#   count DB field TABLE COLUMN | count DB index NAME
count() { # DB WHAT...
  local q
  case $2 in
    field) q="SELECT COUNT(*) FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = '$3' AND RDB\$FIELD_NAME = '$4';" ;;
    index) q="SELECT COUNT(*) FROM RDB\$INDICES WHERE RDB\$INDEX_NAME = '$3';" ;;
  esac
  echo "$q" | isql "$1" | tr -d ' \n' | sed 's/[^0-9]//g'
}

for file in MAINDATA.FDB USERDATA.FDB; do
  db=$folder/$file
  [ -e "$db" ] || continue
  changed=0
  has=$(count "$db" field DOKUMENTY VELIKOST)
  if [ "${has: -1}" != 1 ]; then
    isql "$db" <"$here/sql/size-column.sql" >/dev/null
    # The change-time trigger would stamp every row: it rests while the sizes
    # are filled, and is switched on again whatever happens.
    status=0
    echo "ALTER TRIGGER DOKUMENTY_ZMENENO INACTIVE; COMMIT; UPDATE DOKUMENTY SET VELIKOST = CHAR_LENGTH(RTF); COMMIT;" |
      isql "$db" >/dev/null || status=$?
    echo "ALTER TRIGGER DOKUMENTY_ZMENENO ACTIVE; COMMIT;" | isql "$db" >/dev/null
    [ $status = 0 ] || { echo "$db: filling the sizes failed" >&2; exit $status; }
    changed=1
  fi
  has=$(count "$db" index STROM_NAZEV_CI)
  if [ "${has: -1}" != 1 ]; then
    isql "$db" <"$here/sql/tree-name-index.sql" >/dev/null
    changed=1
  fi
  if [ "$file" = MAINDATA.FDB ]; then
    has=$(count "$db" index DOKUMENTY_LIST_NAME)
    if [ "${has: -1}" != 1 ]; then
      isql "$db" <"$here/sql/list-order-index.sql" >/dev/null
      changed=1
    fi
  fi
  if [ $changed = 1 ]; then echo "$db: upgraded"; else echo "$db: up to date"; fi
done
