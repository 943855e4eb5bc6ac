#!/usr/bin/env bash
# Lists every #include in src/ that runs from a lower floor to a higher one and fails when there is
# one. The floors, bottom up:
#   shell <- document <- unitlink <- editor, upgrader
# A folder may include from its own floor and below. On the top floor the editor opens the
# upgrader, so the upgrader never includes the editor.
set -euo pipefail
cd "$(dirname "$0")/../src"

floor() {
    case "$1" in
        shell) echo 0 ;; document) echo 1 ;; unitlink) echo 2 ;; editor | upgrader) echo 3 ;;
        *) echo 0 ;;   # a system or library header
    esac
}

wrong=0
while IFS=: read -r file line text; do
    from="${file%%/*}"
    to="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")"
    if [ "$(floor "$to")" -gt "$(floor "$from")" ] || { [ "$from" = upgrader ] && [ "$to" = editor ]; }; then
        echo "src/$file:$line: $from includes $to: ${text#"${text%%[![:space:]]*}"}"
        wrong=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' --include='*.h' --include='*.cpp' .  | sed 's#^\./##')

if [ "$wrong" -ne 0 ]; then
    echo "Includes that run against the floors (shell <- document <- unitlink <- editor, upgrader)." >&2
    exit 1
fi
echo "Every include in src/ runs to its own floor or below."
