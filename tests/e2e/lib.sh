#!/usr/bin/env bash
# Shared by the end-to-end tests: source it first thing in a test script.
#
# The tests drive the real launcher ($LAUNCHER) with xdotool on an X server that has no window
# manager: nothing decorates, places or focuses windows, so the library focuses windows itself
# and works in client coordinates. Every wait has a timeout (seconds, default $E2E_TIMEOUT) and
# fails the test with a message that says what it was waiting for.
#
#   e2e_game_folder [--empty]      make $GAME_DIR (a copy of the demo game folder, or empty) and
#                                  $TARNHOLLOW_DIR (a copy of the demo Tarnhollow files)
#   e2e_start_launcher [ARG...]    start the launcher in $GAME_DIR, wait for its main window,
#                                  set $LAUNCHER_PID and $LAUNCHER_WINDOW
#   e2e_spawn_launcher [ARG...]    start it without waiting for a window (sets $LAUNCHER_PID);
#                                  every launcher runs with G_DEBUG=fatal-criticals
#   e2e_window_manager             run a window manager (openbox) on the display until the test
#                                  ends, as on a desktop; the helpers below work with it too
#   e2e_upper_case PATH...         rename the files and folders, and everything below them, to
#                                  upper case, as a Windows medium may spell them
#   e2e_unprivileged               start every later launcher as the user "nobody" when the test
#                                  runs as root, whom file permissions do not stop
#   e2e_run_launcher [ARG...]      start it, wait for its exit; sets $LAUNCHER_STATUS
#                                  (the launcher's output is in the file $E2E_OUTPUT)
#   e2e_click_button LABEL         click a main-window button ("E&xit", "Sta&rt game", ...)
#   e2e_click WINDOW X Y           click at client coordinates of a window
#   e2e_close_run_options          open "Run &options" and close it with Escape, which writes
#                                  launch.sh
#   e2e_install FOLDER             "In&stallation" from the folder, answering Yes; returns once the
#                                  confirmation box is gone (the copy runs in its handler)
#   e2e_save_settings              open "Se&ttings", press "&Save" and answer Yes, which writes
#                                  quorvane.cfg
#   e2e_wait_window NAME [--not WINDOW] [TIMEOUT]
#                                  wait for a shown window of the launcher whose title is NAME
#                                  (other than WINDOW); sets $E2E_WINDOW
#   e2e_wait_window_gone WINDOW [TIMEOUT]
#   e2e_send_keys WINDOW KEY...    focus the window and press the keys (xdotool names: Escape,
#                                  Return, alt+y, ctrl+a, ...)
#   e2e_type WINDOW TEXT           focus the window and type the text
#   e2e_wait_until DESCRIPTION [TIMEOUT] -- COMMAND...
#                                  wait until the command succeeds
#   e2e_wait_file PATH [TIMEOUT]   wait until the file exists
#   e2e_wait_exit [TIMEOUT]        wait for the launcher to end; sets $LAUNCHER_STATUS
#   e2e_expect_exit STATUS [TIMEOUT]
#   e2e_geometry WINDOW            print "X Y WIDTH HEIGHT" of the window on the screen
#   e2e_screen_size                print "WIDTH HEIGHT" of the screen
#   e2e_screenshot NAME [WINDOW]   save the screen (or one window) in $E2E_ARTIFACTS, named
#                                  after the test and NAME, and print the file's path
#   e2e_expect_quiet_toolkit       the launcher has printed no GTK, GDK or GLib warning so far
#   e2e_expect_same_file EXPECTED ACTUAL
#   e2e_expect_content FILE TEXT   the file holds exactly the text; write line ends as $'\n'
#   e2e_listing FOLDER             print every path below the folder, one a line, sorted
#   e2e_expect_listing FOLDER LISTING
#                                  the folder holds exactly what e2e_listing printed before
# $E2E_TMP is a scratch folder of the test, removed with the game folder.
#   e2e_fail MESSAGE               end the test as failed, with a screenshot and the launcher's
#                                  output
#   e2e_at_exit FUNCTION           call the function at exit, before the cleanup below
# At exit the launcher and everything it started are killed and the temporary folder removed.

