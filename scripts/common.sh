# Shared by the build-and-run and build-and-test commands: installs what is missing, configures builds.
set -euo pipefail

PLEXA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PLEXA_JOBS="${PLEXA_JOBS:-$(nproc)}"

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are not installed yet (and only then touches apt).
ensure_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# openssl: the tests' own certificate authority and TLS server; util-linux (unshare, mount) lets
# them trust it in a private mount namespace when they run as root. libacl and libattr copy a
# saved file's ACL and attributes; acl (setfacl), dosfstools, exfatprogs, fusefat, exfat-fuse and
# ntfs-3g let the save tests try folders with ACLs and FAT, exFAT and NTFS images mounted in user
# space.
PLEXA_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config juce-modules-source
                      libgtest-dev libbenchmark-dev xvfb xauth ccache mold openssl util-linux
                      libacl1-dev libattr1-dev acl dosfstools exfatprogs fusefat exfat-fuse ntfs-3g)

# The Windows build: the MinGW-w64 cross compiler and zlib, GoogleTest's sources, Wine to run
# the tests, and dpkg-dev to unpack the image libraries' Debian sources.
PLEXA_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
                        googletest wine wine64 dpkg-dev xz-utils debian-archive-keyring)

# libcurl: either development variant will do; keep the one already installed.
ensure_curl() {
    if ! dpkg-query -W -f='${Status}' libcurl4-gnutls-dev 2>/dev/null | grep -q "install ok installed"; then
        ensure_packages libcurl4-openssl-dev
    fi
}

# configure_build DIR [cmake args...]: configures a Ninja build of the program in DIR.
configure_build() {
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        # ccache caches compilations that use a precompiled header only when told to accept it.
        local ccache="env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
        launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$ccache" "-DCMAKE_C_COMPILER_LAUNCHER=$ccache")
    fi
    cmake -S "$PLEXA_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

# Runs a command on a display: the current one, or a private Xvfb when there is none. The private
# server takes the first free display number from PLEXA_FIRST_DISPLAY (99) up.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -n "${PLEXA_FIRST_DISPLAY:-99}" -a -s "-screen 0 1280x1024x24" "$@"
    fi
}

# seed_test_costs FROM TO: a build whose tests never ran takes the test times of build FROM's run.
# CTest starts the groups it knows to be longest first; with no times of its own it would start
# them in the order they are listed, and a long group listed late keeps the step going on one core
# after the other cores ran out of work. The groups have the same names in every build; times
# from another build only order them.
seed_test_costs() {
    local from="$1/Testing/Temporary/CTestCostData.txt" to="$2/Testing/Temporary/CTestCostData.txt"
    if [ -s "$from" ] && [ ! -e "$to" ]; then
        mkdir -p "$(dirname "$to")"
        # Only the times: the groups after the "---" line failed in FROM, and CTest would start
        # those first.
        sed '/^---$/q' "$from" >"$to"
    fi
}

# Test processes at a time for tests that mostly wait (on real time, or on Wine): two per core.
waiting_test_jobs() {
    echo $((2 * PLEXA_JOBS))
}

# wine_environment PREFIX: Wine settings for running the Windows build unattended: a private
# prefix, no debug output, no Mono or Gecko installers, no debugger (a crash ends the process
# instead of waiting in winedbg), no sound driver.
wine_environment() {
    export WINEPREFIX="$1"
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winealsa.drv=d"
}

# Creates the Wine prefix once (needs a display). Without a window manager Wine's managed windows
# cost about 2 s each at exit: windows are left unmanaged.
wine_prepare_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
}
