#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the build's own prefix: run-windows-tool.sh BUILD PROGRAM ARGS...
# When no wineserver runs yet, this starts one for the program and stops it afterwards, so that nothing outlives the
# build step and no Wine service keeps the build tool's pipes open.
set -euo pipefail
build=$1
shift
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'
unset TMPDIR DISPLAY
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$WINEPREFIX"
exec 9>"$build/.windows-tool.lock"
flock 9
started=0
if wineserver -p </dev/null >/dev/null 2>&1; then
    started=1
    wineboot </dev/null >/dev/null 2>&1 || true
fi
status=0
wine "$@" </dev/null || status=$?
if [ "$started" = 1 ]; then wineserver -k </dev/null >/dev/null 2>&1 || true; fi
exit "$status"
