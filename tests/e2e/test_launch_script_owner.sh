#!/usr/bin/env bash
# A player's "launch.sh" closed by "Run &options" of a launcher run as root, alone and with a
# second name: the script keeps its owner, group and permission bits and every name shows the
# command line, so that the player's own launcher writes it again afterwards.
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
chown -R 65534:65534 "$GAME_DIR"
written=$'#!/bin/sh\r\nquorvane.exe -nocd'

# Closes "Run &options" in a new launcher, waits until launch.sh was written and checks it under
# each of its names.
close_run_options_once() {
    local names=("$@") name
    local listing
    listing=$(e2e_listing "$GAME_DIR")
    touch "$E2E_TMP/reference"
    touch -d '2000-01-01' "$GAME_DIR/launch.sh"
    e2e_start_launcher
    e2e_close_run_options
    e2e_wait_until "launch.sh to be written" -- test "$GAME_DIR/launch.sh" -nt "$E2E_TMP/reference"
    e2e_click_button "E&xit"
    e2e_expect_exit 0
    for name in "${names[@]}"; do
        e2e_expect_content "$GAME_DIR/$name" "$written"
    done
    [ "$(stat -c '%u:%g %a %h' "$GAME_DIR/launch.sh")" = "65534:65534 640 ${#names[@]}" ] ||
        e2e_fail "launch.sh is now $(stat -c '%U:%G %a, %h names' "$GAME_DIR/launch.sh")"
    e2e_expect_listing "$GAME_DIR" "$listing"
}

close_run_options_once launch.sh
ln "$GAME_DIR/launch.sh" "$GAME_DIR/saved.sh"
close_run_options_once launch.sh saved.sh
e2e_unprivileged
close_run_options_once launch.sh saved.sh
echo PASS
