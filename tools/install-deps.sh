#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs (and, with --test, the ones
# the test suite needs) when they are missing. Runs apt-get as root or via sudo.
# fonts-liberation2 draws the documents' Arial, Times New Roman and Courier New
# with the same metrics; the tests see only the font packages named here.
# xdg-utils: the program opens the PDF manual, files and links with xdg-open;
# ca-certificates: the update checks its https server against them.
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools firebird-dev libfbclient2
          firebird3.0-utils firebird3.0-server-core qt6-translations-l10n
          fonts-liberation2 fonts-dejavu-core xdg-utils ca-certificates zlib1g-dev)
if [ "${1:-}" = "--test" ]; then
  # fonts-dejavu-extra and fonts-symbola: letters and emoji outside the basic plane, drawn in PDFs
  packages+=(firebird3.0-server procps pandoc poppler-utils openssl fontconfig libreoffice-writer-nogui
             fonts-dejavu-extra fonts-symbola)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
