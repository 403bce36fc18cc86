#!/usr/bin/env bash
# Installs what building, running and testing the launcher needs (Debian packages);
# with --list, only prints their names.
set -euo pipefail
packages=(cmake g++ make libwxgtk3.2-dev libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick xdg-utils openbox)
if [ "${1:-}" = --list ]; then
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
