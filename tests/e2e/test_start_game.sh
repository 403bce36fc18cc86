#!/usr/bin/env bash
# Starting programs from the real launcher in a game folder with the Tarnhollow files in place:
# "Sta&rt game" runs the stand-in game with the command line of "launch.sh" as it is at each
# click (the game appends its arguments to "quorvane.log"); "R&eadme" and "&Log file" open
# their file with the "notepad.exe" found on PATH, started in the game folder. The started
# program begins with every signal at its default and none blocked, though the launcher ignores
# SIGPIPE.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
printf '#!/bin/sh\r\nquorvane.exe -nointro -fps 25' >"$GAME_DIR/launch.sh"
e2e_recording_program notepad.exe

e2e_start_launcher

e2e_click_button "Sta&rt game"
e2e_wait_until "the game's first start" -- e2e_lines_in "$GAME_DIR/quorvane.log" 1
printf '#!/bin/sh\nquorvane.exe -nocd $(touch pwned);x\n' >"$GAME_DIR/launch.sh"
e2e_click_button "Sta&rt game"
e2e_wait_until "the game's second start" -- e2e_lines_in "$GAME_DIR/quorvane.log" 2
e2e_expect_content "$GAME_DIR/quorvane.log" $'-nointro -fps 25\n-nocd $(touch pwned);x\n'
[ ! -e "$GAME_DIR/pwned" ] || e2e_fail "the game's command line went through a shell"

e2e_click_button "R&eadme"
e2e_wait_until "notepad.exe to open the readme" -- e2e_lines_in "$E2E_TMP/notepad.exe.log" 1
e2e_click_button "&Log file"
e2e_wait_until "notepad.exe to open the log" -- e2e_lines_in "$E2E_TMP/notepad.exe.log" 2
e2e_expect_content "$E2E_TMP/notepad.exe.log" \
    "quorvane_readme.txt in $GAME_DIR"$'\n'"quorvane.log in $GAME_DIR"$'\n'

# cp copies its own status; a shell would change its signal mask while it runs.
printf '#!/bin/sh\r\ncp /proc/self/status %s' "$E2E_TMP/status" >"$GAME_DIR/launch.sh"
e2e_click_button "Sta&rt game"
e2e_wait_until "the started program's status" -- grep -qs nonvoluntary "$E2E_TMP/status"
signals=$(grep -E '^Sig(Blk|Ign):' "$E2E_TMP/status")
[ "$signals" = $'SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000' ] ||
    e2e_fail "the program started with these signals blocked and ignored: $signals"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
