#!/usr/bin/env bash
# Runs inside the sandbox that ./dev makes: the Debian 13 root at /, the work tree at its own path, a private /tmp,
# network and process namespace. Starts the display, the sound sink and Wine only for the steps that need them.
set -euo pipefail
[ -n "${QUORVEL_TRACE:-}" ] && set -x

here=$(pwd)
build=$here/build
jobs=${QUORVEL_JOBS:-8}
labels=(foundation stream d3d11 renderer input audio padlune redirection profiling d3d9 shaders system)

say() { printf '\033[1m[dev]\033[0m %s\n' "$*" >&2; }
die() { printf '\033[1;31m[dev] error:\033[0m %s\n' "$*" >&2; exit 1; }

mkdir -p "$HOME"

configure() {
    if [ ! -f "$build/build.ninja" ]; then
        say "configuring (the first time builds the dependencies too, about 2 minutes)"
        cmake --preset default >"$build/configure.log" 2>&1 || { tail -n 40 "$build/configure.log"; die "configure failed; see build/configure.log"; }
    fi
}

build() {
    configure
    cmake --build --preset default -- -j "$jobs"
}

# The display, a real-time null sound sink and a persistent wineserver. Wine's services must not inherit our pipes.
start_wine() {
    export DISPLAY=:0 WINEDEBUG=-all WINEPREFIX=$build/wine-prefix WINEARCH=win64
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'
    unset TMPDIR
    Xvfb :0 -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    local pulse_dir=/tmp/pulse
    mkdir -p "$pulse_dir"
    export PULSE_SERVER=unix:$pulse_dir/pulse.sock PULSE_RUNTIME_PATH=$pulse_dir
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -L 'module-null-sink rate=48000' \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/pulse.sock" </dev/null >/tmp/pulse.log 2>&1 &
    local i
    for i in $(seq 100); do [ -S /tmp/.X11-unix/X0 ] && [ -S "$pulse_dir/pulse.sock" ] && break; sleep 0.05; done
    [ -S /tmp/.X11-unix/X0 ] || die "Xvfb did not start"
    [ -S "$pulse_dir/pulse.sock" ] || die "PulseAudio did not start; see /tmp/pulse.log"
    [ -d "$WINEPREFIX" ] || { say "creating the Wine prefix"; mkdir -p "$WINEPREFIX"; }
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot </dev/null >/dev/null 2>&1 || die "wineboot failed"
    # The desktop's process inherits the output of the program that starts it; started by a test program, it would
    # keep the test's output pipe open after the test and ctest would wait for it until the time-out. DesktopKeeper
    # starts it with no output and keeps it until Wine is shut down.
    if [ -x "$build/bin/DesktopKeeper.exe" ]; then
        rm -f /tmp/desktop-ready
        wine "$build/bin/DesktopKeeper.exe" 'Z:\tmp\desktop-ready' </dev/null >/dev/null 2>&1 &
        for i in $(seq 300); do [ -e /tmp/desktop-ready ] && break; sleep 0.1; done
        [ -e /tmp/desktop-ready ] || say "the desktop did not start; a test program may start it"
    fi
}

stop_wine() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    jobs -p | xargs -r kill 2>/dev/null || true
}

run_tests() {
    local label=${1:-}
    local selection=()
    if [ -n "$label" ]; then
        [[ " ${labels[*]} " == *" $label "* ]] || die "unknown label '$label'; labels: ${labels[*]}"
        selection=(-L "^${label}\$")
        local count
        count=$(cd "$build" && ctest -N "${selection[@]}" | sed -n 's/^Total Tests: //p')
        [ "${count:-0}" -gt 0 ] || die "label '$label' has no tests"
    fi
    start_wine
    trap stop_wine EXIT
    local status=0
    (cd "$build" && ctest --output-on-failure --timeout 120 -j "$jobs" "${selection[@]}") ||
        status=$?
    return $status
}

