#!/usr/bin/env bash
# "Sta&rt game" with a Windows game copied from a Windows medium, without execute bit: the
# launcher starts it through the real Wine, and the game gets the command line of "launch.sh" in
# the game folder. The Windows program writes what it got into "started.txt" there.
# shellcheck source=lib.sh
source "$E2E_LIB"

: "${WINDOWS_PROGRAM:?the Windows test program made by the build}"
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
cp "$WINDOWS_PROGRAM" "$GAME_DIR/quorvane.exe"
chmod a-x "$GAME_DIR/quorvane.exe"
printf '#!/bin/sh\r\nquorvane.exe -nointro -fps 25' >"$GAME_DIR/launch.sh"

e2e_start_launcher
e2e_click_button "Sta&rt game"
# The first start in a new prefix sets the prefix up first.
e2e_wait_file "$GAME_DIR/started.txt" 60
game_folder=$(realpath "$GAME_DIR")
windows_folder="Z:${game_folder//\//\\}"
e2e_expect_content "$GAME_DIR/started.txt" $'-nointro\n-fps\n25\nin '"$windows_folder"$'\n'

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
