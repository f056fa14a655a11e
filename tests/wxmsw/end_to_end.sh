#!/usr/bin/env bash
# quenlark.exe as a player meets it, in a real window under Wine: a Docking Station engine
# (the engine emulator, named engine.exe, with its machine.cfg beside it) runs in a fresh
# private prefix whose registry points elsewhere. The test starts quenlark.exe, answers No
# to the Fix Registry confirmation (nothing may change), then Yes, and reads the registry
# back with the prefix's own `reg query`: exactly the proposed values were written. Then
# Copy Report, and the clipboard, read with xclip, holds the report of that state; Close
# ends the program. Before all that, --help shows only the toolkit's usage.
#
#   tests/wxmsw/end_to_end.sh BUILD_DIR    (a windows-gui build; DISPLAY names an X server)
#
# No window manager runs: keys go to a window after `xdotool windowfocus --sync`, and the
# pointer is placed relative to the frame (`mousemove --window`) before it clicks. Wine's
# X11 settings stay as a player has them, so each box takes about 2 s to go away.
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

work=$build/end-to-end
rm -rf "$work"
mkdir -p "$work"
source "$source_dir/script/lib/wine-env.sh"
wine_env_setup "$work"

engine_pid=
quenlark_pid=
cleanup() {
  exec 7>&- 2>/dev/null || true # the engine ends when its standard input closes
  wine_server_stop
  [[ -z $quenlark_pid ]] || wait "$quenlark_pid" 2>/dev/null || true
  [[ -z $engine_pid ]] || wait "$engine_pid" 2>/dev/null || true
}
trap cleanup EXIT
wine_server_start

# --- the game: engine.exe with its machine.cfg, as a Windows player has it ---------------
install_docking_station "$emulator_exe"

# --- the registry left wrong ------------------------------------------------------------
# CyberLife Technology has no keys at all; Gameware Development names another game and an
# old main directory. Its catalogue directory is right (the trailing backslash does not
# matter), so it is not proposed and must keep its exact text.
reg_add() { wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null; }
reg_add 'HKCU\Software\Gameware Development\Creatures Engine' 'Default Game' 'Creatures 3'
reg_add 'HKCU\Software\Gameware Development\Docking Station' 'Main Directory' 'C:\Games\Old\Main'
reg_add 'HKCU\Software\Gameware Development\Docking Station' 'Catalogue Directory' \
  'C:\Games\Docking Station\Catalogue\'

# Both company trees as the prefix's own reg tool prints them (a blank line first, then
# each key below the company with its values in name order), line ends as on Linux.
registry_state() {
  local company
  for company in 'CyberLife Technology' 'Gameware Development'; do
    wine reg query "HKCU\\Software\\$company" /s 2>/dev/null | tr -d '\r' || true
  done
}
registry_before=$(registry_state)

# --- the engine ----------------------------------------------------------------------------
start_engine

# The toolkit's standard options only: --help shows the toolkit's usage (in a box, as a
# Windows program has no console to print it to) and start-up ends before any window.
wine "$quenlark_exe" --help >"$work/help-output" 2>&1 &
help_pid=$!
answer_box 'Quenlark' Return
if ended "$help_pid"; then
  check "--help ends start-up with the toolkit's failure status" 255 "$status"
else
  check "--help ends start-up" "ended" "still running"
  kill "$help_pid" 2>/dev/null || true
fi

started=$(date +%s%N)
wine "$quenlark_exe" >"$work/quenlark-output" 2>&1 &
quenlark_pid=$!
frame=$(visible_window 'Quenlark v1\.0' 30) || true
[[ -n $frame ]] || die "no window titled \"Quenlark v1.0\" appeared"
echo "PASS: window \"Quenlark v1.0\" shown $((($(date +%s%N) - started) / 1000000)) ms after start"
xdotool mousemove --window "$frame" 0 0 # the pointer inside the frame for what follows

# No: nothing is written.
press_button 4
answer_box 'Confirm Registry Fixes' n
check "answering No leaves the registry as it was" "$registry_before" "$(registry_state)"

# Yes: the five proposed values are written, and only they.
press_button 4
answer_box 'Confirm Registry Fixes' y
answer_box 'Success' Return
# Once the box is answered the checks run again, and what is clicked or typed while they
# run is dropped; so the next button is pressed once the window takes messages again.
answered=$(timeout 30 wine "$probe_exe" wait-answering 'Quenlark v1.0') ||
  die "the window did not answer again after the fix"
echo "PASS: the checks ran again after the fix (the window $answered)"
check "Fix Registry wrote exactly the proposed values" '
HKEY_CURRENT_USER\Software\CyberLife Technology\Creatures Engine
    Default Game    REG_SZ    Docking Station

HKEY_CURRENT_USER\Software\CyberLife Technology\Docking Station
    Catalogue Directory    REG_SZ    C:\Games\Docking Station\Catalogue
    Main Directory    REG_SZ    C:\Games\Docking Station\Main


HKEY_CURRENT_USER\Software\Gameware Development\Creatures Engine
    Default Game    REG_SZ    Docking Station

HKEY_CURRENT_USER\Software\Gameware Development\Docking Station
    Catalogue Directory    REG_SZ    C:\Games\Docking Station\Catalogue\
    Main Directory    REG_SZ    C:\Games\Docking Station\Main' \
  "$(registry_state)"

# Copy Report: the clipboard holds the report of the run after the fix, the same text the
# command-line report gives for this state.
# Something else on the clipboard first, so a stale text cannot pass for the report.
xclip -selection clipboard -i -l 1 <<<'not the report' &
press_button 2
answer_box 'Success' Return
clipboard=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) ||
  die "nothing on the clipboard"
report=$(wine "$report_exe" | tr -d '\r')
check "the clipboard holds the report" "$report" "$clipboard"
check "the report shows the registry repaired" \
  'Registry Mismatch Analysis               : PASS - Both CyberLife Technology and Gameware Development keys correctly point to: Docking Station' \
  "$(grep '^Registry Mismatch Analysis' <<<"$clipboard")"

# Close ends the program.
press_button 5
if ended "$quenlark_pid"; then
  quenlark_pid=
  check "Close ends quenlark.exe with status 0" 0 "$status"
else
  check "Close ends quenlark.exe" "ended" "still running"
fi

if ((failures > 0)); then
  echo "end to end: $failures check(s) failed"
  exit 1
fi
echo "end to end: quenlark.exe passed"
