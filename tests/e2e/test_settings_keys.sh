#!/usr/bin/env bash
# "quorvane.cfg" with keys written in other cases, keys after a "[]" that leads back from a
# section, and lines that end differently: "Se&ttings", "&Save" and Yes read the user's values,
# rewrite the user's own lines and add the missing keys after the last of them, with the line
# end of the line before.
# shellcheck source=lib.sh
source "$E2E_LIB"

# The keys that Yes adds to a file holding LANGUAGE alone (and CENSORSHIP with "censored"), each
# line ending with the given end; sets $ADDED.
added_keys() {
    local end=$1 keys=(
        'INSTALL_PATH=./'
        'SCREENSHOT=BMP'
        'FRONTEND_RES=640x480x32 640x480x32 640x480x32'
        'INGAME_RES=640x480x32 1024x768x32'
        'POINTER_SENSITIVITY=100'
        'CENSORSHIP=OFF'
        'RESIZE_MOVIES=OFF'
        'ATMOSPHERIC_SOUNDS=OFF'
        'ATMOS_FREQUENCY=LOW'
        'ATMOS_VOLUME=LOW')
    [ "${2:-}" != censored ] || unset 'keys[5]'
    printf -v ADDED "%s$end" "${keys[@]}"
}

# Saves the settings on a file of the content and expects the file to hold the text.
expect_saved() {
    printf '%s' "$1" >"$GAME_DIR/quorvane.cfg"
    e2e_save_settings
    e2e_wait_until "the file to be written" -- grep -q '^ATMOS_VOLUME=' "$GAME_DIR/quorvane.cfg"
    e2e_expect_content "$GAME_DIR/quorvane.cfg" "$2"
}

e2e_game_folder
e2e_start_launcher

# French and the censorship stay as the user has them: Yes would write ENG and OFF had the dialog
# not shown them, and a second line of either would hide the user's own.
added_keys '\n' censored
expect_saved $'# mine\nlanguage=FRE\nCensorship=on\n' $'# mine\nlanguage=FRE\nCensorship=ON\n'"$ADDED"
added_keys '\n'
expect_saved $'language=fre\n' $'language=FRE\n'"$ADDED"

# Italian is read after "[]", and the keys go after it, none into the section before.
expect_saved $'[VIDEO]\nB=2\n[]\nLANGUAGE=ITA\n' $'[VIDEO]\nB=2\n[]\nLANGUAGE=ITA\n'"$ADDED"

# A file edited on two systems.
added_keys '\r\n'
expect_saved $'LANGUAGE=FRE\r\n# c\nKEYBOARD=102\r\n[Net]\nPORT=7777\n' \
    $'LANGUAGE=FRE\r\n# c\nKEYBOARD=102\r\n'"$ADDED"$'[Net]\nPORT=7777\n'

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
