# Sourced after services.sh by tests/app/controls_check, bench/soak/run and scripts/demo: the
# demo course on the service stand-in, and the player program run against it with the
# stand-in's CA trusted by the player alone. Needs $run (a private folder) and $build.

# The demo course in the content root $1, its videos made of the tests' minute-long film and its
# audio of their clip (no demo media need be made); $2 more courses of the same contents.
player_content() {
  local root=$1 media=$run/demo-media low name
  mkdir -p "$media"
  for low in "" L; do
    for name in welcome bunny; do
      cp "$build/tests/control/media/long.kivo" "$media/$name$low.kivo"
    done
    cp "$build/tests/playback/media/a.kivo" "$media/melody$low.kivo"
  done
  "$build/tools/demo/orvane-demo" content "$root" "$media" "${2:-0}" >/dev/null
}

# Starts the stand-in on the content root $1 with its certificates in $2, and any further
# options of it; sets $proxy, $ca and $service_pid. Its own output goes to $run/service.out
# and .err.
player_service() {
  local root=$1 certs=$2
  shift 2
  "$build/tools/service/orvane-service" "$@" "$root" 0 "$certs" \
    >"$run/service.out" 2>"$run/service.err" &
  service_pid=$!
  services_pids+=("$service_pid")
  if ! services_wait grep -q '^ca ' "$run/service.out"; then
    cat "$run/service.err" >&2
    return 1
  fi
  proxy=http://$(sed -n 's/^proxy //p' "$run/service.out")
  ca=$(sed -n 's/^ca //p' "$run/service.out")
}

# Stops the stand-in alone (the other services stay), once it has written its logs out.
player_service_stop() {
  local pid kept=()
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  for pid in "${services_pids[@]}"; do [ "$pid" = "$service_pid" ] || kept+=("$pid"); done
  services_pids=("${kept[@]}")
  service_pid=
}

# The system's certificate folder with the CA $1 added, as the folder $2; sets the command
# prefix trusted_launch, which runs a command with that folder mounted over the system's in a
# private mount namespace (inside a user namespace of its own for users other than root).
# Qt 5 reads /etc/ssl/certs and no variable of the environment; the system's trust store is
# never touched. The prefix execs, so a command started with it in the background keeps $!.
player_trust() {
  local as=()
  rm -rf "$2"
  cp -a /etc/ssl/certs "$2"
  cp "$1" "$2/orvane-test-ca.pem"
  openssl rehash "$2" 2>/dev/null || true
  [ "$(id -u)" -eq 0 ] || as=(--map-root-user)
  # shellcheck disable=SC2016  # expanded by the inner shell
  trusted_launch=(unshare --mount "${as[@]}" -- sh -c 'mount --bind "$0" /etc/ssl/certs && exec "$@"'
                  "$2")
}

# A library in the data folder $1 (made when missing) whose language is chosen and whose videos
# folder is $2 (as the player sees it; the caller makes it), as after the first run.
player_library() {
  mkdir -p "$1"
  sqlite3 "$1/kv5.db" "CREATE TABLE IF NOT EXISTS configs (key TEXT PRIMARY KEY, val BLOB);
    REPLACE INTO configs VALUES ('plang', 'English'), ('clocation', '$2');"
}

# The number of courses in the library of the data folder $1.
player_courses() {
  sqlite3 "$1/kv5.db" "SELECT count(*) FROM courses" 2>/dev/null || echo 0
}
