# Driving quenlark.exe in a real window under Wine, for the scripts in tests/wxmsw (bash,
# sourced). No window manager runs: keys go to a window after `xdotool windowfocus --sync`,
# and the pointer is placed relative to the frame (`mousemove --window`) before it clicks.
# `frame` holds the id of quenlark.exe's window once a script has found it.

failures=0
check() { # name expected actual
  if [[ $2 == "$3" ]]; then
    echo "PASS: $1"
  else
    echo "FAIL: $1"
    diff -u --label expected --label actual <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
    failures=$((failures + 1))
  fi
}
die() {
  echo "FAIL: $*"
  exit 1
}

require_files() { # file...: each must exist, else the script stops
  local file
  for file in "$@"; do
    [[ -f $file ]] || {
      echo "missing $file: build the windows-gui preset first" >&2
      exit 1
    }
  done
}
require_display() { # the script stops unless an X server is named
  [[ -n ${DISPLAY:-} ]] || {
    echo "no DISPLAY: run inside an X server (Xvfb)" >&2
    exit 1
  }
}

install_docking_station() { # emulator_exe: engine.exe and its machine.cfg, as a Windows
  # player has them, in the prefix's C:\Games\Docking Station; `game_dir` names the folder
  game_dir="$WINEPREFIX/drive_c/Games/Docking Station"
  mkdir -p "$game_dir"
  cp "$1" "$game_dir/engine.exe"
  printf '"Game Name" "Docking Station"\r\n"Main Directory" "Main"\r\n"Catalogue Directory" "Catalogue"\r\n' \
    >"$game_dir/machine.cfg"
}

start_engine() { # emulator options...: the installed engine.exe started with them, fed
  # through fd 7 (it ends when that closes), its output in $work; `engine_pid` is its pid
  rm -f "$work/engine-input"
  mkfifo "$work/engine-input"
  wine "$game_dir/engine.exe" --game "Docking Station" "$@" <"$work/engine-input" \
    >"$work/engine-output" 2>"$work/engine-errors" &
  engine_pid=$!
  exec 7>"$work/engine-input"
  for _ in $(seq 100); do
    grep -q '^ready' "$work/engine-output" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^ready' "$work/engine-output" || die "the engine emulator did not get ready: $(cat "$work/engine-errors")"
}

visible_window() { # title: the id of the visible top-level window with exactly that title
  timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
gone() { # title: waits up to 10 s until no visible window has that title
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
# Focus goes to the list by a click on its empty lower part; Tab then walks the buttons in
# their order (Refresh, Copy Report, Engine Processes, Fix Registry, Close).
press_button() { # position of the button, 1 to 5
  xdotool mousemove --window "$frame" 450 480 click 1
  xdotool windowfocus --sync "$frame"
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Tab; done
  xdotool key space
}
visible_titles() { # the titles of the visible windows that have one, quoted, on one line
  local id title titles=()
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [[ -z $title ]] || titles+=("\"$title\"")
  done
  echo "${titles[*]:-none}"
}
answer_box() { # title key: answers the message box with that title by one key press
  local box
  box=$(visible_window "$1") || true
  [[ -n $box ]] || die "no message box \"$1\" appeared (visible windows: $(visible_titles))"
  xdotool windowfocus --sync "$box"
  xdotool key "$2"
  gone "$1" || die "the message box \"$1\" did not close"
  echo "PASS: \"$1\" shown and answered with $2"
}

# Waits up to 10 s for the process to end; its exit status then goes to `status`.
ended() { # pid
  local _
  for _ in $(seq 200); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1" && status=0 || status=$?
}

