#!/usr/bin/env bash
# Lists every #include in src/ that runs from a lower floor to a higher one and fails when there is
# one. The floors, bottom up:
#   shell <- document <- unitlink <- editor, upgrader
# A folder may include from its own floor and below. On the top floor the editor opens the
# upgrader, so the upgrader never includes the editor.
set -euo pipefail
cd "$(dirname "$0")/../src"

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' --include='*.h' --include='*.cpp' . |
awk '
    BEGIN { floor["shell"] = 0; floor["document"] = 1; floor["unitlink"] = 2; floor["editor"] = 3; floor["upgrader"] = 3 }
    {
        file = $0; sub(/^\.\//, "", file); sub(/:.*/, "", file)
        from = file; sub(/\/.*/, "", from)
        to = $0; sub(/^[^"]*"/, "", to); sub(/\/.*/, "", to)
        if (!(from in floor) || !(to in floor)) next
        if (floor[to] > floor[from] || (from == "upgrader" && to == "editor")) {
            line = $0; sub(/^\.\//, "", line)
            print "src/" line "   (" from " includes " to ")"
            wrong = 1
        }
    }
    END {
        if (wrong) { print "Includes that run against the floors (shell <- document <- unitlink <- editor, upgrader)." > "/dev/stderr"; exit 1 }
        print "Every include in src/ runs to its own floor or below."
    }'

# The save's own units (shell/save) are the file replacement's insides: only the shell reaches them,
# every other folder goes through shell/FileReplacement.h.
if inside=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"shell/save/' --include='*.h' --include='*.cpp' . | grep -v '^\./shell/'); then
    echo "$inside"
    echo "Includes of the save's own units from outside the shell." >&2
    exit 1
fi
echo "The save's own units are included by the shell only."
