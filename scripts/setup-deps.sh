#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package is already present.
set -euo pipefail

packages=(
  g++ cmake make pkg-config locales
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5webkit5-dev qtscript5-dev libqt5svg5-dev
  qttranslations5-l10n
  libphonon4qt5-dev phonon4qt5 phonon4qt5-backend-gstreamer
  gstreamer1.0-plugins-good gstreamer1.0-alsa
  libtokyocabinet-dev libpugixml-dev libre2-dev libcjson-dev libutfcpp-dev
  libjsoncpp-dev zlib1g-dev libbz2-dev libjpeg62-turbo-dev libxslt1-dev libxxhash-dev libspdlog-dev libssl-dev openssl zip
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcld2-dev libespeak-ng-dev libelf-dev
  xvfb xauth fonts-dejavu-core xdotool x11-xkb-utils sox openbox
  libx11-dev libxcb1-dev libxi-dev libxtst-dev libxfixes-dev libatspi2.0-dev at-spi2-core dbus-daemon
  python3-gi gir1.2-gtk-3.0
  libhunspell-dev hunspell-tools gettext
  dict-freedict-spa-eng dict-freedict-eng-spa hunspell-es hunspell-en-us
  wspanish wamerican wcatalan wportuguese wfrench wngerman witalian
)

# One query for every package: a start that has everything waits for nothing.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
  | awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }' || true)"
missing=()
for p in "${packages[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Locales that tests switch to (numbers printed the German way, the system
# language of the interface), generated only when missing.
locales=(de_DE.UTF-8 es_ES.UTF-8 en_US.UTF-8)
absent=()
available="$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf8/utf-8/')"
for l in "${locales[@]}"; do
  lower="$(echo "$l" | tr '[:upper:]' '[:lower:]')"
  if ! grep -qx "$lower" <<<"$available"; then
    absent+=("$l")
  fi
done
if [ ${#absent[@]} -ne 0 ]; then
  echo "Generating locales: ${absent[*]}"
  for l in "${absent[@]}"; do
    line="$l UTF-8"
    if grep -q "^# *$line" /etc/locale.gen 2>/dev/null; then
      $sudo sed -i "s/^# *$line/$line/" /etc/locale.gen
    elif ! grep -q "^$line" /etc/locale.gen 2>/dev/null; then
      echo "$line" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo locale-gen >/dev/null
fi
