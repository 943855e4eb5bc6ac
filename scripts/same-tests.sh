#!/usr/bin/env bash
# same-tests.sh FILTER RUNNER RUNNER_OF_A_PART: fails unless the second test runner holds every test
# of the first that matches the GoogleTest FILTER, so a build that compiles only some test folders
# does not miss a test that lives in another one.
set -euo pipefail
filter="$1" full="$2" part="$3"

list() {
    # Suite lines end in '.', test lines are indented; parameter comments are dropped.
    "$1" --gtest_list_tests --gtest_filter="$filter" | sed 's/ *#.*//' |
        awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' | sort
}

missing="$(comm -23 <(list "$full") <(list "$part"))"
if [ -n "$missing" ]; then
    echo "Tests matching '$filter' that $(basename "$part") in $(dirname "$part") lacks:" >&2
    echo "$missing" >&2
    echo "(PLEXA_TEST_FOLDERS of that build must name their folders)" >&2
    exit 1
fi
echo "$(list "$part" | wc -l) tests matching '$filter' in both runners"
