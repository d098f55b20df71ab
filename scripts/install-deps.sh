#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orgvizor needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-translations-l10n libqt6svg6
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libcpp-httplib-dev
  libpcre2-dev
  libbenchmark-dev
  libxlsxwriter-dev zlib1g-dev
  unzip
  libgtest-dev
  openssl libssl-dev
  locales
  fonts-wine fonts-dejavu-core
  python3  # the house rules' check (scripts/check-rules.sh)
  # building and checking the Debian package (scripts/package.sh, the package test)
  dpkg-dev file lintian appstream desktop-file-utils
  tinyproxy  # the real proxy on loopback that the proxy tests start
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The users' own regional settings, which the tests run under as well.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" sed -i -E 's/^# *(ru_RU\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'ru_RU.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
fi
