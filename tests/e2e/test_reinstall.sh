#!/usr/bin/env bash
# A second installation over the read-only files of the first, with the real launcher run as an
# ordinary user (root would write read-only files anyway): two releases of the Tarnhollow files,
# read-only as on a CD, are installed one after the other. After each, the game folder holds that
# release's files byte for byte, read-only, and nothing else was left there; a temporary file
# that a crashed earlier run left beside a destination, under this launcher's process id, does
# not stop the copy.
# shellcheck source=lib.sh
source "$E2E_LIB"

tarnhollow_files="data/mirelot.dat data/quentar.dat data/ostwing.col data/ambrit.dat
    data/cindral.col data/tovesk.pal data/ulmarin.dat data/sarnet.pal data/ibrelle.pal
    data/wendrik0.dat data/wendrik1.dat sound/elcorin1.vxq sound/elcorin2.vxq sound/marshlin.vxq"

e2e_game_folder
second_release=$E2E_TMP/second-release
cp -R "$TARNHOLLOW_DIR" "$second_release"
for file in $tarnhollow_files; do
    printf 'second release of %s\n' "$file" >>"$second_release/$file"
done
chmod -R a-w "$TARNHOLLOW_DIR" "$second_release"

e2e_unprivileged
[ "$(id -u)" != 0 ] || chown -R nobody: "$GAME_DIR"

holds_release() {
    local file
    for file in $tarnhollow_files; do
        cmp -s "$1/$file" "$GAME_DIR/$file" || return 1
    done
}

failure_box_shown() {
    e2e_find_window "Failed to copy files" ""
}

copy_ended() {
    holds_release "$1" || failure_box_shown
}

install_from() {
    e2e_install "$1"
    e2e_wait_until "the copy from $1" -- copy_ended "$1"
    ! failure_box_shown || e2e_fail "the copy failure box is shown"

    local file
    for file in $tarnhollow_files; do
        e2e_expect_same_file "$1/$file" "$GAME_DIR/$file"
        [ "$(stat -c %a "$GAME_DIR/$file")" = 444 ] ||
            e2e_fail "$file is not read-only: $(stat -c %a "$GAME_DIR/$file")"
    done
}

before=$(e2e_listing "$GAME_DIR")
e2e_start_launcher
stale=data/mirelot.dat.$LAUNCHER_PID.tmp
printf 'left by a crash' >"$GAME_DIR/$stale"
chmod a-w "$GAME_DIR/$stale"

install_from "$TARNHOLLOW_DIR"
install_from "$second_release"

# shellcheck disable=SC2086 # the list is split into its names
expected=$( (echo "$before"; echo "./$stale"; printf './%s\n' $tarnhollow_files) | sort)
e2e_expect_listing "$GAME_DIR" "$expected"
e2e_expect_content "$GAME_DIR/$stale" 'left by a crash'

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
