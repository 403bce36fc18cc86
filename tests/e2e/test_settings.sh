#!/usr/bin/env bash
# The settings editor on a hand-edited "quorvane.cfg": "Se&ttings" opens it with a title bar but
# no close box and no window menu; "&Save", Yes: the file then holds the eleven keys in their file
# forms, with the comment, the unknown key and the backslashes of the install path as they were.
# Showing it makes the toolkit print no warning.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
printf '%s\n' \
    '# Quorvane settings, edited by hand' \
    'INSTALL_PATH=C:\Games\Quorvane' \
    'LANGUAGE=ger' \
    'WINDOW_X=20' \
    'SCREENSHOT=hsi' >"$GAME_DIR/quorvane.cfg"
cp "$GAME_DIR/quorvane.cfg" "$E2E_TMP/original.cfg"
printf '%s\n' \
    '# Quorvane settings, edited by hand' \
    'INSTALL_PATH=C:\Games\Quorvane' \
    'LANGUAGE=GER' \
    'WINDOW_X=20' \
    'SCREENSHOT=HSI' \
    'FRONTEND_RES=640x480x32 640x480x32 640x480x32' \
    'INGAME_RES=640x480x32 1024x768x32' \
    'POINTER_SENSITIVITY=100' \
    'CENSORSHIP=OFF' \
    'RESIZE_MOVIES=OFF' \
    'ATMOSPHERIC_SOUNDS=OFF' \
    'ATMOS_FREQUENCY=LOW' \
    'ATMOS_VOLUME=LOW' >"$E2E_TMP/expected.cfg"

e2e_start_launcher
e2e_click_button "Se&ttings"
e2e_wait_window "Settings editor"
settings=$E2E_WINDOW
e2e_expect_same_file "$E2E_TMP/original.cfg" "$GAME_DIR/quorvane.cfg"

# Motif hints: flags, functions, decorations, ...
read -r flags functions decorations _ <<<"$(xprop -id "$settings" _MOTIF_WM_HINTS |
    sed 's/.*= //; s/,//g')"
if [ $((flags & 3)) -ne 3 ] || [ $((functions & 32)) -ne 0 ] || [ $((decorations & 8)) -eq 0 ] ||
    [ $((decorations & 16)) -ne 0 ]; then
    e2e_fail "not a title bar without close box and menu: $(xprop -id "$settings" _MOTIF_WM_HINTS)"
fi

e2e_send_keys "$settings" alt+s
e2e_wait_window "Save Quorvane configuration"
e2e_send_keys "$E2E_WINDOW" alt+y
e2e_wait_window_gone "$settings"

e2e_wait_until "the file to be written" -- grep -q '^ATMOS_VOLUME=' "$GAME_DIR/quorvane.cfg"
e2e_expect_same_file "$E2E_TMP/expected.cfg" "$GAME_DIR/quorvane.cfg"
e2e_expect_quiet_toolkit

e2e_click_button "E&xit"
e2e_expect_exit 0
