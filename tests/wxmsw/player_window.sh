#!/usr/bin/env bash
# quenlark.exe around its commands, as a player meets it in a real window under Wine: a
# second program (quenlark-probe.exe, and xclip on the X side) reads the copied report
# while quenlark.exe runs, a row after a NUL included; the copy no longer comes from
# quenlark.exe once it is flushed, so it is read whole even while quenlark.exe is stopped;
# a clipboard that another program holds open gives the error box instead of "Success";
# the executable carries the icon; and with an engine that never answers,
# clicks and key presses made during a run start no second run.
#
#   tests/wxmsw/player_window.sh BUILD_DIR    (a windows-gui build; DISPLAY names an X server)
#
# Under Wine no clipboard data outlives the program that set it, with or without a flush,
# so what a flush keeps after the program ends cannot be seen here.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
quenlark_exe=$build/app/quenlark.exe
report_exe=$build/quenlark-report.exe
emulator_exe=$build/tools/engine-emulator/engine-emulator.exe
probe_exe=$build/tests/wxmsw/quenlark-probe.exe
source "$source_dir/tests/wxmsw/window_driver.sh"
require_files "$quenlark_exe" "$report_exe" "$emulator_exe" "$probe_exe"
require_display

work=$build/player-window
rm -rf "$work"
mkdir -p "$work"
source "$source_dir/script/lib/wine-env.sh"
wine_env_setup "$work"

