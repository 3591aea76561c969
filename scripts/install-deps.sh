#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need.
# Idempotent: checks each package with dpkg first and installs only what is missing.
set -euo pipefail

PACKAGES=(
    # toolchain and test frameworks
    build-essential cmake ninja-build pkg-config clang
    clang-format clang-tidy  # the format check of CI and `make format`; `make lint`
    libgtest-dev libgmock-dev libbenchmark-dev
    # libraries of the program
    zlib1g-dev
    libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-lato fonts-urw-base35  # GDI text: rendering, matching, shaping, the UI and Symbol fonts
    libpng-dev  # icon entries (win), the art tool and the icon tests; also a reference of the PNG codec benchmark
    libspng-dev libstb-dev  # references of the PNG codec benchmark only
    libpixman-1-dev  # reference of the GDI raster benchmark only
    libcairo2-dev  # reference of the skin painting and skinned controls benchmarks only
    libpango1.0-dev  # Pango text layout: reference of the skinned controls benchmark only
    libopencv-imgproc-dev  # OpenCV's 3 x 3 Gaussian: optional reference of the PNG drawing benchmark only (12 packages, 6.6 MB)
    libglib2.0-dev  # GKeyFile: reference of the INI file benchmark only
    libpango1.0-dev  # Pango (with cairo): reference of the mini-HTML benchmark only
    # the browser engine, loaded at run time by the engine loader library
    libwebkit2gtk-4.1-0
    # the engine's video and audio (GStreamer): H.264 and AAC (libav), WebM,
    # VP9 and Opus (good, base), the parsers of its media pipelines (bad) and
    # its GL video sink; Debian only recommends them
    gstreamer1.0-libav gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-gl
    gstreamer1.0-tools gstreamer1.0-plugins-ugly  # desktop tests: gst-launch-1.0 and x264enc make the test clips
    libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xcompmgr openbox libxtst-dev  # GTK desktop, WebKitGTK engine; desktop tests under Xvfb (compositor, window manager, XTEST input)
    libgif-dev  # GIF pictures of the class library; artgen encodes the loading animation with it
    # the art, rendered at build time: SVG to PNG (rsvg-convert); libpng reads the renders in artgen
    librsvg2-bin
    x11-utils wmctrl  # desktop tests: the window manager's view of our windows (xprop, wmctrl)
    libxrandr-dev  # desktop tests: change the X server's monitor (RandR) to see WM_DISPLAYCHANGE
    # packaging: make package (dpkg-shlibdeps), the package tests' checks of the desktop entry, the
    # AppStream metainfo and the package
    dpkg-dev desktop-file-utils appstream lintian
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
