#!/usr/bin/env bash
# The launcher run by a user whom file permissions stop. A write-protected "launch.sh" or
# "quorvane.cfg" in a folder open to all stays as it was when "Run &options" closes or "&Save" is
# answered Yes; a writable one in a folder where the user may make no file is written in place.
# Nothing is ever left beside them.
# shellcheck source=lib.sh
source "$E2E_LIB"

close_run_options() {
    e2e_click_button "Run &options"
    e2e_wait_window "Command line options"
    local dialog=$E2E_WINDOW
    e2e_send_keys "$dialog" Escape
    e2e_wait_window_gone "$dialog"
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

save_settings_with_yes() {
    e2e_click_button "Se&ttings"
    e2e_wait_window "Settings editor"
    local settings=$E2E_WINDOW
    e2e_send_keys "$settings" alt+s
    e2e_wait_window "Save Quorvane configuration"
    e2e_send_keys "$E2E_WINDOW" alt+y
    e2e_wait_window_gone "$settings"
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

expect_listing() {
    [ "$(ls -A "$GAME_DIR")" = "$1" ] || e2e_fail "the game folder holds $(ls -A "$GAME_DIR")"
}

e2e_game_folder
e2e_unprivileged
printf '#!/bin/sh\nquorvane.exe -nocd\n' >"$GAME_DIR/launch.sh"
printf 'LANGUAGE=fre\n' >"$GAME_DIR/quorvane.cfg"
chmod 444 "$GAME_DIR/launch.sh" "$GAME_DIR/quorvane.cfg"
chmod 777 "$GAME_DIR"
cp "$GAME_DIR/launch.sh" "$E2E_TMP/launch.sh"
cp "$GAME_DIR/quorvane.cfg" "$E2E_TMP/quorvane.cfg"
listing=$(ls -A "$GAME_DIR")

e2e_start_launcher
close_run_options
save_settings_with_yes
# The launcher takes the next click only once the save is over.
close_run_options
e2e_expect_same_file "$E2E_TMP/launch.sh" "$GAME_DIR/launch.sh"
e2e_expect_same_file "$E2E_TMP/quorvane.cfg" "$GAME_DIR/quorvane.cfg"
expect_listing "$listing"

chmod 755 "$GAME_DIR"
chmod 666 "$GAME_DIR/launch.sh" "$GAME_DIR/quorvane.cfg"
close_run_options
e2e_wait_until "launch.sh to be written in place" -- \
    cmp -s "$GAME_DIR/launch.sh" <(printf '#!/bin/sh\r\nquorvane.exe -nocd')
save_settings_with_yes
e2e_wait_until "quorvane.cfg to be written in place" -- \
    grep -q '^ATMOS_VOLUME=LOW$' "$GAME_DIR/quorvane.cfg"
head -1 "$GAME_DIR/quorvane.cfg" | grep -qx 'LANGUAGE=FRE' ||
    e2e_fail "quorvane.cfg holds $(cat "$GAME_DIR/quorvane.cfg")"
expect_listing "$listing"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