engine_pid=
quenlark_pid=
holder_pid=
cleanup() {
  [[ -z $quenlark_pid ]] || kill -CONT "$quenlark_pid" 2>/dev/null || true
  exec 7>&- 2>/dev/null || true # the engine ends when its standard input closes
  exec 8>&- 2>/dev/null || true # and the clipboard holder
  wine_server_stop
  local pid
  for pid in $quenlark_pid $engine_pid $holder_pid; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
wine_server_start

install_docking_station "$emulator_exe"

stop_engine() {
  exec 7>&-
  wait "$engine_pid" 2>/dev/null || true
  engine_pid=
}
start_quenlark() {
  wine "$quenlark_exe" >"$work/quenlark-output" 2>&1 &
  quenlark_pid=$!
  frame=$(visible_window 'Quenlark v1\.0' 30) || true
  [[ -n $frame ]] || die "no window titled \"Quenlark v1.0\" appeared"
  xdotool mousemove --window "$frame" 0 0
}
close_quenlark() {
  press_button 5
  if ended "$quenlark_pid"; then
    check "Close ends quenlark.exe with status 0" 0 "$status"
  else
    check "Close ends quenlark.exe" "ended" "still running"
  fi
  quenlark_pid=
}
probe() { timeout 30 wine "$probe_exe" "$@"; }

# --- the copy: an engine whose CAOS error reply ends with the NUL it counts -----------------
start_engine --code 1 --reply "Unknown command"
start_quenlark

# The icon in the executable's resources: the first icon group, the one Explorer shows.
# (That the window shows it is a window test: under Wine, WM_GETICON from another process
# answers nothing even for a window whose own process gets its icon.)
check "quenlark.exe carries its icon in 256, 48, 32 and 16 pixels" \
  "APPICON
256x256 32
48x48 32
32x32 32
16x16 32" "$(probe icons "$(winepath -w "$quenlark_exe")")"

# The report keeps its bytes (the NUL included) everywhere but in the copy, where each NUL
# is the visible symbol; line ends are compared without the carriage returns that Windows
# text carries.
wine "$report_exe" >"$work/report" || true
symbol='␀'
[[ $(tr -dc '\000' <"$work/report" | wc -c) -eq 1 ]] || die "the report has no NUL to show"
expected=$(tr -d '\r' <"$work/report" | sed "s/\x00/$symbol/g")
xclip -selection clipboard -i -l 1 <<<'not the report' &
press_button 2
answer_box 'Success' Return
check "a second Windows program reads the whole report from the clipboard" \
  "$expected" "$(probe clipboard | tr -d '\r')"
check "xclip reads the whole report" "$expected" \
  "$(timeout 20 xclip -o -selection clipboard -t UTF8_STRING | tr -d '\r')"
check "the row after the engine's reply shows its NUL" \
  "$(printf '%-40s : FAIL - %s' 'Connection Test' "CAOS error (code 1): Unknown command$symbol")" \
  "$(probe clipboard | tr -d '\r' | grep '^Connection Test')"

# The flush: the clipboard no longer names quenlark.exe's data object as its source, and a
# reader needs nothing from quenlark.exe, even while it is stopped. Unflushed, Wine renders
# the text from quenlark.exe's data object on a reader's request, and a stopped quenlark.exe
# leaves every reader waiting.
kill -STOP "$quenlark_pid"
check "the flushed clipboard is no longer served by quenlark.exe" "DataObject: none
Wine Marshalled DataObject: 1 bytes" "$(probe clipboard-source)"
check "with quenlark.exe stopped a second program still reads the whole report" \
  "$expected" "$(probe clipboard | tr -d '\r')"
check "with quenlark.exe stopped xclip still reads the whole report" "$expected" \
  "$(timeout 20 xclip -o -selection clipboard -t UTF8_STRING | tr -d '\r')"
kill -CONT "$quenlark_pid"

# A clipboard that another program holds open takes no data: the error box, no "Success".
rm -f "$work/holder-input"
mkfifo "$work/holder-input"
wine "$probe_exe" hold-clipboard <"$work/holder-input" >"$work/holder-output" 2>&1 &
holder_pid=$!
exec 8>"$work/holder-input"
for _ in $(seq 200); do
  grep -q '^held' "$work/holder-output" 2>/dev/null && break
  sleep 0.05
done
grep -q '^held' "$work/holder-output" || die "the clipboard holder did not get the clipboard"
press_button 2
answer_box 'Error' Return
check "no \"Success\" box for the refused copy" "" "$(visible_window 'Success' 2 || true)"
exec 8>&-
wait "$holder_pid" 2>/dev/null || true
holder_pid=
check "the clipboard keeps the earlier copy" "$expected" "$(probe clipboard | tr -d '\r')"
close_quenlark
stop_engine

# --- an engine that never answers: each run waits out the connection's time-out ----------
start_engine --never-answer --log-requests
started=$(date +%s%N)
start_quenlark
echo "PASS: window shown $((($(date +%s%N) - started) / 1000000)) ms after start (one run)"
requests() { grep -c '^request' "$work/engine-output" || true; }
check "one run at start" 1 "$(requests)"
read -r refresh_x refresh_y < <(probe button-centre 'Quenlark v1.0' 'Refresh')
xdotool mousemove "$refresh_x" "$refresh_y" click 1
for _ in $(seq 100); do
  (($(requests) >= 2)) && break
  sleep 0.05
done
check "Refresh starts the second run" 2 "$(requests)"
# While it runs: three more clicks on Refresh and a key press on it.
for _ in 1 2 3; do
  xdotool mousemove "$refresh_x" "$refresh_y" click 1
  sleep 0.2
done
xdotool key space
# The run ends after the connection's 5 s time-out. Once the window takes messages again
# its queued input has been handled; a replayed click would start a run right then.
answered=$(probe wait-answering 'Quenlark v1.0') || die "the window did not answer again"
echo "PASS: the window takes messages again ($answered)"
sleep 2
check "the clicks and the key press made during the run started no run" 2 "$(requests)"
# The window answers again: one more click is one more run.
xdotool mousemove "$refresh_x" "$refresh_y" click 1
for _ in $(seq 100); do
  (($(requests) >= 3)) && break
  sleep 0.05
done
check "a click after the run starts the next run" 3 "$(requests)"
probe wait-answering 'Quenlark v1.0' >/dev/null || die "the window did not answer again"
close_quenlark
stop_engine

if ((failures > 0)); then
  echo "player window: $failures check(s) failed"
  exit 1
fi
echo "player window: quenlark.exe passed"
