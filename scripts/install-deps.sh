#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-image-formats-plugins libsqlite3-dev sqlite3 libicu-dev libcurl4-openssl-dev libssl-dev libzip-dev zlib1g-dev libpng-dev
  nlohmann-json3-dev libespeak-ng-dev libmpg123-dev libpulse-dev libasound2-dev xdg-utils libmp3lame-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-inter fonts-noto-core fonts-noto-color-emoji fonts-material-design-icons-iconfont
  fonts-wqy-microhei
  xvfb xauth dbus-daemon
  lld
)
# Wanted but not required: the build falls back to lld, then to the default linker, without them.
optional=(mold)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

missing_optional=()
for p in "${optional[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
      && apt-cache show "$p" >/dev/null 2>&1; then
    missing_optional+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing (optional): ${missing_optional[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing_optional[@]}" >/dev/null \
    || echo "Optional packages not installed; the build uses another linker."
fi
