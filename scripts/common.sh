#!/usr/bin/env bash
# Shared steps of ./run and ./test: dependencies, builds and the services a
# headless machine lacks (a virtual display and an audio server).

VOCALIA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every Debian 12 package the build, the tests and the program need.
VOCALIA_PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libespeak-ng-dev espeak-ng-data
  libpulse-dev pulseaudio pulseaudio-utils
  libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # The sanitizers' reports name the functions of libc (its detached
  # symbols, read by llvm-symbolizer): the leak suppressions match by name.
  libc6-dbg llvm
  xvfb xauth x11-utils xclip xdotool imagemagick fonts-dejavu-core openbox trayer wmctrl
  # Wayland: Qt 6's and Qt 5's (Konversation's) Wayland platforms, the
  # compositor's clipboard (libwayland, wayland-scanner; XFixes for
  # Xwayland's), and for the tests headless compositors (weston with
  # Xwayland, sway) and wl-clipboard as the other program.
  qt6-wayland qtwayland5 weston xwayland sway
  libwayland-dev libwayland-bin libxcb-xfixes0-dev wl-clipboard
  libatspi2.0-dev at-spi2-core dbus dbus-x11 libxcb1-dev libgtk-3-dev
  sox
  # Keys for the whole desktop on Plasma: its shortcut service, for the tests.
  libkf5globalaccel-bin
  pidgin konversation hexchat ngircd libatk-adaptor libgail-common
  # Desktop chat programs read over the accessibility bus, and the XMPP
  # server Gajim signs in to.
  polari telepathy-idle telepathy-mission-control-5 irssi xfce4-terminal gajim prosody
  libdbus-1-dev notification-daemon libnotify-bin
  libicu-dev libpcre2-dev
  qt6-svg-dev dpkg-dev file lintian desktop-file-utils appstream man-db
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  libcld2-dev
  # The browsers the chat watch on the accessibility bus is tested against;
  # the web chat the end-to-end tests show in them runs on Node.js (its own
  # version, from the npm registry: see install_webchat).
  chromium firefox-esr nodejs
)

log() { printf '==> %s\n' "$*" >&2; }

