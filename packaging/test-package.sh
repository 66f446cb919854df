#!/usr/bin/env bash
# test-package.sh BUILD_DIR: builds the Debian package of the build tree,
# has lintian check it, unpacks it into a throwaway root and runs the
# programs from there, with nothing of the build tree on the path: the two
# tools, and Vocalia on the test's X server until it has greeted.
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/vocalia-package.XXXXXX)"
app=""
cleanup() {
  [ -z "$app" ] || { kill -KILL "$app" 2>/dev/null; wait "$app" 2>/dev/null; } || true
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
for lib in libespeak-ng1 libqt6widgets6 libpulse0 libicu72 libspeechd2 libc6; do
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
home="$work/home"
mkdir -p "$home"
# A user's environment: the package's programs and the system's, nothing else.
# (env execs the program, so a program started in the background keeps the
# process number the test signals.)
run=(env -i HOME="$home" PATH="$bin:/usr/bin:/bin" XDG_CONFIG_HOME="$home/config"
  XDG_DATA_HOME="$home/data" DISPLAY="${DISPLAY:-}" PULSE_SERVER="${PULSE_SERVER:-}"
  VOCALIA_TRANSCRIPT="$home/spoken.log" VOCALIA_HEADLESS=1)

voices="$("${run[@]}" vocalia-say --list-voices)" || fail "vocalia-say --list-voices failed"
grep -qi "english" <<<"$voices" || fail "vocalia-say lists no English voice: $voices"

acronyms="$root/usr/share/vocalia/INTERNET CHAT ACRONYMS.IMT"
said="$(printf 'be there soon brb' | "${run[@]}" vocalia-text speakable --acronyms "$acronyms")" ||
  fail "vocalia-text failed"
[ "$said" = "BE THERE SOON be right back" ] || fail "vocalia-text said \"$said\""

[ -n "${DISPLAY:-}" ] || fail "no X server (DISPLAY) for the program"
"${run[@]}" vocalia &
app=$!
greeted=0
for _ in $(seq 1200); do
  if grep -q '^NOTE: Vocalia is running\.' "$home/spoken.log" 2>/dev/null; then
    greeted=1
    break
  fi
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
[ "$greeted" -eq 1 ] || fail "vocalia did not come up: $(cat "$home/spoken.log" 2>/dev/null)"
grep -q '^SPEAK: Welcome to Vocalia' "$home/spoken.log" || fail "no greeting: $(cat "$home/spoken.log")"
# Installed, the user's dictionaries are seeded from the shipped files.
[ -f "$home/data/Vocalia!/INTERNET CHAT ACRONYMS.IMT" ] ||
  fail "the acronym dictionary was not copied to the user's data folder"
# Ctrl+C closes it cleanly; one that does not end within a minute is killed.
kill -INT "$app"
(sleep 60 && kill -KILL "$app") >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$app" || status=$?
app=""
kill "$watchdog" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "vocalia ended with status $status after Ctrl+C"
echo "The package installs and runs."
