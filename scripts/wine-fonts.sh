# shellcheck shell=bash
# Sourced by scripts/wine-tests.sh and scripts/windows-package-test.sh once their Wine prefix is
# made. Windows has Tahoma among its fonts, which the window takes (its layout is made for it);
# a fresh Wine prefix has none that Qt's Windows font database finds. Debian's fonts-wine copy
# (the same metrics) is installed into the prefix's Fonts folder and registered, as Windows has
# it, so that the programs find the system's Tahoma there and nowhere else.
wine_install_tahoma() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts file
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
  mkdir -p "$fonts"
  for file in tahoma.ttf tahomabd.ttf; do
    cp "/usr/share/wine/fonts/$file" "$fonts/$file" || return 1
  done
  # The registry is the prefix's server's: the programs started after see the keys.
  wine reg add "$key" /v 'Tahoma (TrueType)' /d tahoma.ttf /f >/dev/null 2>&1 &&
    wine reg add "$key" /v 'Tahoma Bold (TrueType)' /d tahomabd.ttf /f >/dev/null 2>&1
}
