#!/usr/bin/env bash
# Where ./run shows Vocalia (display_kind in scripts/common.sh), over a
# table of session environments and a runtime folder of the test's own with
# a compositor's socket in it.
set -u
source "$1/scripts/common.sh" # for VOCALIA_ROOT
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
for name in wayland-0 wayland-5; do
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/$name"
done
touch "$runtime/not-a-socket"

failures=0
# expect KIND VARIABLE=value...: display_kind in exactly that environment.
expect() {
  local want="$1" got
  shift
  got="$(env -i XDG_RUNTIME_DIR="$runtime" "$@" bash -c "source '$VOCALIA_ROOT/scripts/common.sh'; display_kind")"
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* gave '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect none
expect x11 DISPLAY=:0
expect wayland WAYLAND_DISPLAY=wayland-5
expect wayland WAYLAND_DISPLAY=wayland-5 DISPLAY=:0
expect wayland WAYLAND_DISPLAY="$runtime/wayland-5"
expect wayland XDG_SESSION_TYPE=wayland
expect x11 XDG_SESSION_TYPE=x11 DISPLAY=:0
# A compositor that has gone (no socket), or a name that is no socket.
expect none WAYLAND_DISPLAY=wayland-9
expect x11 WAYLAND_DISPLAY=wayland-9 DISPLAY=:0
expect none WAYLAND_DISPLAY=not-a-socket
expect none XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/nonexistent
[ "$failures" -eq 0 ] && echo "All display_kind cases passed."
exit "$failures"
