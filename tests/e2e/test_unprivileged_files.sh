#!/usr/bin/env bash
# The launcher run by a user whom file permissions stop. A write-protected "launch.sh" or
# "quorvane.cfg" in a folder open to all stays as it was when "Run &options" closes or "&Save" is
# answered Yes; a writable one in a folder where the user may make no file is written in place.
# Nothing is ever left beside them.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
e2e_unprivileged
printf '#!/bin/sh\nquorvane.exe -nocd\n' >"$GAME_DIR/launch.sh"
printf 'LANGUAGE=fre\n' >"$GAME_DIR/quorvane.cfg"
chmod 444 "$GAME_DIR/launch.sh" "$GAME_DIR/quorvane.cfg"
chmod 777 "$GAME_DIR"
cp "$GAME_DIR/launch.sh" "$E2E_TMP/launch.sh"
cp "$GAME_DIR/quorvane.cfg" "$E2E_TMP/quorvane.cfg"
listing=$(e2e_listing "$GAME_DIR")

e2e_start_launcher
e2e_close_run_options
e2e_save_settings
# The launcher takes the next click only once the save is over.
e2e_close_run_options
e2e_expect_same_file "$E2E_TMP/launch.sh" "$GAME_DIR/launch.sh"
e2e_expect_same_file "$E2E_TMP/quorvane.cfg" "$GAME_DIR/quorvane.cfg"
e2e_expect_listing "$GAME_DIR" "$listing"

chmod 755 "$GAME_DIR"
chmod 666 "$GAME_DIR/launch.sh" "$GAME_DIR/quorvane.cfg"
e2e_close_run_options
e2e_wait_until "launch.sh to be written in place" -- \
    cmp -s "$GAME_DIR/launch.sh" <(printf '#!/bin/sh\r\nquorvane.exe -nocd')
e2e_save_settings
e2e_wait_until "quorvane.cfg to be written in place" -- \
    grep -q '^ATMOS_VOLUME=LOW$' "$GAME_DIR/quorvane.cfg"
head -1 "$GAME_DIR/quorvane.cfg" | grep -qx 'LANGUAGE=FRE' ||
    e2e_fail "quorvane.cfg holds $(cat "$GAME_DIR/quorvane.cfg")"
e2e_expect_listing "$GAME_DIR" "$listing"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
