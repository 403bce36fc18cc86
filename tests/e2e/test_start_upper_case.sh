#!/usr/bin/env bash
# A game folder whose names are upper case, as a Windows medium may hold them (DATA/, SOUND/,
# QUORVANE.EXE, and the Tarnhollow files in DATA/ and SOUND/ too), is ready: "Sta&rt game" is
# enabled, and it starts QUORVANE.EXE for the "quorvane.exe" of "launch.sh". The stand-in game
# appends its arguments to "quorvane.log". Without Notepad, "R&eadme" and "&Log file" open
# QUORVANE_README.TXT and QUORVANE.LOG in the desktop's opener.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
e2e_upper_case "$GAME_DIR"/{data,ldata,qvdata,sound,quorvane.exe,quorvane_readme.txt}
printf '#!/bin/sh\r\nquorvane.exe -nointro' >"$GAME_DIR/launch.sh"
e2e_recording_program xdg-open

e2e_start_launcher
e2e_click_button "Sta&rt game"
e2e_wait_file "$GAME_DIR/quorvane.log"
e2e_expect_content "$GAME_DIR/quorvane.log" $'-nointro\n'
mv "$GAME_DIR/quorvane.log" "$GAME_DIR/QUORVANE.LOG"

e2e_click_button "R&eadme"
e2e_wait_until "the opener to open the readme" -- e2e_lines_in "$E2E_TMP/xdg-open.log" 1
e2e_click_button "&Log file"
e2e_wait_until "the opener to open the log" -- e2e_lines_in "$E2E_TMP/xdg-open.log" 2
e2e_expect_content "$E2E_TMP/xdg-open.log" \
    "QUORVANE_README.TXT in $GAME_DIR"$'\n'"QUORVANE.LOG in $GAME_DIR"$'\n'

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
