#!/usr/bin/env bash
# Installs the Debian 12 packages Velquin needs to build, test and run,
# when any is missing. Works as root or as a user with sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang-format pkg-config
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-declarative-private-dev qt6-svg-dev
    qt6-httpserver-dev qt6-websockets-dev
    qcoro-qt6-dev qtkeychain-qt6-dev libglib2.0-dev libsimdjson-dev libqt6sql6-sqlite libxcb1-dev
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
    qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qtqml-models
    qt6-translations-l10n
    libgl1-mesa-dri fonts-noto-cjk fonts-manrope fonts-jetbrains-mono python3-fonttools python3-brotli
    librsvg2-bin
    xvfb xauth dbus gnome-keyring dconf-service dconf-cli gsettings-desktop-schemas libsecret-tools trayer iproute2 iptables nftables libnetfilter-queue-dev python3 curl v2ray
    at-spi2-core python3-pyatspi python3-xlib xdotool
    desktop-file-utils appstream dpkg-dev file lintian
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
