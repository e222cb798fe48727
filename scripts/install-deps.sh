#!/usr/bin/env bash
# Installs everything the player, its tests and its tools need on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "install-deps.sh: installing packages needs root; run it as root, or install sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config \
  qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 \
  librtmidi-dev libasound2-dev libfluidsynth-dev libjack-jackd2-dev \
  fluid-soundfont-gm timgm6mb-soundfont \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth fonts-dejavu-core x11-utils xdotool imagemagick \
  clang libclang-rt-14-dev clang-format clang-tidy midicsv jackd2 \
  libavcodec-dev libavformat-dev libswscale-dev ffmpeg \
  desktop-file-utils appstream man-db dpkg-dev \
  locales python3
