#!/usr/bin/env bash
# test-package.sh BUILD_DIR: builds the Debian package of the build tree,
# has lintian check it, unpacks it into a throwaway root and runs the
# programs from there, with nothing of the build tree on the path: the two
# tools, and Vocalia on the test's X server until it has greeted; then
# Vocalia without an X server, without a sound server and with a read-only
# home, where it must say why it cannot start or start anyway.
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/vocalia-package.XXXXXX)"
app=""
cleanup() {
  [ -z "$app" ] || { kill -KILL "$app" 2>/dev/null; wait "$app" 2>/dev/null; } || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/out/vocalia_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "cpack made no package"

# The libraries the programs link are found by dpkg-shlibdeps, not listed.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libespeak-ng1 libqt6widgets6 libpulse0 libicu72 libspeechd2 libcld2-0 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# Errors fail the test; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2 || fail "lintian found errors"

root="$work/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
for program in vocalia vocalia-say vocalia-text; do
  [ -x "$bin/$program" ] || fail "the package has no $program"
done
helper="$root/usr/libexec/vocalia/vocalia-accessibility"
[ -x "$helper" ] || fail "the package has no accessibility helper"
# Run by hand it says who starts it and how, and does nothing.
helper_said="$("$helper" 2>&1 </dev/null)" && fail "the helper ran without its socket"
grep -q "started by Vocalia" <<<"$helper_said" || fail "the helper said: $helper_said"

# A user's environment for a home of its own: the package's programs and the
# system's, nothing else. (env execs the program, so a program started in the
# background keeps the process number the test signals; assignments after
# these override them.)
user_env() {
  home="$1"
  mkdir -p "$home"
  run=(env -i HOME="$home" PATH="$bin:/usr/bin:/bin" XDG_CONFIG_HOME="$home/config"
    XDG_DATA_HOME="$home/data" DISPLAY="${DISPLAY:-}" PULSE_SERVER="${PULSE_SERVER:-}"
    VOCALIA_TRANSCRIPT="$work/$(basename "$home").log" VOCALIA_HEADLESS=1)
  log="$work/$(basename "$home").log"
}
# Waits until the Vocalia started as $app has greeted (its log says it runs).
wait_for_greeting() {
  for _ in $(seq 1200); do
    grep -q '^NOTE: Vocalia is running\.' "$log" 2>/dev/null && return 0
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  fail "vocalia ($1) did not come up: $(cat "$log" 2>/dev/null)"
}
# Ctrl+C closes it cleanly; one that does not end within a minute is killed.
close_vocalia() {
  kill -INT "$app"
  (sleep 60 && kill -KILL "$app") >/dev/null 2>&1 &
  local watchdog=$! status=0
  wait "$app" || status=$?
  app=""
  kill "$watchdog" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "vocalia ($1) ended with status $status after Ctrl+C"
}
user_env "$work/home"

voices="$("${run[@]}" vocalia-say --list-voices)" || fail "vocalia-say --list-voices failed"
grep -qi "english" <<<"$voices" || fail "vocalia-say lists no English voice: $voices"

acronyms="$root/usr/share/vocalia/INTERNET CHAT ACRONYMS.IMT"
said="$(printf 'be there soon brb' | "${run[@]}" vocalia-text speakable --acronyms "$acronyms")" ||
  fail "vocalia-text failed"
[ "$said" = "BE THERE SOON be right back" ] || fail "vocalia-text said \"$said\""

[ -n "${DISPLAY:-}" ] || fail "no X server (DISPLAY) for the program"
"${run[@]}" vocalia &
app=$!
wait_for_greeting "as installed"
grep -q '^SPEAK: Welcome to Vocalia' "$log" || fail "no greeting: $(cat "$log")"
# Installed, the user's dictionaries are seeded from the shipped files.
[ -f "$home/data/Vocalia!/INTERNET CHAT ACRONYMS.IMT" ] ||
  fail "the acronym dictionary was not copied to the user's data folder"
close_vocalia "as installed"

# No X server: no display named, or none answering at the one named. A
# sentence saying so and status 1, never Qt's abort.
for display in "" ":$((4000 + RANDOM % 1000))"; do
  status=0
  timeout 60 "${run[@]}" DISPLAY="$display" vocalia 2>"$work/display.err" || status=$?
  [ "$status" -eq 1 ] || fail "vocalia with DISPLAY=\"$display\" ended with $status: $(cat "$work/display.err")"
  grep -q '^vocalia: .*display' "$work/display.err" ||
    fail "vocalia with DISPLAY=\"$display\" did not say why: $(cat "$work/display.err")"
done

# No sound server: it starts, says it cannot play (and why, on the
# terminal), and closes cleanly.
user_env "$work/home-silent"
"${run[@]}" PULSE_SERVER="unix:$work/no-sound-server" vocalia 2>"$work/silent.err" &
app=$!
wait_for_greeting "without a sound server"
grep -q '^MESSAGE: Unable to access audio device' "$log" ||
  fail "no word of the missing sound server: $(cat "$log")"
grep -q 'speech cannot be played: No audio server can be reached' "$work/silent.err" ||
  fail "no reason for the silence on the terminal: $(cat "$work/silent.err")"
close_vocalia "without a sound server"

# A read-only home: it starts, says that settings cannot be kept, and
# closes cleanly. Root writes to any folder, so for root the home is a
# read-only mount in a mount namespace of its own.
user_env "$work/home-readonly"
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w "$home"
  "${run[@]}" vocalia &
elif unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
    sh "$home" "${run[@]}" vocalia &
else
  echo "SKIP: a read-only home (root without a mount namespace of its own)" >&2
  home=""
fi
if [ -n "$home" ]; then
  app=$!
  wait_for_greeting "with a read-only home"
  grep -q '^MESSAGE: Vocalia cannot save its settings' "$log" ||
    fail "no word of the read-only home: $(cat "$log")"
  close_vocalia "with a read-only home"
  [ -z "$(ls -A "$home")" ] || fail "something was written into the read-only home: $(ls -A "$home")"
fi
echo "The package installs and runs."
