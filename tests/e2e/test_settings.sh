#!/usr/bin/env bash
# The settings editor on a hand-edited "quorvane.cfg": "Se&ttings", "&Save", Yes. The file then
# holds the eleven keys in their file forms, the comment, the unknown key and the backslashes of
# the install path just as they were.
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

e2e_send_keys "$settings" alt+s
e2e_wait_window "Save Quorvane configuration"
e2e_send_keys "$E2E_WINDOW" alt+y
e2e_wait_window_gone "$settings"

e2e_wait_until "the file to be written" -- grep -q '^ATMOS_VOLUME=' "$GAME_DIR/quorvane.cfg"
e2e_expect_same_file "$E2E_TMP/expected.cfg" "$GAME_DIR/quorvane.cfg"

e2e_click_button "E&xit"
e2e_expect_exit 0
