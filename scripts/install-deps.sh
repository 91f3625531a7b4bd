#!/usr/bin/env bash
# Installs every Debian package that building, testing and rendering need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev clang-format
  libicu-dev nlohmann-json3-dev libcurl4-openssl-dev ca-certificates
  libcairo2-dev libdeflate-dev libpango1.0-dev libpugixml-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  gettext fontconfig fonts-noto-core fonts-noto-extra fonts-jetbrains-mono
  tzdata
  time
)

# Installing like a Linux program: the Debian package (dpkg-dev for
# dpkg-shlibdeps, fakeroot, file, lintian), the man pages (help2man; man-db
# to check them), the AppStream metainfo (appstream), and the shells whose
# completions the tests run (bash-completion, zsh, fish).
PACKAGES+=(dpkg-dev fakeroot file lintian help2man man-db appstream bash-completion zsh fish)

# The host application, brisel-app: GTK 4 for its window, Xvfb, xauth and
# xdotool to drive the window in tests, xwd (in x11-apps) for the tests'
# screenshots of it, desktop-file-utils to check its desktop entry.
PACKAGES+=(libgtk-4-dev xvfb xauth xdotool x11-apps desktop-file-utils)

# brisel bar and brisel watch in the background: the tests run a real
# i3blocks and check the installed user unit with systemd-analyze.
PACKAGES+=(i3blocks systemd)

# The window's accessibility tests read its tree from the AT-SPI bus
# (at-spi2-core, python3-pyatspi) and call its actions over D-Bus (gdbus,
# in libglib2.0-bin).
PACKAGES+=(at-spi2-core python3-pyatspi libglib2.0-bin dbus-daemon)
# brisel-app desktop: Xlib for the window manager hints of its widget
# windows; openbox and xfwm4 as the window managers its tests run under,
# xprop (in x11-utils) to read what they set.
PACKAGES+=(libx11-dev openbox xfwm4 x11-utils)

# The run-time settings file, config.toml, is read with toml++.
PACKAGES+=(libtomlplusplus-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
