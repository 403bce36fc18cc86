#!/usr/bin/env bash
# Starting programs from the real launcher: "R&eadme" and "&Log file" open their file with the
# "notepad.exe" found on PATH, started in the game folder.
# shellcheck source=lib.sh
source "$E2E_LIB"

e2e_game_folder
mkdir "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/notepad.exe" <<END
#!/bin/sh
printf '%s in %s\n' "\$*" "\$PWD" >>"$E2E_TMP/notepad.log"
END
chmod +x "$E2E_TMP/bin/notepad.exe"
export PATH="$E2E_TMP/bin:$PATH"

e2e_start_launcher

opened_lines() {
    [ "$(wc -l <"$E2E_TMP/notepad.log" 2>/dev/null || echo 0)" -ge "$1" ]
}

e2e_click_button "R&eadme"
e2e_wait_until "notepad.exe to open the readme" -- opened_lines 1
e2e_click_button "&Log file"
e2e_wait_until "notepad.exe to open the log" -- opened_lines 2
expected="quorvane_readme.txt in $GAME_DIR
quorvane.log in $GAME_DIR"
[ "$(cat "$E2E_TMP/notepad.log")" = "$expected" ] ||
    e2e_fail "notepad.exe was started as: $(cat "$E2E_TMP/notepad.log")"

e2e_click_button "E&xit"
e2e_expect_exit 0
echo PASS
