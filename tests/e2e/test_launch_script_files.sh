#!/usr/bin/env bash
# "launch.sh" as users keep it. Each close of "Run &options" writes the command line: through a
# chain of links into the final target, the links staying links; a folder of that name is left
# alone and nothing is made beside it; a line from an editor of another encoding comes back
# byte for byte, and "Sta&rt game" hands it to the game as the same bytes.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
mkdir "$GAME_DIR/scripts" "$GAME_DIR/saved"
printf '#!/bin/sh\n# mine\nquorvane.exe -nocd\n' >"$GAME_DIR/saved/real.sh"
ln -s ../saved/real.sh "$GAME_DIR/scripts/middle.sh"
ln -s scripts/middle.sh "$GAME_DIR/launch.sh"
before=$(e2e_listing "$GAME_DIR")

e2e_start_launcher
e2e_close_run_options
e2e_wait_until "the linked script to be written" -- \
    cmp -s "$GAME_DIR/saved/real.sh" <(printf '#!/bin/sh\r\nquorvane.exe -nocd')
[ "$(readlink "$GAME_DIR/launch.sh")" = scripts/middle.sh ] &&
    [ "$(readlink "$GAME_DIR/scripts/middle.sh")" = ../saved/real.sh ] ||
    e2e_fail "the links were replaced: $(ls -l "$GAME_DIR/launch.sh" "$GAME_DIR/scripts")"
e2e_expect_listing "$GAME_DIR" "$before"

rm "$GAME_DIR/launch.sh"
printf '#!/bin/sh\r\nquorvane.exe -packetload r\xe9play.pck' >"$GAME_DIR/launch.sh"
cp "$GAME_DIR/launch.sh" "$E2E_TMP/latin1.sh"
touch -d '2000-01-01' "$GAME_DIR/launch.sh"
e2e_close_run_options
e2e_wait_until "launch.sh to be written" -- test "$GAME_DIR/launch.sh" -nt "$E2E_TMP/latin1.sh"
e2e_expect_same_file "$E2E_TMP/latin1.sh" "$GAME_DIR/launch.sh"
e2e_click_button "Sta&rt game"
e2e_wait_file "$GAME_DIR/quorvane.log"
e2e_wait_until "the game to log its arguments" -- grep -q pck "$GAME_DIR/quorvane.log"
e2e_expect_content "$GAME_DIR/quorvane.log" $'-packetload r\xe9play.pck\n'

rm "$GAME_DIR/launch.sh" "$GAME_DIR/quorvane.log"
mkdir "$GAME_DIR/launch.sh"
printf 'kept' >"$GAME_DIR/launch.sh/inside"
before=$(e2e_listing "$GAME_DIR")
e2e_close_run_options
e2e_click_button "E&xit"
e2e_expect_exit 0
e2e_expect_listing "$GAME_DIR" "$before"
e2e_expect_content "$GAME_DIR/launch.sh/inside" "kept"
echo PASS
