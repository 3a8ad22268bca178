#!/usr/bin/env bash
# Starts (start) or ends (stop) the loopback Firebird server of the db tests. It needs root and the
# server package; without them it starts nothing and the server cases skip. A server that already
# listens is used as it is, and left running.
set -uo pipefail

action=${1:?start or stop}
state=${2:?state file}
port=3050
run_dir=/run/firebird3.0
pid_file=$run_dir/firebird.pid

listening() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }

ensure_user() {
  local password_file=/etc/firebird/3.0/SYSDBA.password work
  [ -r "$password_file" ] || { echo "no $password_file: the server cases may skip"; return 0; }
  # shellcheck disable=SC1090
  ISC_PASSWORD=$(. "$password_file"; echo "${ISC_PASSWORD:-}")
  # security.db refuses remote access, so the user is made through a throwaway database.
  work=$(mktemp -d)
  chown firebird:firebird "$work"
  FIREBIRD_LOCK=$work FIREBIRD_TMP=$work isql-fb -q -user SYSDBA -password "$ISC_PASSWORD" <<SQL
CREATE DATABASE '127.0.0.1:$work/fixture.fdb';
CREATE OR ALTER USER KavrinV2 PASSWORD '58203174';
GRANT CREATE DATABASE TO USER KavrinV2;
COMMIT;
DROP DATABASE;
SQL
  local rc=$?
  rm -rf "$work"
  return $rc
}

case $action in
start)
  rm -f "$state"
  if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/fbguard ] || ! id firebird >/dev/null 2>&1; then
    echo "not root or no Firebird server installed: the server cases skip"
    exit 0
  fi
  if listening; then
    echo "a Firebird server already listens on port $port"
    ensure_user
    exit 0
  fi
  # fbguard fails without its run directory; a lock directory left by a root process keeps the
  # server, running as firebird, from starting.
  install -d -o firebird -g firebird -m 0770 "$run_dir" /tmp/firebird
  chown -R firebird:firebird /tmp/firebird
  runuser -u firebird -- /usr/sbin/fbguard -daemon -forever -pidfile "$pid_file" || exit 1
  for _ in $(seq 200); do
    listening && break
    sleep 0.1
  done
  listening || { echo "the server did not start listening"; exit 1; }
  # The pid file names the server; its parent is the guardian.
  ps -o ppid= -p "$(cat "$pid_file")" | tr -d ' ' >"$state"
  ensure_user
  ;;
stop)
  [ -f "$state" ] || exit 0
  pid=$(cat "$state")
  rm -f "$state"
  # SIGTERM to the guardian ends the server as well.
  kill -TERM "$pid" 2>/dev/null || exit 0
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  ;;
esac
exit 0