set -euo pipefail

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Run on a private X server when none is given.
if [ -z "${DISPLAY:-}" ]; then
    exec "$E2E_ROOT/scripts/with-display.sh" bash "$0" "$@"
fi

: "${LAUNCHER:?the launcher binary}"
: "${DEMO_DIR:?the demo folder made by the build}"
LAUNCHER=$(realpath "$LAUNCHER")
DEMO_DIR=$(realpath "$DEMO_DIR")
E2E_TIMEOUT=${E2E_TIMEOUT:-15}
E2E_NAME=$(basename "$0" .sh)
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/e2e-artifacts}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e-XXXXXX")
E2E_OUTPUT=$E2E_TMP/launcher.out
LAUNCHER_PID=
LAUNCHER_WINDOW=
LAUNCHER_STATUS=
E2E_WINDOW=
GAME_DIR=
TARNHOLLOW_DIR=
E2E_RUN_AS=()

# Process groups of every launcher started. Programs the launcher starts run in sessions of their
# own and are not reached by these; the stand-ins used by the tests end by themselves.
E2E_GROUPS=()
E2E_AT_EXIT=()

e2e_at_exit() {
    E2E_AT_EXIT+=("$1")
}

e2e_cleanup() {
    local group function
    for function in "${E2E_AT_EXIT[@]}"; do
        "$function" || true
    done
    for group in "${E2E_GROUPS[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null || true
    done
    [ -z "$LAUNCHER_PID" ] || wait "$LAUNCHER_PID" 2>/dev/null || true
    chmod -R u+rwX "$E2E_TMP" 2>/dev/null || true
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -n "$LAUNCHER_PID" ]; then
        echo "screenshot: $(e2e_screenshot failure 2>/dev/null || echo none)" >&2
        echo "--- launcher output ---" >&2
        cat "$E2E_OUTPUT" >&2 2>/dev/null || true
    fi
    exit 1
}

e2e_game_folder() {
    GAME_DIR=$E2E_TMP/game
    TARNHOLLOW_DIR=$E2E_TMP/tarnhollow
    if [ "${1:-}" = --empty ]; then
        mkdir -p "$GAME_DIR"
    else
        cp -R "$DEMO_DIR/game" "$GAME_DIR"
    fi
    cp -R "$DEMO_DIR/tarnhollow" "$TARNHOLLOW_DIR"
}

e2e_wait_until() {
    local description=$1 timeout=$E2E_TIMEOUT
    shift
    if [ "${1:-}" != -- ]; then
        timeout=$1
        shift
    fi
    [ "${1:-}" = -- ] && shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "timed out after ${timeout}s waiting for $description"
        sleep 0.05
    done
}

e2e_wait_file() {
    e2e_wait_until "file $1" "${2:-$E2E_TIMEOUT}" -- test -e "$1"
}

e2e_launcher_running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$LAUNCHER_PID/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

e2e_launcher_ended() {
    ! e2e_launcher_running
}

# A GTK critical (a widget given a size the toolkit refuses, say) ends the launcher at once, so
# that the test that showed it fails instead of leaving a line on the terminal.
E2E_G_DEBUG=${G_DEBUG:+$G_DEBUG,}fatal-criticals

e2e_spawn_launcher() {
    [ -n "$GAME_DIR" ] || e2e_fail "e2e_game_folder must come before the launcher is started"
    [ -z "$LAUNCHER_PID" ] || e2e_fail "the launcher is already running"
    (cd "$GAME_DIR" && G_DEBUG=$E2E_G_DEBUG exec setsid "${E2E_RUN_AS[@]}" "$LAUNCHER" "$@") \
        >"$E2E_OUTPUT" 2>&1 </dev/null &
    LAUNCHER_PID=$!
    E2E_GROUPS+=("$LAUNCHER_PID")
}

