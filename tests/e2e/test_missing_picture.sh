#!/usr/bin/env bash
# Started in a folder without "launchermn.jpg": the framework reports the picture in its own
# message box before the window opens; once it is answered, the main window works all the same,
# its controls on the plain background.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder --empty
e2e_spawn_launcher
e2e_wait_window "Quorvane-launcher Error"
box=$E2E_WINDOW
e2e_screenshot report "$box" >/dev/null
e2e_send_keys "$box" Return
e2e_wait_window_gone "$box"

e2e_wait_window "Quorvane Launcher"
LAUNCHER_WINDOW=$E2E_WINDOW

# One colour between the upper buttons, and one left of the message panel: no picture there.
plain_background() {
    local shot region
    shot=$(e2e_screenshot main-window "$LAUNCHER_WINDOW")
    for region in 150x60+160+110 60x200+10+115; do
        [ "$(convert "$shot" -crop "$region" +repage -unique-colors -format %w info:)" = 1 ] ||
            return 1
    done
}
e2e_wait_until "the window's plain background" -- plain_background

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
