#!/usr/bin/env bash
# On a desktop, where a window manager frames the windows, the first display of "Run &options",
# of "Se&ttings" and of the folder dialog of "In&stallation" makes the toolkit print no critical
# (which ends the launcher here) and no warning, and the two editors show the whole of their
# fitted layout, as they do without a window manager.
# shellcheck source=lib.sh
source "$E2E_LIB"

# The client area of the window's first display, as "WIDTH HEIGHT".
client_size() {
    local geometry
    read -r _ _ geometry <<<"$(e2e_geometry "$1")"
    echo "$geometry"
}

# Opens "Se&ttings", keeps its client size in $settings_size, and closes it with "&Save" and Yes.
measure_settings() {
    e2e_click_button "Se&ttings"
    e2e_wait_window "Settings editor"
    local settings=$E2E_WINDOW
    settings_size=$(client_size "$settings")
    e2e_send_keys "$settings" alt+s
    e2e_wait_window "Save Quorvane configuration"
    e2e_send_keys "$E2E_WINDOW" alt+y
    e2e_wait_window_gone "$settings"
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

e2e_game_folder
e2e_start_launcher
e2e_click_button "Run &options"
e2e_wait_window "Command line options"
bare_size=$(client_size "$E2E_WINDOW")
e2e_send_keys "$E2E_WINDOW" Escape
e2e_wait_window_gone "$E2E_WINDOW"
xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
measure_settings
bare_settings_size=$settings_size
e2e_click_button "E&xit"
e2e_expect_exit 0

e2e_window_manager
e2e_start_launcher
e2e_click_button "Run &options"
e2e_wait_window "Command line options"
dialog=$E2E_WINDOW
[ "$(client_size "$dialog")" = "$bare_size" ] ||
    e2e_fail "the dialog is $(client_size "$dialog") inside its frame, not $bare_size"
e2e_send_keys "$dialog" Escape
e2e_wait_window_gone "$dialog"
xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
measure_settings
[ "$settings_size" = "$bare_settings_size" ] ||
    e2e_fail "the settings are $settings_size inside their frame, not $bare_settings_size"
e2e_click_button "In&stallation"
e2e_wait_window 'Select "vorgan" folder with original Tarnhollow files'
folder_dialog=$E2E_WINDOW
e2e_send_keys "$folder_dialog" Escape
e2e_wait_window_gone "$folder_dialog"
xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
e2e_expect_quiet_toolkit

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