e2e_window_manager_running() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    # A manager killed earlier leaves the property behind, naming a window that is gone.
    [ -n "$id" ] && xwininfo -id "$id" >/dev/null 2>&1
}

e2e_window_manager() {
    setsid openbox --sm-disable >"$E2E_TMP/openbox.out" 2>&1 </dev/null &
    E2E_GROUPS+=("$!")
    e2e_wait_until "the window manager" -- e2e_window_manager_running
}

e2e_upper_case() {
    local path
    # Each folder's content before the folder itself.
    find "$@" -depth -print0 | while IFS= read -r -d '' path; do
        mv "$path" "$(dirname "$path")/$(basename "$path" | tr '[:lower:]' '[:upper:]')"
    done
}

# e2e_recording_program NAME: a program NAME, first on PATH, that appends its arguments and its
# working folder to $E2E_TMP/NAME.log, a line a start.
e2e_recording_program() {
    mkdir -p "$E2E_TMP/bin"
    cat >"$E2E_TMP/bin/$1" <<END
#!/bin/sh
printf '%s in %s\n' "\$*" "\$PWD" >>"$E2E_TMP/$1.log"
END
    chmod +x "$E2E_TMP/bin/$1"
    PATH="$E2E_TMP/bin:$PATH"
}

# e2e_lines_in FILE N: whether the file has at least N lines.
e2e_lines_in() {
    [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ]
}

e2e_unprivileged() {
    [ "$(id -u)" -eq 0 ] || return 0
    chmod 755 "$E2E_TMP"
    mkdir -p "$E2E_TMP/home"
    chmod 777 "$E2E_TMP/home"
    # Each of these programs executes the next, so the launcher keeps the process id.
    E2E_RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups
        env -u XDG_RUNTIME_DIR HOME="$E2E_TMP/home")
}

e2e_start_launcher() {
    e2e_spawn_launcher "$@"
    e2e_wait_window "Quorvane Launcher"
    LAUNCHER_WINDOW=$E2E_WINDOW
}

e2e_run_launcher() {
    e2e_spawn_launcher "$@"
    e2e_wait_exit
}

e2e_wait_exit() {
    e2e_wait_until "the launcher to exit" "${1:-$E2E_TIMEOUT}" -- e2e_launcher_ended
    LAUNCHER_STATUS=0
    wait "$LAUNCHER_PID" || LAUNCHER_STATUS=$?
    LAUNCHER_PID=
}

e2e_expect_exit() {
    e2e_wait_exit "${2:-$E2E_TIMEOUT}"
    [ "$LAUNCHER_STATUS" = "$1" ] || e2e_fail "the launcher exited with $LAUNCHER_STATUS, not $1"
}

e2e_find_window() {
    local name=$1 excluded=$2 id
    e2e_launcher_running || e2e_fail "the launcher ended while waiting for the window \"$name\""
    for id in $(xdotool search --onlyvisible --pid "$LAUNCHER_PID" --name "$name" 2>/dev/null); do
        # --name matches a pattern; only the exact title counts.
        if [ "$id" != "$excluded" ] && [ "$(xdotool getwindowname "$id")" = "$name" ]; then
            E2E_WINDOW=$id
            return 0
        fi
    done
    return 1
}

e2e_wait_window() {
    local name=$1 excluded="" timeout=$E2E_TIMEOUT
    shift
    while [ $# -gt 0 ]; do
        case $1 in
        --not) excluded=$2; shift 2 ;;
        *) timeout=$1; shift ;;
        esac
    done
    E2E_WINDOW=
    e2e_wait_until "the window \"$name\"" "$timeout" -- e2e_find_window "$name" "$excluded"
}