# phase NAME: starts a timed phase of a script (ending the one before);
# phase_summary prints how long each took, so a slow run shows where its
# time went.
VOCALIA_PHASES=()
VOCALIA_PHASE_NAME=""
VOCALIA_PHASE_START=0
phase_end() {
  [ -n "$VOCALIA_PHASE_NAME" ] || return 0
  local took=$((SECONDS - VOCALIA_PHASE_START))
  VOCALIA_PHASES+=("$(printf '%5d s  %s' "$took" "$VOCALIA_PHASE_NAME")")
  log "$VOCALIA_PHASE_NAME took ${took} s."
  VOCALIA_PHASE_NAME=""
}
phase() {
  phase_end
  VOCALIA_PHASE_NAME="$1"
  VOCALIA_PHASE_START=$SECONDS
  log "$1"
}
phase_summary() {
  phase_end
  local line
  log "Time of each phase (${SECONDS} s in all):"
  for line in "${VOCALIA_PHASES[@]}"; do printf '    %s\n' "$line" >&2; done
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for p in "${VOCALIA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    log "All packages are installed."
    return 0
  fi
  log "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# install_webchat DIR: installs the web chat the end-to-end tests read (The
# Lounge, an IRC web client, and the Node.js it needs, both from the npm
# registry at the versions tests/support/webchat/package-lock.json pins)
# into DIR. An installation of the same pinned versions is kept, so a second
# run downloads nothing.
install_webchat() {
  local dir="$1" pinned="$VOCALIA_ROOT/tests/support/webchat" stamp
  stamp="$(cat "$pinned/package.json" "$pinned/package-lock.json" | sha256sum | cut -d' ' -f1)"
  if [ -x "$dir/node_modules/node/bin/node" ] && [ "$(cat "$dir/installed" 2>/dev/null)" = "$stamp" ]; then
    log "The web chat is installed in $dir."
    return 0
  fi
  # Debian's npm comes in a package of its own; Node.js from elsewhere
  # brings its own npm and refuses Debian's.
  if ! command -v npm >/dev/null; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$pinned/package.json" "$pinned/package-lock.json" "$dir/"
  # Debian 12's npm (9.2) cannot read this lock (The Lounge names one of its
  # parts by a git commit, which the lock overrides): a newer npm, pinned,
  # from the registry does.
  local npm=npm
  if [ "$(npm --version | cut -d. -f1)" -lt 10 ]; then
    npm install --prefix "$dir/.npm-tool" npm@10.9.2 --no-audit --no-fund --loglevel=error || return 1
    npm="$dir/.npm-tool/node_modules/.bin/npm"
  fi
  # No optional parts: the message store they bring is not used (the tests
  # keep no history).
  (cd "$dir" && "$npm" ci --omit=optional --no-audit --no-fund --loglevel=error) || return 1
  printf '%s\n' "$stamp" >"$dir/installed"
  log "The web chat is installed in $dir."
}

# build_tree DIR BUILD_TYPE [cmake options...]
build_tree() {
  local dir="$1" type="$2"
  shift 2
  local jobs
  jobs="$(nproc)"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VOCALIA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
}

# Temporary folders of the script, removed by stop_services.
VOCALIA_TEMP_DIRS=()

# make_temp_dir NAME VAR: makes /tmp/vocalia-NAME.XXXXXX and puts its path in
# VAR; stop_services removes it.
make_temp_dir() {
  local made
  made="$(mktemp -d "/tmp/vocalia-$1.XXXXXX")" || return 1
  VOCALIA_TEMP_DIRS+=("$made")
  printf -v "$2" '%s' "$made"
}

# Starts Xvfb and exports DISPLAY. Xvfb picks a free display itself and
# writes its number to the pipe given with -displayfd.
start_xvfb() {
  local dir n=""
  make_temp_dir xvfb dir || return 1
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  VOCALIA_XVFB_PID=$!
  read -r -t 30 n <"$dir/display" || true
  if [ -z "$n" ]; then
    log "Xvfb did not start:"
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$n"
  log "Virtual display $DISPLAY started."
}

# Where ./run shows Vocalia: "wayland" on a Wayland session whose
# compositor's socket is there (WAYLAND_DISPLAY, or wayland-0 when
# XDG_SESSION_TYPE says Wayland but names none), "x11" with a DISPLAY,
# otherwise "none".
display_kind() {
  local name="${WAYLAND_DISPLAY:-}"
  if [ -z "$name" ] && [ "${XDG_SESSION_TYPE:-}" = wayland ]; then name=wayland-0; fi
  if [ -n "$name" ]; then
    case "$name" in
      /*) ;;
      *) name="${XDG_RUNTIME_DIR:-/nonexistent}/$name" ;;
    esac
    if [ -S "$name" ]; then
      echo wayland
      return 0
    fi
  fi
  if [ -n "${DISPLAY:-}" ]; then echo x11; else echo none; fi
}

audio_server_running() {
  command -v pactl >/dev/null && timeout 5 pactl info >/dev/null 2>&1
}

# Starts a private PulseAudio server with a null sink and points
# PULSE_SERVER at it. The sink's monitor source can be recorded. Fails when
# the server does not answer pactl within ten seconds.
start_null_audio() {
  local dir
  make_temp_dir pulse dir || return 1
  mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
  # No display and no session bus for the server: a second server on the same
  # bus would clash with this one over its bus name.
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --system=false \
    --load="module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
    --load="module-null-sink sink_name=vocalia_null" \
    --load="module-always-sink" >"$dir/pulse.log" 2>&1 &
  VOCALIA_PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/pulse.sock"
  local up=0 deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$VOCALIA_PULSE_PID" 2>/dev/null; do
    if timeout 2 pactl info >/dev/null 2>&1; then
      up=1
      break
    fi
    sleep 0.1
  done
  if [ "$up" -eq 0 ]; then
    log "The audio server did not answer ($PULSE_SERVER):"
    cat "$dir/pulse.log" >&2
    return 1
  fi
  log "Audio server with a null sink started ($PULSE_SERVER)."
}

# Stops the servers this script started and removes its temporary folders.
stop_services() {
  local pid
  for pid in "${VOCALIA_PULSE_PID:-}" "${VOCALIA_XVFB_PID:-}"; do
    [ -n "$pid" ] || continue
    # Waiting lets Xvfb remove its lock file and socket before the script ends.
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  VOCALIA_PULSE_PID="" VOCALIA_XVFB_PID=""
  if [ ${#VOCALIA_TEMP_DIRS[@]} -gt 0 ]; then
    rm -rf "${VOCALIA_TEMP_DIRS[@]}"
  fi
  VOCALIA_TEMP_DIRS=()
  return 0
}
