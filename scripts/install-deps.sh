#!/usr/bin/env bash
# Installs what building, running and testing the launcher needs (Debian packages); with
# --tests, also what only the tests need (Wine with its 32-bit part, which the real game needs,
# the cross compilers for their 32-bit and 64-bit Windows programs, a window manager, and the
# tools that make small file systems); with --list, only prints the names.
set -euo pipefail
packages=(cmake g++ make libwxgtk3.2-dev libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick xdg-utils)
list=false
for argument in "$@"; do
    case $argument in
    # wine64 by name: apt takes wine32 alone as enough for wine, and the 64-bit test program
    # would not start. e2fsprogs makes the small file systems of the full-disk tests.
    --tests) packages+=(wine wine32:i386 wine64 gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 openbox
                        e2fsprogs mount) ;;
    --list) list=true ;;
    *) echo "usage: install-deps.sh [--tests] [--list]" >&2; exit 2 ;;
    esac
done
if $list; then
    echo "${packages[@]}"
    exit 0
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# apt knows i386 packages such as wine32:i386 only once dpkg has the architecture, and only
# after the update below.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update
# Through env, as sudo does not pass the variable on.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
