#!/usr/bin/env bash
# Installs what building, running and testing the launcher needs (Debian packages); with
# --tests, also what only the tests need (Wine, the cross compiler for their Windows program,
# and a window manager); with --list, only prints the names.
set -euo pipefail
packages=(cmake g++ make libwxgtk3.2-dev libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick xdg-utils)
list=false
for argument in "$@"; do
    case $argument in
    --tests) packages+=(wine gcc-mingw-w64-x86-64 openbox) ;;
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
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
