#!/usr/bin/env bash
# Builds libpng and libjpeg-turbo as static MinGW-w64 libraries from Debian's source packages, for
# the Windows build (Debian packages only zlib for MinGW). Usage: build-mingw-image-libs.sh DIR
# DIR/prefix receives the headers and libraries; DIR/stamp records what was built, so a second
# run with the same versions does nothing. The machine's apt setup is left untouched: the sources
# are fetched with a private source list and a private apt state folder under DIR.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mkdir -p "$1" && cd "$1" && pwd)"
jobs="${PLEXA_JOBS:-$(nproc)}"

png_version=1.6.39
jpeg_version=2.1.5
wanted="libpng $png_version, libjpeg-turbo $jpeg_version (no SIMD)"

prefix="$dir/prefix"
if [ -f "$dir/stamp" ] && [ "$(cat "$dir/stamp")" = "$wanted" ]; then
    echo "MinGW image libraries up to date in $prefix"
    exit 0
fi
rm -rf "$dir/apt" "$dir/src" "$dir/build" "$prefix" "$dir/stamp"

# Private apt: a deb-src list of Debian 12, its own lists, cache and lock, verified by Debian's
# archive key like the machine's own apt.
apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
             -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Cache=$apt_dir/cache"
             -o "APT::Sandbox::User=$(id -un)")
apt-get "${apt_private[@]}" -qq update

# apt checks the source packages against the signed index; dpkg-source checks the tarballs
# against the package description and applies Debian's patches.
mkdir -p "$dir/src"
# The newest version that the archive serves (a security update may be listed before its files
# reach the mirror): try the listed versions of the wanted upstream release, newest first.
fetch_source() {
    local pkg="$1" upstream="$2" version
    for version in $(apt-cache "${apt_private[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' |
                     grep -E "^([0-9]+:)?$upstream-" | sort -r -V | uniq); do
        if (cd "$dir/src" && apt-get "${apt_private[@]}" -qq source --download-only "$pkg=$version" 2>/dev/null); then
            echo "Fetched the source of $pkg $version"
            return 0
        fi
    done
    echo "No source of $pkg $upstream could be fetched" >&2
    return 1
}
fetch_source libpng1.6 "$png_version"
fetch_source libjpeg-turbo "$jpeg_version"
# (The uploaders' signatures on the descriptions cannot be checked without their keys; dpkg-source
# says so in its log. The descriptions themselves came through apt's signed index.)
(cd "$dir/src" && for dsc in *.dsc; do dpkg-source -x "$dsc" >>"$dir/unpack.log" 2>&1 ||
    { cat "$dir/unpack.log" >&2; exit 1; }; done)

png_src="$dir/src/libpng1.6-$png_version"
jpeg_src="$dir/src/libjpeg-turbo-$jpeg_version"
for src in "$png_src" "$jpeg_src"; do
    [ -d "$src" ] || { echo "Expected source folder $src is missing (Debian's version changed?)" >&2; exit 1; }
done

cmake_cross=(-G Ninja -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake"
             -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)

cmake -S "$png_src" -B "$dir/build/png" "${cmake_cross[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    >"$dir/build-png.log"
cmake --build "$dir/build/png" -j "$jobs" >>"$dir/build-png.log"
cmake --install "$dir/build/png" >>"$dir/build-png.log"

cmake -S "$jpeg_src" -B "$dir/build/jpeg" "${cmake_cross[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    >"$dir/build-jpeg.log"
cmake --build "$dir/build/jpeg" -j "$jobs" >>"$dir/build-jpeg.log"
cmake --install "$dir/build/jpeg" >>"$dir/build-jpeg.log"

# JUCE's JPEG reader includes jpeglib.h inside a namespace after windows.h: it needs the internal
# header too, and its own 'boolean' in that namespace even though windows.h already declared one.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1  \/* always: JUCE includes this inside a namespace *\//' "$prefix/include/jconfig.h"
grep -q 'typedef unsigned char boolean;' "$prefix/include/jconfig.h"

echo "$wanted" >"$dir/stamp"
echo "MinGW image libraries built in $prefix"
