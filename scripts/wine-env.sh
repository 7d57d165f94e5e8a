# shellcheck shell=bash
# Environment and helpers to run Zapotine's Windows executables under Wine on
# Linux. To be SOURCED (by cmake/wine-emulator.sh, scripts/with-wine.sh, or a
# shell), never executed: it exports variables into the caller.
#
# It deliberately does not change the caller's shell options (set -e etc.);
# the functions below return a non-zero status on failure instead, so they
# behave the same whether or not the caller uses set -euo pipefail.
#
# Provides:
#   zapotine_wine_prefix   create/configure the private prefix (idempotent)
#   zapotine_xvfb_start    start a private Xvfb if there is no DISPLAY
#   zapotine_xvfb_stop     stop the Xvfb started above, and only that one
#   zapotine_wine_warm     start this prefix's wineserver and its background processes
#   zapotine_wine_stop     stop this prefix's wineserver
#   zapotine_sound_start   start the tests' own sound server (again), see below
#   zapotine_sound_stop    stop it
#   zapotine_record_start  record what it plays into a file
#   zapotine_record_stop   stop recording
#   zapotine_sound_cleanup stop both and remove their folder
#
# Only 64-bit Wine is usable here (the i386 loader cannot run on this kernel
# configuration), hence wine64 and wineserver64 explicitly.

ZAPOTINE_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ZAPOTINE_REPO

export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all
# No Mono/Gecko: their install prompts would block an unattended run.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine takes its locale, and with it the ANSI code page, from the host's: pinned, so that every
# machine runs the programs in English with code page 1252 (the tests count on it), whatever its
# own language. ZAPOTINE_LOCALE chooses another (say fr_FR.UTF-8, where the host has it).
export LC_ALL="${ZAPOTINE_LOCALE:-C.UTF-8}"
unset LANGUAGE
# A private prefix inside the build tree, so tests never touch (or depend on)
# the user's ~/.wine; an inherited WINEPREFIX is ignored on purpose.
export WINEPREFIX="${ZAPOTINE_WINEPREFIX:-$ZAPOTINE_REPO/build/wineprefix}"

# Bump when the configuration below changes, so existing prefixes get it.
_zapotine_prefix_marker="$WINEPREFIX/.zapotine-configured-v1"

# Run a wine program fully detached from our stdio. Wine's background
# processes (services.exe, explorer.exe, ...) inherit the stdio of whichever
# wine process starts them; if that is a ctest pipe, ctest waits for them.
_zapotine_wine_quiet() {
    "$WINELOADER" "$@" </dev/null >/dev/null 2>&1
}

_zapotine_reg_add() { # key name type data
    # /f: without it an overwrite prompts, and a prompt on /dev/null loops.
    _zapotine_wine_quiet reg add "$1" /v "$2" /t "$3" /d "$4" /f
}

