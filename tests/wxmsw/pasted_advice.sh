#!/usr/bin/env bash
# The advice for an engine in another Wine prefix, pasted as a player pastes it. The game
# (the engine emulator as engine.exe) runs in a prefix of its own, whose name has a blank
# and a quote in it; Quenlark's download lies unpacked in a folder whose name a shell
# would split. quenlark-report.exe, run in the tools' prefix, finds the engine there and
# ends its advice with a command. That command, taken from the report as printed and
# pasted into bash from another folder, opens quenlark.exe's window in the game's prefix,
# where the window's own run passes the Connection Test (read back through Copy Report).
# In the tools' prefix, the row's details copy that command alone (Copy Command).
# The JSON report carries the same command, and its quenlark-report.exe form passes too.
#
#   tests/wxmsw/pasted_advice.sh BUILD_DIR    (a windows-gui build; DISPLAY names an X server)
#
# The tools' report reads the host's process list: in a PID namespace of its own it sees
# only the engine this script starts, whatever else runs on this machine.
set -euo pipefail

if [[ -z ${QUENLARK_OWN_PID_NAMESPACE:-} ]] && unshare --pid --fork --mount-proc true 2>/dev/null; then
  QUENLARK_OWN_PID_NAMESPACE=1 exec unshare --pid --fork --mount-proc --kill-child "$0" "$@"
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
quenlark_exe=$build/app/quenlark.exe
report_exe=$build/quenlark-report.exe
emulator_exe=$build/tools/engine-emulator/engine-emulator.exe
probe_exe=$build/tests/wxmsw/quenlark-probe.exe
source "$source_dir/tests/wxmsw/window_driver.sh"
require_files "$quenlark_exe" "$report_exe" "$emulator_exe" "$probe_exe"
require_display

# Once a message box over the window has gone, the window takes input again only a moment
# later; a click in between is dropped, and the Tab presses after it would walk from
# another control. So a press that follows a box waits for the window to be enabled, in
# the prefix whose window it is (PREFIX, else $WINEPREFIX).
window_enabled() { # [PREFIX]
  WINEPREFIX=${1:-$WINEPREFIX} timeout 30 wine "$probe_exe" wait-enabled 'Quenlark v1.0' \
    >/dev/null || die "the window took no input after its message box"
}

work=$build/pasted-advice
rm -rf "$work"
mkdir -p "$work"
source "$source_dir/script/lib/wine-env.sh"
wine_env_setup "$work" # the tools' prefix: $work/wineprefix
tools_prefix=$WINEPREFIX
game_prefix="$work/the game's prefix"
# The release's two programs side by side, as the archive holds them.
download="$work/Quenlark 1.0 (player's copy)"
mkdir -p "$download" "$game_prefix"
cp "$quenlark_exe" "$report_exe" "$download/"

