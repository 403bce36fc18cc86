#!/usr/bin/env bash
# Installation from a Tarnhollow CD as it comes: the folder VORGAN with every name in upper case
# and nothing writable. With the real launcher, run as an ordinary user, it installs into an
# ordinary game folder, under the names as the game spells them, and into a game folder whose own
# names are upper case, into its folders and over its files there: no second, lower-case folder
# appears; a file that is not there yet takes the name as the game spells it. After each
# installation the game is ready, and "Sta&rt game" starts it.
# shellcheck source=lib.sh
source "$E2E_LIB"

tarnhollow_files="data/mirelot.dat data/quentar.dat data/ostwing.col data/ambrit.dat
    data/cindral.col data/tovesk.pal data/ulmarin.dat data/sarnet.pal data/ibrelle.pal
    data/wendrik0.dat data/wendrik1.dat sound/elcorin1.vxq sound/elcorin2.vxq sound/marshlin.vxq"

upper() {
    tr '[:lower:]' '[:upper:]' <<<"$1"
}

# Each Tarnhollow file of the CD is in the game folder under the name that the function gives.
holds_cd_files() {
    local file
    for file in $tarnhollow_files; do
        cmp -s "$vorgan/$(upper "$file")" "$GAME_DIR/$("$1" "$file")" || return 1
    done
}

copy_ended() {
    holds_cd_files "$1" || e2e_find_window "Failed to copy files" ""
}

# Installs from the CD and expects its files under the names that the function gives, read-only.
install_expecting() {
    e2e_install "$vorgan"
    e2e_wait_until "the copy from the CD" -- copy_ended "$1"
    ! e2e_find_window "Failed to copy files" "" || e2e_fail "the copy failure box is shown"
    local file installed
    for file in $tarnhollow_files; do
        installed=$GAME_DIR/$("$1" "$file")
        [ "$(stat -c %a "$installed")" = 444 ] ||
            e2e_fail "$installed is not read-only: $(stat -c %a "$installed")"
    done
}

started_with() {
    grep -qx -- "$1" "$GAME_DIR/quorvane.log" 2>/dev/null
}

start_game_and_exit() {
    e2e_click_button "Sta&rt game"
    e2e_wait_until "the game to start" -- started_with "$1"
    e2e_click_button "E&xit"
    e2e_expect_exit 0
}

as_listed() {
    echo "$1"
}

# The game folder's own folders, and its own file where it has one; else the name as listed.
in_upper_folders() {
    if [ "$1" = data/mirelot.dat ]; then
        upper "$1"
    else
        echo "$(upper "$(dirname "$1")")/$(basename "$1")"
    fi
}

e2e_game_folder
vorgan=$E2E_TMP/cd/VORGAN
for file in $tarnhollow_files; do
    mkdir -p "$vorgan/$(dirname "$(upper "$file")")"
    printf 'Tarnhollow CD: %s\n' "$file" >"$vorgan/$(upper "$file")"
done
chmod -R a-w "$E2E_TMP/cd"

upper_game=$E2E_TMP/upper-game
cp -R "$GAME_DIR" "$upper_game"
e2e_upper_case "$upper_game"/{data,ldata,qvdata,sound,quorvane.exe}
printf 'an earlier release\n' >"$upper_game/DATA/MIRELOT.DAT"
chmod a-w "$upper_game/DATA/MIRELOT.DAT"
printf '#!/bin/sh\r\nQUORVANE.EXE -upper' >"$upper_game/launch.sh"

e2e_unprivileged
[ "$(id -u)" != 0 ] || chown -R nobody: "$GAME_DIR" "$upper_game"

before=$(e2e_listing "$GAME_DIR")
e2e_start_launcher
install_expecting as_listed
# shellcheck disable=SC2086 # the list is split into its names
e2e_expect_listing "$GAME_DIR" "$( (echo "$before"; printf './%s\n' $tarnhollow_files) | sort)"
start_game_and_exit ""

GAME_DIR=$upper_game
before=$(e2e_listing "$GAME_DIR")
e2e_start_launcher
install_expecting in_upper_folders
expected=$( (
    echo "$before"
    for file in $tarnhollow_files; do echo "./$(in_upper_folders "$file")"; done
) | sort -u)
e2e_expect_listing "$GAME_DIR" "$expected"
start_game_and_exit "-upper"
echo PASS