zapotine_wine_prefix() {
    # Fast path: one stat, no wine process. Callers run this once per test.
    [[ -f $_zapotine_prefix_marker ]] && return 0

    mkdir -p "$(dirname "$WINEPREFIX")" || return 1
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        # wineboot reports an expected syswow64\rundll32.exe error on a 64-bit
        # only install, so its status is not reliable; the registry files are
        # checked at the end instead (the server writes them when it exits).
        _zapotine_wine_quiet wineboot -i || true
    fi

    # A fresh prefix has an empty Fonts folder: every face then falls back to
    # one font and title bar glyphs are wrong. Wine ships replacements for
    # MS Sans Serif, Tahoma, Marlett, ...
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts" || return 1
    cp -f /usr/share/wine/fonts/* "$fonts/" || return 1
    # The program uses "Lucida Handwriting", which is not free: map it to a
    # free script face. Copying it into the prefix makes it independent of the
    # host's fontconfig setup.
    local script_font=/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf
    if [[ -f $script_font ]]; then
        cp -f "$script_font" "$fonts/" || return 1
    fi

    # Crashes must end the process (exit code 5) instead of opening the
    # "Program Error" dialog, which waits forever in an unattended run.
    _zapotine_reg_add 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0 || return 1
    # A virtual desktop: without it, closing a dialog or a main window freezes
    # the thread ~2 s; it also draws title bars for screenshots.
    _zapotine_reg_add 'HKCU\Software\Wine\Explorer' Desktop REG_SZ Default || return 1
    _zapotine_reg_add 'HKCU\Software\Wine\Explorer\Desktops' Default REG_SZ 1024x768 || return 1
    _zapotine_reg_add 'HKCU\Software\Wine\Fonts\Replacements' 'Lucida Handwriting' REG_SZ 'Dancing Script' || return 1

    # The desktop settings are read when the wineserver starts, and the server
    # writes the registry to disk only when it exits: stop it now.
    zapotine_wine_stop
    "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true

    if [[ ! -f $WINEPREFIX/system.reg || ! -f $WINEPREFIX/user.reg ]]; then
        echo "zapotine: could not create the Wine prefix $WINEPREFIX" >&2
        return 1
    fi
    touch "$_zapotine_prefix_marker"
}

# Starts this prefix's server and Wine's background processes (services.exe, explorer.exe, ...),
# detached from the caller's stdio: started by a test instead, they would inherit ctest's pipes
# and ctest would wait for them to exit (seconds per test, or forever with a persistent server).
# `wineserver -p` keeps the server up between programs, saving its ~1 s cold start each time;
# with SECONDS, only that long after its last client. Returns 1 when a server was running already.
zapotine_wine_warm() { # [SECONDS]
    "$WINESERVER" -p${1:-} </dev/null >/dev/null 2>&1 || return 1
    _zapotine_wine_quiet cmd /c exit || true
}

zapotine_wine_stop() {
    # Same environment, so this ends only this prefix's server and programs.
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}

zapotine_xvfb_start() {
    [[ -n ${DISPLAY:-} ]] && return 0

    local n=90 pid tries
    while ((n < 200)); do
        # Skip displays in use: a socket or a lock file (even stale) means
        # someone else may own it.
        if [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; then
            n=$((n + 1))
            continue
        fi
        # stdio to /dev/null: Xvfb outlives this command and must not keep a
        # caller's pipe (ctest, $(...)) open.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        pid=$!
        # Wait until the server answers, up to ~10 s. If it died, another
        # process probably took the same number in the meantime: try the next.
        for ((tries = 0; tries < 200; tries++)); do
            if ! kill -0 "$pid" 2>/dev/null; then
                break
            fi
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                # Not exported, and tied to this shell: a nested with-wine.sh
                # sees our DISPLAY, starts nothing, and must not stop our Xvfb.
                ZAPOTINE_XVFB_PID=$pid
                export -n ZAPOTINE_XVFB_PID
                _zapotine_xvfb_owner=$$
                return 0
            fi
            sleep 0.05
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "zapotine: Xvfb :$n did not answer in time" >&2
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            return 1
        fi
        n=$((n + 1))
    done
    echo "zapotine: no free X display found" >&2
    return 1
}

zapotine_xvfb_stop() {
    # A ZAPOTINE_XVFB_PID inherited from another process is not ours.
    [[ -n ${ZAPOTINE_XVFB_PID:-} && ${_zapotine_xvfb_owner:-} == "$$" ]] || return 0
    # "|| true": callers may run under set -e, and the server may be gone.
    kill "$ZAPOTINE_XVFB_PID" 2>/dev/null || true
    # Reap it so its display number is free when we return.
    wait "$ZAPOTINE_XVFB_PID" 2>/dev/null || true
    unset ZAPOTINE_XVFB_PID _zapotine_xvfb_owner DISPLAY
    return 0
}

# ---------------------------------------------------------------------------
# Sound for the tests: a private PulseAudio whose one output is a null sink,
# and a recorder on that sink's monitor, so that a test hears what the program
# plays. Only the test scripts start it: scripts/run.sh plays through the
# desktop's own sound server. No system service, no user configuration: the
# server runs in a folder of its own (ZAPOTINE_SOUND_DIR, exported so that a
# test program can stop and restart it through scripts/sound-rig.sh), with a
# private socket (PULSE_SERVER), and is stopped by its pid.
#
# The sink runs at the format of the program's sounds (22050 Hz, mono, 16-bit,
# as resources/make-sounds.sh makes them): nothing is resampled on the way, so
# a recording holds the wave files' samples exactly. tests/sound relies on it.
_zapotine_sound_rate=22050

# Points every program started from here at the server of ZAPOTINE_SOUND_DIR.
_zapotine_sound_clients() {
    export PULSE_SERVER="unix:$ZAPOTINE_SOUND_DIR/native"
    # Clients never start a server of their own while this one is down.
    export PULSE_CLIENTCONFIG="$ZAPOTINE_SOUND_DIR/client.conf"
    # Wine's PulseAudio driver is its only one: with the ALSA driver beside it, a program
    # started while the server is down would play into ALSA's null device instead.
    [[ $WINEDLLOVERRIDES == *winealsa* ]] || WINEDLLOVERRIDES+=";winealsa.drv,wineoss.drv=d"
}

# Whether process $1 is alive and runs program $2: a pid file may be stale, and
# its number may belong to someone else by now.
_zapotine_pid_is() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* && $(cat "/proc/$1/comm" 2>/dev/null) == "$2" ]]
}

# Ends the process whose pid file is $1 if it runs program $2, and waits for it.
_zapotine_stop_pid() {
    local pid tries
    [[ -f $1 ]] || return 0
    pid=$(<"$1")
    rm -f "$1"
    _zapotine_pid_is "$pid" "$2" || return 0
    kill "$pid" 2>/dev/null || true
    for ((tries = 0; tries < 100; tries++)); do
        _zapotine_pid_is "$pid" "$2" || return 0
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
}

zapotine_sound_start() {
    if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
        echo "zapotine: pulseaudio and parec are missing (scripts/install-deps.sh)" >&2
        return 1
    fi
    if [[ -z ${ZAPOTINE_SOUND_DIR:-} ]]; then
        # Under /tmp: a socket's path must stay short.
        ZAPOTINE_SOUND_DIR=$(mktemp -d /tmp/zapotine-sound.XXXXXX) || return 1
        export ZAPOTINE_SOUND_DIR
        # Not exported: only this shell removes the folder.
        _zapotine_sound_owner=$$
    fi
    local dir=$ZAPOTINE_SOUND_DIR tries
    _zapotine_sound_clients

    _zapotine_pid_is "$(cat "$dir/server.pid" 2>/dev/null)" pulseaudio && return 0
    chmod 700 "$dir" || return 1
    echo "autospawn = no" >"$dir/client.conf" || return 1
    {
        echo "load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1"
        echo "load-module module-null-sink sink_name=zapotine rate=$_zapotine_sound_rate" \
            "channels=1 format=s16le norewinds=1"
        echo "set-default-sink zapotine"
    } >"$dir/server.pa" || return 1
    rm -f "$dir/native"
    # stdio to a file: the server outlives this command and must not keep a
    # caller's pipe (ctest, $(...)) open.
    HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config \
        DBUS_SESSION_BUS_ADDRESS=disabled: \
        pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --disallow-exit </dev/null >>"$dir/server.log" 2>&1 &
    echo $! >"$dir/server.pid"
    for ((tries = 0; tries < 200; tries++)); do
        if pactl info >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.05
    done
    echo "zapotine: the sound server did not answer; its log:" >&2
    cat "$dir/server.log" >&2
    return 1
}

zapotine_sound_stop() {
    [[ -n ${ZAPOTINE_SOUND_DIR:-} ]] || return 0
    _zapotine_stop_pid "$ZAPOTINE_SOUND_DIR/server.pid" pulseaudio
}

# Records the sink's output into file $1, raw 16-bit mono samples; returns once
# the first ones are there (they come 1 to 2 s after the recorder starts).
zapotine_record_start() {
    local dir=${ZAPOTINE_SOUND_DIR:-} tries
    if [[ -z $dir ]]; then
        echo "zapotine: no sound server to record (zapotine_sound_start)" >&2
        return 1
    fi
    zapotine_record_stop
    rm -f "$1"
    parec --device=zapotine.monitor --format=s16le --rate=$_zapotine_sound_rate --channels=1 \
        --latency-msec=10 --raw "$1" </dev/null >>"$dir/recorder.log" 2>&1 &
    echo $! >"$dir/recorder.pid"
    for ((tries = 0; tries < 200; tries++)); do
        if [[ -s $1 ]]; then
            return 0
        fi
        sleep 0.05
    done
    echo "zapotine: nothing recorded from the sound server; the recorder's log:" >&2
    cat "$dir/recorder.log" >&2
    return 1
}

zapotine_record_stop() {
    [[ -n ${ZAPOTINE_SOUND_DIR:-} ]] || return 0
    _zapotine_stop_pid "$ZAPOTINE_SOUND_DIR/recorder.pid" parec
}

zapotine_sound_cleanup() {
    zapotine_record_stop
    zapotine_sound_stop
    # Only the shell that made the folder removes it.
    if [[ -n ${ZAPOTINE_SOUND_DIR:-} && ${_zapotine_sound_owner:-} == "$$" ]]; then
        rm -rf "$ZAPOTINE_SOUND_DIR"
        unset ZAPOTINE_SOUND_DIR PULSE_SERVER PULSE_CLIENTCONFIG _zapotine_sound_owner
    fi
    return 0
}

# A shell or program started under a running server (a test program, through
# scripts/sound-rig.sh, or cmake/wine-emulator.sh) talks to that one.
if [[ -n ${ZAPOTINE_SOUND_DIR:-} ]]; then
    _zapotine_sound_clients
fi
