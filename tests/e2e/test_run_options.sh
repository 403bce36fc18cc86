#!/usr/bin/env bash
# "Run &options" opens the dialog "Command line options", with a title bar and a sizing border
# but no close box and no window menu; closing it with Escape stores the command line in
# launch.sh as "#!/bin/sh", CR LF and the line; the next display reads the script again, and the
# next close writes it back in that form. No display makes the toolkit print a warning.
# shellcheck source=lib.sh
source "$E2E_LIB"

open_run_options() {
    e2e_click_button "Run &options"
    e2e_wait_window "Command line options"
    dialog=$E2E_WINDOW
}

close_with_escape() {
    e2e_send_keys "$dialog" Escape
    e2e_wait_window_gone "$dialog"
    # A click where the pointer already rests would wait for a move that never comes.
    xdotool mousemove --window "$LAUNCHER_WINDOW" 0 0
}

# Motif hints: flags, functions, decorations, ...: move and resize only; border, resize handles
# and title only.
expect_title_and_border_only() {
    local flags functions decorations
    read -r flags functions decorations _ <<<"$(xprop -id "$dialog" _MOTIF_WM_HINTS |
        sed 's/.*= //; s/,//g')"
    [ $((flags & 3)) -eq 3 ] && [ "$functions" = 0x6 ] && [ "$decorations" = 0xe ] ||
        e2e_fail "the dialog's window hints: $(xprop -id "$dialog" _MOTIF_WM_HINTS)"
}

expect_script() {
    printf '#!/bin/sh\r\n%s' "$1" >"$E2E_TMP/expected.sh"
    e2e_wait_until "launch.sh to be written" -- test -s "$GAME_DIR/launch.sh"
    e2e_expect_same_file "$E2E_TMP/expected.sh" "$GAME_DIR/launch.sh"
}

e2e_game_folder
e2e_start_launcher
[ ! -e "$GAME_DIR/launch.sh" ] || e2e_fail "launch.sh exists before the dialog was closed"

open_run_options
expect_title_and_border_only
close_with_escape
expect_script "quorvane.exe"

printf '#!/bin/sh\n# edited by hand\nquorvane_hvlog.exe -nocd -fps 30\n' >"$GAME_DIR/launch.sh"
open_run_options
close_with_escape
expect_script "quorvane_hvlog.exe -nocd -fps 30"
e2e_expect_quiet_toolkit

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
