#!/usr/bin/env bash
# Starts the Firebird 3 server on loopback for the server-route tests and sets
# the SYSDBA password of the test settings. Needs root and firebird3.0-server.
#   tools/start-test-server.sh PASSWORD
set -euo pipefail
password=${1:?usage: start-test-server.sh PASSWORD}
security=/var/lib/firebird/3.0/system/security3.fdb

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
# A login with the test password is refused only when the password differs
# (opening a file that does not exist fails in any case, later).
password_works() {
  local answer
  answer=$(echo "quit;" | isql-fb -q -user SYSDBA -password "$password" "localhost:/nonexistent/velmar-probe.fdb" 2>&1 || true)
  case "$answer" in *"SQLSTATE = 28000"*) return 1 ;; *) return 0 ;; esac
}

if port_open && ! password_works; then
  # A server started by the package with a password of its own: restart it with ours.
  echo "Firebird server on 3050 does not take the test password; restarting it"
  pkill -x fbguard || true
  pkill -x firebird || true
  for _ in $(seq 1 50); do pgrep -x fbguard >/dev/null || pgrep -x firebird >/dev/null || break; sleep 0.2; done
  pkill -9 -x fbguard || true
  pkill -9 -x firebird || true
fi

if port_open; then
  echo "Firebird server already listening on 3050"
else
  # The security database is changed through the embedded engine while no server runs.
  lock=$(mktemp -d)
  FIREBIRD_LOCK=$lock isql-fb -q -user SYSDBA "$security" >/dev/null <<SQL
create or alter user SYSDBA password '$password' using plugin Srp;
commit;
SQL
  rm -rf "$lock"
  chown firebird:firebird "$security"
  mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0
  su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile /run/firebird3.0/fbguard.pid"
  for _ in $(seq 1 50); do port_open && break; sleep 0.2; done
  port_open || { echo "Firebird server did not start" >&2; exit 1; }
  echo "Firebird server started on 127.0.0.1:3050"
fi