# The native fuzzing programs of tests/Fuzz, built with clang into build/fuzz: the checked-in inputs are replayed first,
# then each fuzzer runs for the given seconds (up to QUORVEL_JOBS of them at once), its corpus in build/fuzz/corpus and
# what it finds in build/fuzz/findings. Any finding fails the step.
fuzz() {
    local seconds=${1:-300}
    [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || die "usage: ./dev fuzz [SECONDS] [FUZZER...]"
    shift $(($# > 0 ? 1 : 0))
    local out=$build/fuzz
    mkdir -p "$out"
    if [ ! -f "$out/build.ninja" ]; then
        cmake -S tests/Fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            >"$out/configure.log" 2>&1 || { tail -n 40 "$out/configure.log"; die "configuring the fuzzers failed"; }
    fi
    cmake --build "$out" -- -j "$jobs"
    (cd "$out" && ctest --output-on-failure -j "$jobs") || die "a checked-in input fails again"
    local fuzzers=("$@")
    if [ ${#fuzzers[@]} -eq 0 ]; then
        local program
        for program in tests/Fuzz/*Fuzz.cpp; do fuzzers+=("$(basename "$program" .cpp)"); done
    fi
    local name failed=() running=0
    rm -f "$out/failed"
    for name in "${fuzzers[@]}"; do
        [ -x "$out/$name" ] || die "no fuzzer '$name'"
        mkdir -p "$out/corpus/$name" "$out/findings/$name"
        if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
        say "$name for $seconds s"
        ("$out/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
            -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" >"$out/$name.log" 2>&1 ||
            echo "$name" >>"$out/failed") &
        running=$((running + 1))
    done
    wait
    if [ -f "$out/failed" ]; then
        mapfile -t failed <"$out/failed"
        for name in "${failed[@]}"; do grep -E '^(==|SUMMARY)' "$out/$name.log" | head -n 5 >&2; done
        die "findings by ${failed[*]}; see build/fuzz/findings and the logs build/fuzz/<fuzzer>.log"
    fi
    say "no findings"
}

# The project's C++ sources (git is not in the root, so they are found by walking the source folders).
sources() {
    local dirs=() d
    for d in src tests examples benchmarks; do [ -d "$d" ] && dirs+=("$d"); done
    find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort
}

# Cube Garden (or with d3d9 the Direct3D 9 game) in local mode with a fresh session token, beside the forwarding
# libraries; the scripted player steers it for a few seconds, keeps some frames and the audio in build/demo/ and
# prints frames a second, bit rate, latency and the length of the audio.
run_demo() {
    local demo=$build/demo game=$build/examples/CubeGardenOnQuorvel program=CubeGarden.exe window="Cube Garden"
    local game_port=60010 overrides="d3d11,dxgi,xinput1_3=n,b"
    if [ "${1:-}" = d3d9 ]; then
        game=$build/examples/D3D9GameOnQuorvel program=D3D9Game.exe window="Direct3D 9 example"
        overrides="d3d9,d3d11,dxgi=n,b"
    fi
    rm -rf "$demo"
    mkdir -p "$demo"
    local token library
    token=$(LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 64 || true)
    # The XInput forwarder finds the library by its full path; JSON doubles the backslashes.
    library=$(winepath -w "$game/Quorvel.dll" | sed 's/\\/\\\\/g')
    local cloud='"Mode":"local","Session":{"Token":"%s","TokenTimeoutSec":0},"Network":{"GamePort":%d}'
    printf "{\"Cloud\":{$cloud,\"Audio\":{\"Enable\":true},\"Ostwin\":{\"XInput\":\"%s\"}}}\n" \
        "$token" "$game_port" "$library" >"$demo/CloudProperties.json"
    say "$program on Quorvel in local mode, with the scripted player for 5 seconds"
    (cd "$game" && TEVRA_CONFIG=$(winepath -w "$demo/CloudProperties.json") \
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$overrides" wine "$program" </dev/null >"$demo/game.log" 2>&1) &
    local game_pid=$! status=0
    wine "$build/bin/DemoPlayer.exe" --token "$token" --game-port "$game_port" --seconds 5 \
        --out "$(winepath -w "$demo")" --window "$window" </dev/null &
    local player_pid=$!
    # A game that ends before its player has nothing more to show.
    while kill -0 "$player_pid" 2>/dev/null; do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            sleep 2
            kill "$player_pid" 2>/dev/null || true
            break
        fi
        sleep 0.2
    done
    wait "$player_pid" || status=$?
    local i
    for i in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then
        say "the game did not end after its window was closed; stopping it"
        kill "$game_pid" 2>/dev/null || true
    fi
    local game_status=0
    wait "$game_pid" || game_status=$?
    [ "$status" -eq 0 ] || die "the player saw no frames; see build/demo/game.log"
    # A player that closes its game-port connection ends the game with exit code -1 (255 here).
    if [ "$game_status" -eq 255 ]; then
        say "the player left, which ends the game; frames are in build/demo/"
    else
        say "the game ended with exit code $game_status; frames are in build/demo/"
    fi
}

# SoakGame in local mode for MINUTES (default 10), played by SoakDriver while strangers attack its ports; the driver
# checks that the game's memory and handles stay flat after a warm-up and that every frame arrives in order.
run_soak() {
    local minutes=${1:-10}
    [[ "$minutes" =~ ^[1-9][0-9]*$ ]] || die "usage: ./dev soak [MINUTES]"
    local folder=$build/soak
    rm -rf "$folder"
    mkdir -p "$folder"
    say "SoakGame on Quorvel in local mode for $minutes minutes, with its player and strangers"
    wine "$build/bin/SoakDriver.exe" --minutes "$minutes" --game "$(winepath -w "$build/bin/SoakGame.exe")" \
        --folder "$(winepath -w "$folder")" </dev/null || die "the soak failed; see above"
}

case "$1" in
    build) build ;;
    demo)
        build
        start_wine
        trap stop_wine EXIT
        run_demo "${2:-}"
        ;;
    soak)
        build
        start_wine
        trap stop_wine EXIT
        run_soak "${2:-}"
        ;;
    test) build; run_tests "${2:-}" ;;
    bench)
        build
        start_wine
        trap stop_wine EXIT
        shift
        python3 "$here/benchmarks/run.py" --build "$build" "$@"
        ;;
    lint)
        say "clang-format"
        sources | xargs -r clang-format --dry-run -Werror
        [ "${2:-}" = format ] && exit 0
        configure
        say "clang-tidy"
        sources | grep '\.cpp$' | xargs -r run-clang-tidy -quiet -p "$build" -j "$jobs" >"$build/tidy.log" 2>&1 ||
            { grep -E 'warning:|error:' "$build/tidy.log" | head -n 60; die "clang-tidy found problems; see build/tidy.log"; }
        ;;
    format) sources | xargs -r clang-format -i ;;
    fuzz) shift; fuzz "$@" ;;
    run)
        shift
        [ $# -gt 0 ] || die "usage: ./dev run COMMAND..."
        start_wine
        trap stop_wine EXIT
        "$@"
        ;;
esac
