#!/usr/bin/env bash
# On a desktop, where a window manager frames the windows, the first display of "Run &options",
# of "Se&ttings" and of the folder dialog of "In&stallation" makes the toolkit print no critical
# (which ends the launcher here) and no warning, and "Run &options" shows the whole of its fitted
# layout.
# shellcheck source=lib.sh
source "$E2E_LIB"

# The client area of the window's first display, as "WIDTH HEIGHT".
client_size() {
    local geometry
    read -r _ _ geometry <<<"$(e2e_geometry "$1")"
    echo "$geometry"
}

e2e_game_folder
e2e_start_launcher
e2e_click_button "Run &options"
e2e_wait_window "Command line options"
bare_size=$(client_size "$E2E_WINDOW")
e2e_send_keys "$E2E_WINDOW" Escape
e2e_wait_window_gone "$E2E_WINDOW"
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
e2e_save_settings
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
