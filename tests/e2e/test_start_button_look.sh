#!/usr/bin/env bash
# The look of "Sta&rt game" on the screen follows its state: while the Tarnhollow files are
# missing its label is grey on black, once they are there it is white like the other buttons,
# and when a basic file goes again the status check after the run-options dialog dims it again.
# shellcheck source=lib.sh
source "$E2E_LIB"

# The brightest pixel (0 to 255) of a button's label, from a screenshot of the main window.
label_brightness() {
    local x y
    read -r x y <<<"$(e2e_button_position "$1")"
    convert "$(e2e_screenshot "$2" "$LAUNCHER_WINDOW")" -crop "96x30+$x+$y" \
        -format '%[fx:round(255*maxima)]' info:
}

# Grey (128) with its antialiased edges, not white and not missing.
start_dimmed() {
    local brightness
    brightness=$(label_brightness "Sta&rt game" start-dimmed)
    [ "$brightness" -ge 96 ] && [ "$brightness" -le 160 ]
}

start_white() {
    [ "$(label_brightness "Sta&rt game" start-white)" -ge 240 ]
}

e2e_game_folder
e2e_start_launcher
e2e_wait_until "a dimmed Sta&rt game while the Tarnhollow files are missing" -- start_dimmed
[ "$(label_brightness "E&xit" exit)" -ge 240 ] || e2e_fail "E&xit is not white"

cp -R "$TARNHOLLOW_DIR/." "$GAME_DIR"
e2e_close_run_options
e2e_wait_until "a white Sta&rt game once the files are there" -- start_white

rm "$GAME_DIR/data/mirelot.dat"
e2e_close_run_options
e2e_wait_until "a dimmed Sta&rt game once a basic file is gone" -- start_dimmed

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
