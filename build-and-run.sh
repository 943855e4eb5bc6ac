#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages "${PLEXA_BUILD_PACKAGES[@]}"
ensure_curl

build="$PLEXA_ROOT/build/linux"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target plexa_app -j "$PLEXA_JOBS"
exec "$build/bin/Taldo-M Plexa" "$@"
