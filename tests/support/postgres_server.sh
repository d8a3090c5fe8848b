# Sourced by the shell tests and benchmarks, after processes.sh: a PostgreSQL server of the
# test's own, in a folder of its own, listening on a Unix socket in that folder only and
# asking for a password (user pmtest, password in $pg_password). Started by pg_start, ended
# by its pid (pg_stop, and on every way out), its folder removed at the end.
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
pg_dir=$(mktemp -d)
pg_password=pmtest-secret
pg_socket=$pg_dir
# The server refuses to run as root: as root, it runs as nobody.
pg_as() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all -- "$@"
    else
        "$@"
    fi
}
pg_init() {
    chmod 755 "$pg_dir"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$pg_dir"
    printf '%s\n' "$pg_password" >"$pg_dir/pwfile"
    chmod 644 "$pg_dir/pwfile"
    pg_as "$PG_BIN/initdb" -D "$pg_dir/data" -U pmtest --pwfile="$pg_dir/pwfile" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 || {
        cat "$pg_dir/initdb.log" >&2
        return 1
    }
}
pg_start() {
    [ -d "$pg_dir/data" ] || pg_init
    pg_as "$PG_BIN/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $pg_socket -c max_connections=40 -c fsync=off" start \
        >/dev/null || {
        cat "$pg_dir/server.log" >&2
        return 1
    }
}
pg_pid() { head -n 1 "$pg_dir/data/postmaster.pid" 2>/dev/null; }
# A fast shutdown: the server ends its sessions and stops.
pg_stop() {
    local pid
    pid=$(pg_pid) || return 0
    [ -n "$pid" ] || return 0
    kill -INT "$pid" 2>/dev/null || return 0
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    echo "the PostgreSQL server $pid did not stop" >&2
    return 1
}
pg_cleanup() {
    pg_stop || true
    rm -rf "$pg_dir"
}
# psql ARGS...: the test's own client, with the right password.
pg_sql() {
    PGPASSWORD=$pg_password "$PG_BIN/psql" -h "$pg_socket" -U pmtest -X -q -At -v ON_ERROR_STOP=1 "$@"
}
# The URL of database NAME on this server: the socket folder percent-encoded as its host.
pg_url() {
    local encoded=${pg_socket//\//%2F}
    echo "postgresql://pmtest@$encoded/$1"
}
trap 'pg_cleanup; cleanup' EXIT
