#!/usr/bin/env bash
# Creates MAINDATA.FDB, USERDATA.FDB and update.fdb with their schema in a folder,
# through the embedded engine (isql-fb). Existing files are left alone unless
# --force is given.
#   tools/create-databases.sh FOLDER [--force] [--only main|user|update]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=${1:?usage: create-databases.sh FOLDER [--force] [--only main|user|update]}
shift
force=0; only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --force) force=1 ;;
    --only) only=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
: "${FIREBIRD_LOCK:=$folder/.fblock}"
export FIREBIRD_LOCK
mkdir -p "$FIREBIRD_LOCK"

personal=$(cat "$here/sql/personal.sql")

create() { # FILE SCRIPT...
  local file=$1; shift
  if [ -e "$folder/$file" ]; then
    [ $force = 1 ] || { echo "$folder/$file exists, kept"; return 0; }
    rm -f "$folder/$file"
  fi
  {
    echo "SET SQL DIALECT 3;"
    echo "CREATE DATABASE '$folder/$file' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;"
    for s in "$@"; do
      # The personal-data columns are shared by both SPRAVCI tables.
      awk -v repl="$personal" '{ if ($0 == "@PERSONAL@") print repl; else print }' "$here/sql/$s"
    done
  } | isql-fb -q -bail -e >/dev/null 2>"$folder/.isql.err" || { cat "$folder/.isql.err" >&2; exit 1; }
  rm -f "$folder/.isql.err"
  echo "created $folder/$file"
}

[ -z "$only" ] || [ "$only" = main ] && create MAINDATA.FDB common.sql size-column.sql tree-name-index.sql list-order-index.sql maindata.sql
[ -z "$only" ] || [ "$only" = user ] && create USERDATA.FDB common.sql size-column.sql tree-name-index.sql userdata.sql
[ -z "$only" ] || [ "$only" = update ] && create update.fdb update.sql
exit 0
