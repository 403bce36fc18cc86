#!/usr/bin/env bash
# Installation with the real launcher: "In&stallation", the Tarnhollow folder typed into the
# folder dialog, Yes: the fourteen files are in the game folder, byte for byte, and nothing else
# was left there.
# shellcheck source=lib.sh
source "$E2E_LIB"

tarnhollow_files="data/mirelot.dat data/quentar.dat data/ostwing.col data/ambrit.dat
    data/cindral.col data/tovesk.pal data/ulmarin.dat data/sarnet.pal data/ibrelle.pal
    data/wendrik0.dat data/wendrik1.dat sound/elcorin1.vxq sound/elcorin2.vxq sound/marshlin.vxq"

e2e_game_folder
before=$(cd "$GAME_DIR" && find . | sort)
e2e_start_launcher

e2e_install "$TARNHOLLOW_DIR"
# The copy runs after the box has gone, in list order.
e2e_wait_until "the copy of the last file" -- \
    cmp -s "$TARNHOLLOW_DIR/sound/marshlin.vxq" "$GAME_DIR/sound/marshlin.vxq"

for file in $tarnhollow_files; do
    e2e_expect_same_file "$TARNHOLLOW_DIR/$file" "$GAME_DIR/$file"
done
expected=$( (echo "$before"; for file in $tarnhollow_files; do echo "./$file"; done) | sort)
after=$(cd "$GAME_DIR" && find . | sort)
[ "$after" = "$expected" ] ||
    e2e_fail "the game folder is not as expected: $(diff <(echo "$expected") <(echo "$after"))"
e2e_find_window "Failed to copy files" "" && e2e_fail "the copy failure box is shown"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