engine_pid=
pasted_pid=
tools_pid=
cleanup() {
  exec 7>&- 2>/dev/null || true # the engine ends when its standard input closes
  WINEPREFIX=$game_prefix wineserver -k 2>/dev/null || true
  wine_server_stop
  local pid
  for pid in $pasted_pid $tools_pid $engine_pid; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# --- the game, in its own prefix with a server of its own --------------------------------
WINEPREFIX=$game_prefix wine_server_start
export WINEPREFIX=$game_prefix
install_docking_station "$emulator_exe"
start_engine
export WINEPREFIX=$tools_prefix
wine_server_start

# --- the report in the tools' prefix -------------------------------------------------------
wine "$download/quenlark-report.exe" >"$work/report.txt" 2>"$work/report-errors" ||
  die "quenlark-report.exe failed: $(cat "$work/report-errors")"
advice=$(tr -d '\r' <"$work/report.txt" | grep -A1 '^Engine in Another Wine Prefix' |
  sed -n 's/^    Recommendation: //p')
head="Open Quenlark in the game's prefix, and run each CAOS tool there the same way, with its own .exe in place of quenlark.exe: "
check "the advice says first that each CAOS tool is run the same way" "$head" "${advice:0:${#head}}"
# The command is what follows, to the end of the line.
command=${advice:${#head}}
echo "the command: $command"
declare -a words
eval "words=($command)"
check "the command's words as bash reads them" \
  "$(printf '%s\n' "WINEPREFIX=$game_prefix" wine "$download/quenlark.exe")" \
  "$(printf '%s\n' "${words[@]}")"

wine "$download/quenlark-report.exe" --json >"$work/report.json" 2>"$work/report-errors" ||
  die "quenlark-report.exe --json failed: $(cat "$work/report-errors")"
check "the JSON names the engine, its prefix and the same command" \
  "$(printf '%s\n' engine.exe "$game_prefix" wine "$command")" \
  "$(jq -r '.otherPrefixEngines[0] | .name, .prefix, .launcher, .command' "$work/report.json")"
engine_host_pid=$(jq -r '.otherPrefixEngines[0].pid' "$work/report.json")
check "the JSON's pid is a host process of the game's prefix" "WINEPREFIX=$game_prefix" \
  "$(tr '\0' '\n' <"/proc/$engine_host_pid/environ" 2>/dev/null | grep -x "WINEPREFIX=.*" || true)"
report_command=$(jq -r '.otherPrefixEngines[0].reportCommand' "$work/report.json")

# --- Copy Command: in the tools' prefix, the row's details copy the command alone ----------
# The row's place in the list is its place among the report's result lines.
row=$(tr -d '\r' <"$work/report.txt" | sed -n '/^-----------------$/,/^$/p' |
  grep -E '^[^ ].* : (PASS|WARN|FAIL|INFO) - ' | grep -n '^Engine in Another Wine Prefix ' | cut -d: -f1)
[[ -n $row ]] || die "no row \"Engine in Another Wine Prefix\" in the report"
wine "$download/quenlark.exe" >"$work/tools-window-output" 2>&1 &
tools_pid=$!
frame=$(visible_window 'Quenlark v1\.0' 30) || true
[[ -n $frame ]] || die "quenlark.exe opened no window in the tools' prefix"
xclip -selection clipboard -i -l 1 <<<'not the command' &
# The list takes the focus; Down walks from its first row to the row, Enter opens it.
xdotool mousemove --window "$frame" 450 480 click 1
xdotool windowfocus --sync "$frame"
for ((i = 0; i < row; i++)); do xdotool key Down; done
xdotool key Return
details=$(visible_window 'Test Details') || true
[[ -n $details ]] || die "the row's details did not open"
# Its default button is OK; the one before it is Copy Command.
xdotool windowfocus --sync "$details"
xdotool key shift+Tab space
gone 'Test Details' || die "the details box did not close on Copy Command"
success=$(visible_window 'Success') || true
[[ -n $success ]] || die "no box \"Success\" after Copy Command"
# Wine keeps no clipboard data past its owner: read it while quenlark.exe runs.
copied=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) || copied=
check "Copy Command puts the command alone on the clipboard" "$command" "$copied"
answer_box 'Success' Return
window_enabled
press_button 5
ended "$tools_pid" || die "Close did not end quenlark.exe in the tools' prefix"
tools_pid=

# --- the paste: from another folder, without this script's WINEPREFIX ----------------------
passed_line='Connection Test                          : PASS - Successfully executed test command'
# It writes its report into quenlark-report.txt beside the programs (--output), since a
# launcher may keep its standard output from the terminal.
eval "words=($report_command)"
check "the report command writes quenlark-report.txt beside the programs" \
  "--output $download/quenlark-report.txt" "${words[-2]} ${words[-1]}"
(cd / && exec env -u WINEPREFIX bash -c "$report_command") >"$work/pasted-report-output.txt" 2>&1 ||
  die "the pasted report command failed: $(cat "$work/pasted-report-output.txt")"
check "the pasted quenlark-report.exe passes the Connection Test in the game's prefix" \
  "$passed_line" "$(tr -d '\r' <"$download/quenlark-report.txt" | grep '^Connection Test')"

(cd / && exec env -u WINEPREFIX bash -c "$command") >"$work/pasted-output" 2>&1 &
pasted_pid=$!
frame=$(visible_window 'Quenlark v1\.0' 30) || true
[[ -n $frame ]] || die "the pasted command opened no window \"Quenlark v1.0\": $(cat "$work/pasted-output")"
echo "PASS: the pasted command opened the window \"Quenlark v1.0\""
xdotool mousemove --window "$frame" 0 0

# What the window found, through Copy Report: the engine in its own session, and a
# connection that passed.
xclip -selection clipboard -i -l 1 <<<'not the report' &
press_button 2
answer_box 'Success' Return
clipboard=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) ||
  die "nothing on the clipboard"
check "the window passes the Connection Test in the game's prefix" \
  "$passed_line" "$(grep '^Connection Test' <<<"$clipboard")"
detection=$(grep '^Engine Process Detection' <<<"$clipboard")
check "the window sees the engine in its own session" \
  "Engine Process Detection                 : PASS - Found 1 process(es): engine.exe " \
  "${detection%%(PID*}"

window_enabled "$game_prefix"
press_button 5
if ended "$pasted_pid"; then
  pasted_pid=
  check "Close ends the pasted quenlark.exe with status 0" 0 "$status"
else
  check "Close ends the pasted quenlark.exe" "ended" "still running"
fi

if ((failures > 0)); then
  echo "pasted advice: $failures check(s) failed"
  exit 1
fi
echo "pasted advice: the command opened Quenlark in the game's prefix"
