#!/bin/sh
# Installs the Debian packages that building, running and testing Quillfold need.
# Does nothing when every package is already present.
set -e

PACKAGES="
build-essential
cmake
pkg-config
qtbase5-dev
qtbase5-dev-tools
libqt5webkit5-dev
libxml2-dev
libqt5svg5-dev
qt5-image-formats-plugins
libquazip1-qt5-dev
libhunspell-dev
hunspell-en-us
hunspell-ru
qttools5-dev
qttools5-dev-tools
qttranslations5-l10n
libjs-jquery
tango-icon-theme
adwaita-icon-theme
breeze-icon-theme
librsvg2-bin
imagemagick
libxml2-utils
python3
xvfb
xauth
xdotool
x11-utils
fonts-dejavu-core
desktop-file-utils
appstream
shared-mime-info
man-db
dpkg-dev
epubcheck
pandoc
unzip
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
