# A private Wine for running the Windows build's programs, sourced by the suites that
# need one (bash). Usage:
#
#   source script/lib/wine-env.sh
#   wine_env_setup build/windows   # exports the environment; the prefix lives in there
#   wine_server_start              # one wineserver for all runs, and the prefix made ready
#   trap wine_server_stop EXIT     # stopped on every path
#
# Everything stays inside the given directory: the prefix (its registry and named
# objects are private to it) and TMPDIR, where the server puts its socket. No display is
# needed.

wine_env_setup() {
  local root
  root=$(cd "$1" && pwd)
  export WINEPREFIX="$root/wineprefix"
  export TMPDIR="$root/tmp"
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs when the prefix is made.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The server changes into the prefix, so it must exist; wineboot fills it.
  mkdir -p "$WINEPREFIX" "$TMPDIR"
}

# Starts a persistent server before any program runs. A server that a test started would
# inherit that test's output pipe, and ctest would wait for it after every test.
#
# Making a new prefix has failed on a busy machine once in many runs (wineboot ended with
# 53, the low byte of STATUS_DLL_NOT_FOUND, after printing that the configuration was
# updated), which is Wine's failure, not the tests'; a disk that fills while the prefix is
# made ends the same way. So a start that fails says what Wine printed and how much room
# the disk has, and is tried once more from an empty prefix; a second failure is the
# caller's. What Wine prints on a start that works (the configuration updated) is kept
# out of the caller's output.
wine_server_start() {
  local attempt status log
  log=$TMPDIR/wine-server-start.log
  for attempt in 1 2; do
    # A server left over from an interrupted run of this prefix would refuse a new one.
    wine_server_stop
    status=0
    wineserver -p >"$log" 2>&1 || status=$?
    # Makes or updates the prefix (some seconds the first time), then waits for it.
    ((status != 0)) || wineboot -i >>"$log" 2>&1 || status=$?
    ((status != 0)) || return 0
    echo "wine-env: the prefix $WINEPREFIX was not made ready (status $status, try $attempt of 2)" >&2
    sed 's/^/wine-env:   /' "$log" >&2 || true
    df -h "$WINEPREFIX" >&2 || true
    wine_server_stop
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
  done
  return "$status"
}

# Stops the server and every Wine process of this prefix; harmless when none runs.
wine_server_stop() {
  wineserver -k 2>/dev/null || true
}
