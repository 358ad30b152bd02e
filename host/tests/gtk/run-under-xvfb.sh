#!/bin/sh
# Runs a command on a private X display with Openbox, in fresh user folders, and ends only the
# X server and window manager it started itself.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/lumor-gui.XXXXXX")
mkdir -p "$work/data" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

xvfb_pid=""
wm_pid=""
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until the check passes while the program with the given id still runs; else shows its log
# and fails.
wait_for_start() {
  name=$1 pid=$2 log=$3 check=$4
  tries=0
  until eval "$check"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$name did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.05
  done
}

stop_display() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  wm_pid="" xvfb_pid=""
}

# One private X server with Openbox on it. Under a heavy load a new server now and then drops its
# first clients (seen as Openbox failing to open the display): such a start is tried again.
start_display() {
  rm -f "$work/display"
  # -displayfd lets the server pick a free display and tell us its number.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for_start Xvfb "$xvfb_pid" "$work/xvfb.log" '[ -s "$work/display" ]' || return 1
  DISPLAY=":$(tr -d '\n' <"$work/display")"
  export DISPLAY
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # The window manager is ready once it has claimed the root window.
  wait_for_start openbox "$wm_pid" "$work/openbox.log" \
    "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
}

export GDK_BACKEND=x11 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"

attempt=1
until start_display; do
  stop_display
  [ "$attempt" -ge 3 ] && exit 1
  attempt=$((attempt + 1))
  echo "starting the display again (try $attempt)" >&2
done

# The product's pages reach for its web origins (update check, service notices): in a network
# namespace of its own, with only loopback up, nothing the command starts can leave this machine.
# The X server stays outside; its clients reach it through its socket file.
unshare --net sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
