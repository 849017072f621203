# Sourced by scripts/test and scripts/demo: starts what the player and its tests talk to, each as
# a direct child of this shell, and stops them again on exit. Needs $run (a private folder).

services_pids=()

services_stop() {
  local pid
  for pid in "${services_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  services_pids=()
  if [ -n "${dbus_pid:-}" ]; then
    kill "$dbus_pid" 2>/dev/null || true
    for _ in $(seq 50); do [ -S "$run/bus" ] || break; sleep 0.1; done
    dbus_pid=""
  fi
}

# Waits up to 10 s for a command to succeed.
services_wait() {
  local i
  for i in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "services: gave up waiting for: $*" >&2
  return 1
}

# A private X server on a free display.
start_xvfb() {
  rm -f "$run/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$run/xvfb.display" \
    >"$run/xvfb.log" 2>&1 &
  services_pids+=($!)
  services_wait test -s "$run/xvfb.display"
  export DISPLAY=":$(cat "$run/xvfb.display")"
}

# PulseAudio with a null sink, so audio really plays and can be recorded from its monitor.
start_pulse() {
  mkdir -p "$run/pulse" "$run/xdg"
  chmod 700 "$run/xdg"
  export XDG_RUNTIME_DIR="$run/xdg" PULSE_RUNTIME_PATH="$run/pulse" PULSE_STATE_PATH="$run/pulse"
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --realtime=no \
    --high-priority=no \
    --load="module-native-protocol-unix socket=$run/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=test_sink rate=48000 norewinds=1" \
    --load="module-always-sink" \
    --log-target=file:"$run/pulse/pulse.log" >/dev/null 2>&1 &
  services_pids+=($!)
  export PULSE_SERVER="unix:$run/pulse/native"
  services_wait pactl info
  pactl set-default-sink test_sink >/dev/null
}

# A private session bus, for the display-sleep layer.
start_bus() {
  local out
  out=$(dbus-daemon --session --fork --address="unix:path=$run/bus" --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  dbus_pid=$(echo "$out" | sed -n 2p)
}

# Requests in tests go where the tests send them, never to a proxy of the machine.
clear_proxies() {
  unset http_proxy https_proxy ftp_proxy all_proxy no_proxy \
        HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY
}
