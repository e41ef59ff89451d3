#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# As root through apt-get, otherwise through sudo; when neither can run, prints
# the exact command and fails.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config          # toolchain
  clang-format clang-tidy                   # the format and tidy checks of CI
  qt6-base-dev qt6-base-dev-tools libgl-dev # Qt 6 Widgets (and its image readers)
  libqt6svg6                                # the window icon (SVG)
  libxcb1-dev                               # the window manager's frame, asked before a first show
  libgtest-dev libgmock-dev                 # unit tests
  fonts-ipafont-gothic                      # Japanese captions
  fonts-nanum                               # Korean names in paths and titles
  fonts-noto-color-emoji                    # emoji in names (the package recommends it)
  xvfb xauth xdotool x11-utils imagemagick  # end-to-end tests, screenshots
  openbox tint2                             # end-to-end tests under a window manager, with a panel
  dbus at-spi2-core python3-pyatspi         # end-to-end test through the screen readers' AT-SPI
  libvips-tools                             # page benchmark's peer
  librsvg2-bin                              # the icon's PNG sizes, rendered at build
  qt6-qpa-plugins qt6-translations-l10n     # what the Debian package depends on
  dpkg-dev                                  # the package: its library dependencies
  lintian desktop-file-utils appstream      # the package's checks
  fd-find e2fsprogs libfuse3-dev            # scan benchmark's peer, its cold and slow file systems
  dosfstools fusefat                        # end-to-end test on a FAT file system
  acl                                       # unit test: ACLs kept by a replacement
)
[ "${1:-}" = "--runtime-only" ] && packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6 libxcb1-dev fonts-ipafont-gothic fonts-nanum fonts-noto-color-emoji qt6-translations-l10n libgtest-dev libgmock-dev librsvg2-bin zlib1g-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command=(apt-get install -y --no-install-recommends "${missing[@]}")
echo "Installing: ${missing[*]}"
if [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${command[@]}" || { apt-get update && DEBIAN_FRONTEND=noninteractive "${command[@]}"; }
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo DEBIAN_FRONTEND=noninteractive "${command[@]}" || { sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive "${command[@]}"; }
else
  echo "Cannot install packages (not root, no sudo). Run:" >&2
  echo "  sudo ${command[*]}" >&2
  exit 1
fi
