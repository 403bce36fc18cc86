#!/usr/bin/env bash
# "quorvane.cfg" as users keep it: a file saved by a Windows editor in UTF-16 with its mark and
# CR LF lines, holding every key in its file form, a reference to the environment, blanks after
# '=', a line without a name and a section, comes back byte for byte from "&Save" and Yes
# without edits. An empty file saved as Unicode, only its mark, takes the eleven keys after the
# mark in its encoding. A linked file stays linked, its target getting the content.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
{
    printf '\xff\xfe'
    printf '%s\r\n' \
        '# R''églages' \
        'INSTALL_PATH=$HOME\Jeux\$Quorvane' \
        'LANGUAGE = FRE' \
        'SCREENSHOT=HSI' \
        'FRONTEND_RES=1366x768x32 640x480x32 1440x900x32' \
        'INGAME_RES=1366x768x32 1920x1080x32' \
        'POINTER_SENSITIVITY=150' \
        'CENSORSHIP=ON' \
        'RESIZE_MOVIES=OFF' \
        'ATMOSPHERIC_SOUNDS=ON' \
        'ATMOS_FREQUENCY=MEDIUM' \
        'ATMOS_VOLUME=HIGH' \
        '=no name' \
        '[Multiplayer]' \
        'PORT=7777' | iconv -f UTF-8 -t UTF-16LE
} >"$GAME_DIR/quorvane.cfg"
cp "$GAME_DIR/quorvane.cfg" "$E2E_TMP/original.cfg"
touch -d '2000-01-01' "$GAME_DIR/quorvane.cfg"
before=$(e2e_listing "$GAME_DIR")

e2e_start_launcher
e2e_save_settings
e2e_wait_until "the file to be written" -- test "$GAME_DIR/quorvane.cfg" -nt "$E2E_TMP/original.cfg"
e2e_expect_same_file "$E2E_TMP/original.cfg" "$GAME_DIR/quorvane.cfg"
e2e_expect_listing "$GAME_DIR" "$before"

printf '\xff\xfe' >"$GAME_DIR/quorvane.cfg"
{
    printf '\xff\xfe'
    printf '%s\n' \
        'INSTALL_PATH=./' \
        'LANGUAGE=ENG' \
        'SCREENSHOT=BMP' \
        'FRONTEND_RES=640x480x32 640x480x32 640x480x32' \
        'INGAME_RES=640x480x32 1024x768x32' \
        'POINTER_SENSITIVITY=100' \
        'CENSORSHIP=OFF' \
        'RESIZE_MOVIES=OFF' \
        'ATMOSPHERIC_SOUNDS=OFF' \
        'ATMOS_FREQUENCY=LOW' \
        'ATMOS_VOLUME=LOW' | iconv -f UTF-8 -t UTF-16LE
} >"$E2E_TMP/expected.cfg"
e2e_save_settings
more_than_a_mark() {
    [ "$(stat -c %s "$GAME_DIR/quorvane.cfg")" -gt 2 ]
}
e2e_wait_until "the file of only a mark to be written" -- more_than_a_mark
e2e_expect_same_file "$E2E_TMP/expected.cfg" "$GAME_DIR/quorvane.cfg"

mkdir "$GAME_DIR/settings"
mv "$GAME_DIR/quorvane.cfg" "$GAME_DIR/settings/mine.cfg"
printf 'LANGUAGE=ger\n' >"$GAME_DIR/settings/mine.cfg"
ln -s settings/mine.cfg "$GAME_DIR/quorvane.cfg"
e2e_save_settings
e2e_wait_until "the linked file to be written" -- grep -q '^ATMOS_VOLUME=' "$GAME_DIR/settings/mine.cfg"
[ "$(readlink "$GAME_DIR/quorvane.cfg")" = settings/mine.cfg ] ||
    e2e_fail "the link was replaced: $(ls -l "$GAME_DIR/quorvane.cfg")"
head -1 "$GAME_DIR/settings/mine.cfg" | grep -qx 'LANGUAGE=GER' ||
    e2e_fail "the linked file holds $(cat "$GAME_DIR/settings/mine.cfg")"
[ "$(ls "$GAME_DIR/settings")" = mine.cfg ] || e2e_fail "left in settings: $(ls "$GAME_DIR/settings")"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