e2e_window_shown() {
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

e2e_window_gone() {
    ! e2e_window_shown "$1"
}

e2e_wait_window_gone() {
    e2e_wait_until "window $1 to close" "${2:-$E2E_TIMEOUT}" -- e2e_window_gone "$1"
}

e2e_focus() {
    timeout 5 xdotool windowfocus --sync "$1" || e2e_fail "cannot focus window $1"
}

e2e_send_keys() {
    local window=$1
    shift
    e2e_focus "$window"
    xdotool key --clearmodifiers --delay 30 "$@"
}

e2e_type() {
    e2e_focus "$1"
    xdotool type --clearmodifiers --delay 20 -- "$2"
}

e2e_click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Top-left corners of the main window's buttons, in client coordinates; each is 96 x 30.
e2e_button_position() {
    case $1 in
    "E&xit") echo 360 320 ;;
    "Sta&rt game") echo 24 320 ;;
    "In&stallation") echo 192 320 ;;
    "Run &options") echo 320 40 ;;
    "Se&ttings") echo 320 80 ;;
    "R&eadme") echo 60 40 ;;
    "&Log file") echo 60 80 ;;
    *) return 1 ;;
    esac
}

e2e_click_button() {
    local x y
    read -r x y <<<"$(e2e_button_position "$1")" || e2e_fail "no main-window button \"$1\""
    [ -n "$LAUNCHER_WINDOW" ] || e2e_fail "the launcher's window is not open"
    e2e_click "$LAUNCHER_WINDOW" $((x + 48)) $((y + 15))
}

e2e_close_run_options() {
    e2e_click_button "Run &options"
    e2e_wait_window "Command line options"
    local dialog=$E2E_WINDOW
    e2e_send_keys "$dialog" Escape
    e2e_wait_window_gone "$dialog"
    # A click where the pointer already rests would wait for a move that never comes.
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

e2e_install() {
    e2e_click_button "In&stallation"
    e2e_wait_window 'Select "vorgan" folder with original Tarnhollow files'
    local folder_dialog=$E2E_WINDOW
    # Typing a path opens the chooser's location field; Return chooses the folder typed there.
    e2e_type "$folder_dialog" "$1/"
    e2e_send_keys "$folder_dialog" Return
    e2e_wait_window "Quorvane files installation"
    local confirmation=$E2E_WINDOW
    e2e_send_keys "$confirmation" Return
    e2e_wait_window_gone "$confirmation"
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

e2e_save_settings() {
    e2e_click_button "Se&ttings"
    e2e_wait_window "Settings editor"
    local settings=$E2E_WINDOW
    e2e_send_keys "$settings" alt+s
    e2e_wait_window "Save Quorvane configuration"
    e2e_send_keys "$E2E_WINDOW" alt+y
    e2e_wait_window_gone "$settings"
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

e2e_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^  Width:/ { w = $NF }
        /^  Height:/ { h = $NF }
        END { print x, y, w, h }'
}

e2e_screen_size() {
    xdotool getdisplaygeometry
}

e2e_screenshot() {
    local file=$E2E_ARTIFACTS/$E2E_NAME-$1.png
    mkdir -p "$E2E_ARTIFACTS"
    import -window "${2:-root}" "$file"
    echo "$file"
}

e2e_expect_quiet_toolkit() {
    ! grep -E '(Gtk|Gdk|GLib(-GObject)?)-(WARNING|CRITICAL)' "$E2E_OUTPUT" >/dev/null ||
        e2e_fail "the toolkit printed warnings"
}

e2e_expect_same_file() {
    [ -f "$2" ] || e2e_fail "$2 is missing"
    cmp -s "$1" "$2" || e2e_fail "$2 differs from $1: $(cmp "$1" "$2" 2>&1 || true)"
}

e2e_expect_content() {
    [ -f "$1" ] || e2e_fail "$1 is missing"
    cmp -s "$1" <(printf '%s' "$2") ||
        e2e_fail "$1 holds $(od -c "$1" | head -5) instead of $(printf '%s' "$2" | od -c | head -5)"
}

e2e_listing() {
    (cd "$1" && find . | sort)
}

e2e_expect_listing() {
    [ "$(e2e_listing "$1")" = "$2" ] || e2e_fail "$1 holds $(e2e_listing "$1") instead of $2"
}
