#!/usr/bin/env bash
# A game folder whose names are upper case, as a Windows medium may hold them (DATA/, SOUND/,
# QUORVANE.EXE, and the Tarnhollow files in DATA/ and SOUND/ too), is ready: "Sta&rt game" is
# enabled, and it starts QUORVANE.EXE for the "quorvane.exe" of "launch.sh". The stand-in game
# appends its arguments to "quorvane.log".
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
e2e_upper_case "$GAME_DIR"/{data,ldata,qvdata,sound,quorvane.exe}
printf '#!/bin/sh\r\nquorvane.exe -nointro' >"$GAME_DIR/launch.sh"

e2e_start_launcher
e2e_click_button "Sta&rt game"
e2e_wait_file "$GAME_DIR/quorvane.log"
e2e_expect_content "$GAME_DIR/quorvane.log" $'-nointro\n'

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
