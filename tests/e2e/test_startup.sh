#!/usr/bin/env bash
# Start-up of the real launcher: one undecorated 480 x 360 main window centred on the screen,
# showing the picture; "E&xit" ends the process with status 0; the help switch and an unknown
# argument end it with the usage text and no window, while "--verbose" is accepted.
# shellcheck source=lib.sh
source "$E2E_LIB"

# Everything but the picture: the seven buttons and the message panel.
controls="rectangle 24,320 119,349 rectangle 192,320 287,349 rectangle 360,320 455,349
          rectangle 320,40 415,69 rectangle 320,80 415,109 rectangle 60,40 155,69
          rectangle 60,80 155,109 rectangle 96,180 383,299"

shows_picture() {
    local shot=$1 error
    convert "$shot" -fill black -draw "$controls" "$E2E_TMP/shown.png"
    convert "$GAME_DIR/launchermn.jpg" -fill black -draw "$controls" "$E2E_TMP/expected.png"
    error=$(compare -metric RMSE "$E2E_TMP/shown.png" "$E2E_TMP/expected.png" null: 2>&1 || true)
    awk -v e="$error" 'BEGIN { gsub(/.*\(|\).*/, "", e); exit !(e < 0.01) }'
}

picture_on_screen() {
    shows_picture "$(e2e_screenshot main-window "$LAUNCHER_WINDOW")"
}

launcher_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$LAUNCHER_PID" --name . 2>/dev/null); do
        [ "$(xdotool getwindowname "$id")" = "Quorvane Launcher" ] && echo "$id"
    done
}

e2e_game_folder
e2e_start_launcher

[ "$(launcher_windows | wc -l)" -eq 1 ] || e2e_fail "not exactly one window: $(launcher_windows)"

read -r x y width height <<<"$(e2e_geometry "$LAUNCHER_WINDOW")"
read -r screen_width screen_height <<<"$(e2e_screen_size)"
[ "$width x $height" = "480 x 360" ] || e2e_fail "window is $width x $height"
[ "$x,$y" = "$(((screen_width - 480) / 2)),$(((screen_height - 360) / 2))" ] ||
    e2e_fail "window at $x,$y is not centred on the $screen_width x $screen_height screen"

# Motif hints: flags, functions, decorations, ...; the decorations flag is set and none asked.
read -r flags _ decorations _ <<<"$(xprop -id "$LAUNCHER_WINDOW" _MOTIF_WM_HINTS |
    sed 's/.*= //; s/,//g')"
if [ $((flags & 2)) -eq 0 ] || [ "$decorations" != 0x0 ]; then
    e2e_fail "the window asks for decorations: $(xprop -id "$LAUNCHER_WINDOW" _MOTIF_WM_HINTS)"
fi

e2e_wait_until "the picture to be shown around the controls" -- picture_on_screen

e2e_click_button "E&xit"
e2e_expect_exit 0

# The framework's verbose switch is accepted.
e2e_start_launcher --verbose
e2e_click_button "E&xit"
e2e_expect_exit 0

# A window would keep the launcher running: ending by itself shows that none was opened.
while read -r argument report; do
    e2e_run_launcher "$argument"
    grep -qF "$report" "$E2E_OUTPUT" || e2e_fail "no \"$report\" for \"$argument\""
    grep -q "^Usage: quorvane-launcher" "$E2E_OUTPUT" || e2e_fail "no usage text for \"$argument\""
done <<'END'
--help Usage:
-h Usage:
launchermn.jpg Unexpected parameter 'launchermn.jpg'
--fullscreen Unknown long option 'fullscreen'
END
echo PASS
