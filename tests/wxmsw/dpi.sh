#!/usr/bin/env bash
# quenlark.exe at 96 and at 144 DPI under Wine (HKCU\Control Panel\Desktop LogPixels; Wine
# has one DPI for the whole session, so no move between monitors of different DPI is seen
# here; the window tests that change the DPI themselves stand in for one). For each DPI, in a
# prefix of its own: the window tests of the layout, among them the one that reads every
# heading and every Category and Test text from the screen and those of the smallest size
# after a change of DPI; then a screenshot of quenlark.exe itself, whose frame must measure
# 900 by 600 scaled by DPI / 96.
#
#   tests/wxmsw/dpi.sh BUILD_DIR   (a windows-gui build; DISPLAY names an X server of at
#                                   least 1400 by 950 pixels)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
quenlark_exe=$build/app/quenlark.exe
gui_tests_exe=$build/tests/gui/quenlark_gui_tests.exe
source "$source_dir/tests/wxmsw/window_driver.sh"
require_files "$quenlark_exe" "$gui_tests_exe"
require_display
source "$source_dir/script/lib/wine-env.sh"

quenlark_pid=
trap 'wine_server_stop; [[ -z $quenlark_pid ]] || wait "$quenlark_pid" 2>/dev/null || true' EXIT

# The tests of the window's sizes, its columns and borders, its smallest size, and its texts.
layout_tests='WindowTest.FrameIsTitledSizedAndCentred:WindowTest.ListHas*:WindowTest.Buttons*'
layout_tests+=':WindowTest.Resizing*:WindowTest.CannotBeMadeSmaller*:WindowTest.Every*'

for dpi in 96 144; do
  work=$build/dpi-$dpi
  rm -rf "$work"
  mkdir -p "$work"
  wine_env_setup "$work"
  wine_server_start
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  # No window manager: Wine draws the frames itself, and hides no window waiting for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null

  if QUENLARK_EXPECTED_DPI=$dpi wine "$gui_tests_exe" --gtest_filter="$layout_tests" \
    >"$work/window-tests" 2>&1; then
    echo "PASS: the window tests of the layout at $dpi DPI ($(grep -c '^\[       OK' "$work/window-tests") tests)"
  else
    cat "$work/window-tests"
    check "the window tests of the layout at $dpi DPI" passed failed
  fi

  wine "$quenlark_exe" >"$work/quenlark-output" 2>&1 &
  quenlark_pid=$!
  frame=$(visible_window 'Quenlark v1\.0' 30) || true
  [[ -n $frame ]] || die "no window titled \"Quenlark v1.0\" appeared at $dpi DPI"
  sleep 1 # painted
  import -window root "$work/screen.png"
  # The display's background is black; the frame is what is not.
  check "the frame at $dpi DPI measures 900 by 600 scaled to the DPI" \
    "$((900 * dpi / 96)) $((600 * dpi / 96))" \
    "$(convert "$work/screen.png" -trim -format '%w %h' info:)"
  press_button 5
  ended "$quenlark_pid" || check "Close ends quenlark.exe at $dpi DPI" ended "still running"
  quenlark_pid=
  wine_server_stop
done

if ((failures > 0)); then
  echo "dpi: $failures check(s) failed"
  exit 1
fi
echo "dpi: quenlark.exe passed at 96 and 144 DPI"
