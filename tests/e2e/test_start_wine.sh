#!/usr/bin/env bash
# "Sta&rt game" with a Windows game copied from a Windows medium, without execute bit: the
# launcher starts it through the real Wine, and the game gets the command line of "launch.sh" in
# the game folder. The Windows program writes what it got into "started.txt" there. It runs
# first as a 32-bit program, as the real game is, which only Wine's 32-bit part starts, and then
# as a 64-bit one, from the same launcher and in the same prefix.
# shellcheck source=lib.sh
source "$E2E_LIB"

: "${WINDOWS_PROGRAM_32:?the 32-bit Windows test program made by the build}"
: "${WINDOWS_PROGRAM_64:?the 64-bit Windows test program made by the build}"
command -v wine >/dev/null || e2e_fail "Wine is not installed"

# A prefix of the test's own, made by the user running the test, who Wine requires to own it.
export WINEPREFIX=$E2E_TMP/wine
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}
e2e_at_exit stop_wine

e2e_game_folder
cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
printf '#!/bin/sh\r\nquorvane.exe -nointro -fps 25' >"$GAME_DIR/launch.sh"
game_folder=$(realpath "$GAME_DIR")
windows_folder="Z:${game_folder//\//\\}"

# start_game BITS PROGRAM [TIMEOUT]: the program as quorvane.exe, started with "Sta&rt game".
start_game() {
    rm -f "$GAME_DIR/started.txt"
    cp "$2" "$GAME_DIR/quorvane.exe"
    chmod a-x "$GAME_DIR/quorvane.exe"
    e2e_click_button "Sta&rt game"
    # Without Wine's 32-bit part the 32-bit program never starts, and this wait fails.
    e2e_wait_file "$GAME_DIR/started.txt" "${3:-$E2E_TIMEOUT}"
    e2e_expect_content "$GAME_DIR/started.txt" \
        $'-nointro\n-fps\n25\nin '"$windows_folder"$'\n'"$1-bit"$'\n'
}

e2e_start_launcher
# The first start in a new prefix sets the prefix up first.
start_game 32 "$WINDOWS_PROGRAM_32" 60
# A click where the pointer already rests would wait for a move that never comes.
xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
start_game 64 "$WINDOWS_PROGRAM_64"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
