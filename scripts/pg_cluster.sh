#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: made in a temporary folder,
# owned by an unprivileged user, listening on a Unix socket in that folder
# only (no TCP port), trusting local socket logins only.
#
#   scripts/pg_cluster.sh start   prints the folder, then the libpq connection
#                                 string on a second line
#   scripts/pg_cluster.sh stop DIR stops the cluster in DIR and removes DIR
set -euo pipefail

pg_bin() {
    local d
    d="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    [ -n "$d" ] && [ -x "$d/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
    echo "$d"
}

# Runs a command as the cluster's owner: the packaged unprivileged system user
# when called as root (the server refuses to run as root), else the caller.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

start() {
    local bin dir
    bin="$(pg_bin)"
    dir="$(mktemp -d /tmp/orbpg.XXXXXX)"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U orbtest --auth-local=trust --auth-host=reject \
        --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=60" start >/dev/null ||
        { cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }
    as_owner "$bin/createdb" -h "$dir" -U orbtest orbtest
    echo "$dir"
    echo "host=$dir dbname=orbtest user=orbtest"
}

stop() {
    local dir="${1:?folder of the cluster}" bin
    case "$dir" in /tmp/orbpg.*) ;; *) echo "not a test cluster: $dir" >&2; exit 1 ;; esac
    bin="$(pg_bin)"
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

case "${1:-}" in
start) start ;;
stop) stop "${2:-}" ;;
*) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
