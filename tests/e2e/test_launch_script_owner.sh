#!/usr/bin/env bash
# A player's "launch.sh", with a second name, closed by "Run &options" of a launcher run as root:
# the script keeps its owner, group and permission bits and both names show the command line,
# so that the player's own launcher writes it again afterwards.
# shellcheck source=lib.sh
source "$E2E_LIB"

if [ "$(id -u)" -ne 0 ]; then
    echo "PASS (nothing checked: only root can give the game folder to another user)"
    exit 0
fi

e2e_game_folder
chmod 755 "$E2E_TMP"
printf '#!/bin/sh\nquorvane.exe -nocd\n' >"$GAME_DIR/launch.sh"
chmod 640 "$GAME_DIR/launch.sh"
ln "$GAME_DIR/launch.sh" "$GAME_DIR/saved.sh"
chown -R 65534:65534 "$GAME_DIR"
listing=$(e2e_listing "$GAME_DIR")
written=$'#!/bin/sh\r\nquorvane.exe -nocd'

# Closes "Run &options" in a new launcher and waits until launch.sh was written.
close_run_options_once() {
    touch "$E2E_TMP/reference"
    touch -d '2000-01-01' "$GAME_DIR/launch.sh"
    e2e_start_launcher
    e2e_close_run_options
    e2e_wait_until "launch.sh to be written" -- test "$GAME_DIR/launch.sh" -nt "$E2E_TMP/reference"
    e2e_click_button "E&xit"
    e2e_expect_exit 0
    e2e_expect_content "$GAME_DIR/launch.sh" "$written"
    e2e_expect_content "$GAME_DIR/saved.sh" "$written"
    [ "$(stat -c '%u:%g %a %h' "$GAME_DIR/launch.sh")" = "65534:65534 640 2" ] ||
        e2e_fail "launch.sh is now $(stat -c '%U:%G %a, %h names' "$GAME_DIR/launch.sh")"
    e2e_expect_listing "$GAME_DIR" "$listing"
}

close_run_options_once
e2e_unprivileged
close_run_options_once
echo PASS
