#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package is already present.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qtbase5-dev qttools5-dev-tools libqt5webkit5-dev qtscript5-dev libqt5svg5-dev
  libphonon4qt5-dev phonon4qt5 phonon4qt5-backend-gstreamer
  gstreamer1.0-plugins-good gstreamer1.0-alsa
  libtokyocabinet-dev libpugixml-dev libre2-dev libcjson-dev libutfcpp-dev
  libjsoncpp-dev zlib1g-dev libxslt1-dev libspdlog-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev libespeak-ng-dev libelf-dev
  xvfb xauth fonts-dejavu-core xdotool
  libhunspell-dev hunspell-tools gettext
  dict-freedict-spa-eng dict-freedict-eng-spa hunspell-es hunspell-en-us
  wspanish wamerican wcatalan wportuguese wfrench wngerman witalian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
