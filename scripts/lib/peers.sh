# Starts and stops the local cloud peers on free loopback ports. Sourced by scripts/test and
# scripts/run; the peers' endpoints are exported for the tests and the app.

peers_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
peer_pids=()

find_moto_server() {
  local candidate
  for candidate in "$(command -v moto_server 2>/dev/null)" "$HOME"/.pyenv/shims/moto_server \
                   "$HOME"/.pyenv/versions/*/bin/moto_server /usr/local/bin/moto_server; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

wait_for_port() {   # port, name, pid
  local i
  for i in $(seq 1 300); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    if ! kill -0 "$3" 2>/dev/null; then
      echo "peers: $2 exited while starting; its log is $peers_log_dir/$2.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "peers: $2 did not listen on port $1 within 30 s" >&2
  return 1
}

start_peers() {
  peers_log_dir="$peers_root/build/peers"
  mkdir -p "$peers_log_dir"
  local dynamo_dir="$peers_root/.devstack/dynamodb-local" dynamo_port moto_port moto
  dynamo_port=$(free_port)
  # -sharedDb: one database whatever access key and region a request is signed with.
  setsid java -Djava.library.path="$dynamo_dir/DynamoDBLocal_lib" -jar "$dynamo_dir/DynamoDBLocal.jar" \
    -inMemory -sharedDb -port "$dynamo_port" >"$peers_log_dir/dynamodb-local.log" 2>&1 &
  peer_pids+=($!)
  local dynamo_pid=$!

  moto=$(find_moto_server)
  moto_port=$(free_port)
  setsid "$moto" -H 127.0.0.1 -p "$moto_port" >"$peers_log_dir/moto_server.log" 2>&1 &
  peer_pids+=($!)
  local moto_pid=$!

  wait_for_port "$dynamo_port" dynamodb-local "$dynamo_pid" || return 1
  wait_for_port "$moto_port" moto_server "$moto_pid" || return 1
  export BRELVO_DYNAMODB_ENDPOINT="http://127.0.0.1:$dynamo_port"
  export BRELVO_MOTO_ENDPOINT="http://127.0.0.1:$moto_port"
  echo "peers: DynamoDB Local at $BRELVO_DYNAMODB_ENDPOINT, moto_server at $BRELVO_MOTO_ENDPOINT"
  start_postgres || return 1
}

# PostgreSQL runs the reporting fake's SQL for real. The server refuses to run as root, so the
# cluster belongs to the "postgres" user, in a folder of its own made afresh for each run.
postgres_dir=""
start_postgres() {
  local bin port pid
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bin" ] || ! getent passwd postgres >/dev/null; then
    echo "peers: PostgreSQL is not installed (scripts/setup installs it)" >&2
    return 1
  fi
  postgres_dir=$(mktemp -d /tmp/brelvo-postgres.XXXXXX)
  chmod 755 "$postgres_dir"
  local as_postgres=(runuser -u postgres --)
  [ "$(id -u)" -eq 0 ] || as_postgres=()
  [ "$(id -u)" -eq 0 ] && chown postgres "$postgres_dir"
  if ! "${as_postgres[@]}" "$bin/initdb" -D "$postgres_dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
      >"$peers_log_dir/postgres-initdb.log" 2>&1; then
    echo "peers: initdb failed; its log is $peers_log_dir/postgres-initdb.log" >&2
    return 1
  fi
  port=$(free_port)
  setsid "${as_postgres[@]}" "$bin/postgres" -D "$postgres_dir/data" -p "$port" -k "$postgres_dir" \
    -c listen_addresses=127.0.0.1 -c fsync=off >"$peers_log_dir/postgres.log" 2>&1 &
  pid=$!
  peer_pids+=("$pid")
  wait_for_port "$port" postgres "$pid" || return 1
  export BRELVO_POSTGRES_PORT="$port"
  echo "peers: PostgreSQL at 127.0.0.1:$BRELVO_POSTGRES_PORT"
}

# The local stack of scripts/run on top of the peers: the sign-in service and a loopback receipt
# printer (build/bin/brelvo_devstack), with the shop seeded. Exports BRELVO_AUTH_ENDPOINT and
# BRELVO_DEVSTACK_PRINTER; stop_peers stops it with the peers.
start_devstack() {
  local dir="$peers_root/build/devstack" pid line
  mkdir -p "$dir"
  rm -f "$dir/ready"
  setsid "$peers_root/build/bin/brelvo_devstack" --ready "$dir/ready" --printer-log "$dir/printer.bin" \
    --sessions "$dir/sessions.json" \
    >"$peers_log_dir/devstack.log" 2>&1 &
  pid=$!
  peer_pids+=("$pid")
  for _ in $(seq 1 600); do
    [ -s "$dir/ready" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "peers: the local stack exited while starting; its log is $peers_log_dir/devstack.log" >&2
      return 1
    fi
    sleep 0.1
  done
  if [ ! -s "$dir/ready" ]; then
    echo "peers: the local stack did not start within 60 s; its log is $peers_log_dir/devstack.log" >&2
    return 1
  fi
  while IFS= read -r line; do export "${line?}"; done <"$dir/ready"
  echo "peers: sign-in service at $BRELVO_AUTH_ENDPOINT, receipt printer at $BRELVO_DEVSTACK_PRINTER" \
       "(prints to $dir/printer.bin)"
}

stop_peers() {
  local pid
  for pid in "${peer_pids[@]}"; do
    # Each peer leads its own process group; take the whole group, children included.
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${peer_pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  peer_pids=()
  if [ -n "$postgres_dir" ]; then
    rm -rf "$postgres_dir"
    postgres_dir=""
  fi
}
