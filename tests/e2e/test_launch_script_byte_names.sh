#!/usr/bin/env bash
# A "launch.sh" that links into a folder whose name the launcher's character set cannot hold: a
# Latin-1 byte, which is no UTF-8, and UTF-8, which the C locale does not know. Under a UTF-8
# locale and under the C locale, each close of "Run &options" writes the command line into the
# link's target byte for byte, the link staying a link.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
folders=($'r\xe9glages' $'r\xc3\xa9glages')
for folder in "${folders[@]}"; do
    mkdir "$GAME_DIR/$folder"
done
written=$'#!/bin/sh\r\nquorvane.exe -nocd -fps 25'

for locale in C.UTF-8 C; do
    export LC_ALL=$locale LANG=$locale
    e2e_start_launcher
    for folder in "${folders[@]}"; do
        target="$GAME_DIR/$folder/launch.sh"
        printf '#!/bin/sh\nquorvane.exe -nocd -fps 25\n' >"$target"
        ln -sfn "$folder/launch.sh" "$GAME_DIR/launch.sh"
        listing=$(e2e_listing "$GAME_DIR")
        e2e_close_run_options
        e2e_wait_until "launch.sh to be written in $folder under $locale" -- \
            cmp -s "$target" <(printf '%s' "$written")
        [ "$(readlink "$GAME_DIR/launch.sh")" = "$folder/launch.sh" ] ||
            e2e_fail "the link was replaced: $(ls -l "$GAME_DIR/launch.sh")"
        e2e_expect_listing "$GAME_DIR" "$listing"
    done
    e2e_click_button "E&xit"
    e2e_expect_exit 0
done
echo PASS
