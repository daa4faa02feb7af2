#!/usr/bin/env bash
# A throwaway PostgreSQL server for the store's tests: `start INFO` makes a cluster in a new
# temporary folder (socket only, no TCP port), started as an unprivileged user when run as root
# (initdb refuses root), and writes that folder's path to the file INFO; `stop INFO` stops it
# and removes the folder. Without PostgreSQL's programs `start` says so and succeeds, and the
# tests skip, unless KV_REQUIRE_POSTGRES=1, when it fails.
set -euo pipefail
cmd="${1:?start or stop}"
info="${2:?info file}"
PGBIN="${KV_PGBIN:-}"
if [ -z "$PGBIN" ]; then
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && PGBIN="$d"; done
fi

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
  start)
    mkdir -p "$(dirname "$info")"
    rm -f "$info"
    if [ -z "$PGBIN" ]; then
      echo "postgres test server: initdb not found (Debian package postgresql)"
      [ "${KV_REQUIRE_POSTGRES:-0}" = "1" ] && exit 1
      exit 0
    fi
    dir="$(mktemp -d /tmp/kv-pgtest.XXXXXX)"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
    as_user "$PGBIN/initdb" -D "$dir/data" -U kelvane -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log"; exit 1; }
    as_user "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -c fsync=off -c max_connections=200" start >/dev/null ||
      { cat "$dir/server.log"; exit 1; }
    echo "$dir" >"$info"
    echo "postgres test server: socket in $dir"
    ;;
  stop)
    [ -f "$info" ] || exit 0
    dir="$(cat "$info")"
    rm -f "$info"
    case "$dir" in /tmp/kv-pgtest.*) ;; *) echo "refusing to remove $dir"; exit 1 ;; esac
    as_user "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop INFO"; exit 2 ;;
esac
