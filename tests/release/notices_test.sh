#!/usr/bin/env bash
# Every file the linker took from outside the build for the launcher (the link map's LOAD lines
# with absolute paths: run-time objects, the C and C++ run times, the codec libraries) is named
# in the package's THIRD-PARTY-NOTICES.txt, under a section with a licence text; Node.js has its
# own section with its licence.
# Usage: notices_test.sh <link map> <THIRD-PARTY-NOTICES.txt>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=()
source "$here/../support/script_checks.sh"
map=$1 notices=$2

mapfile -t linked < <(sed -n 's|^LOAD /.*/\([^/]*\)$|\1|p' "$map" | sed 's/(.*//' | sort -u)
check "the link map names libraries from outside the build" [ ${#linked[@]} -gt 0 ]
# The files each section names, one a line.
named=$(sed -n 's/^Linked into VORN-Cairn2.exe: //p' "$notices" | tr ',' '\n' | sed 's/^ *//')
for file in "${linked[@]}"; do
  check "the notices name $file" grep -qxF "$file" <<<"$named"
done

# A section: a rule, its title lines, a rule, then its text up to the next rule.
# The lines of text of each section, one count a line.
rule=$(printf '=%.0s' $(seq 78))
mapfile -t section_lengths < <(awk -v rule="$rule" '$0 == rule { rules++; if (rules % 2 == 1 && rules > 1) print lines; lines = 0; next }
  rules % 2 == 0 && rules > 0 { lines++ } END { if (rules > 0) print lines }' "$notices")
check "the notices have sections" [ ${#section_lengths[@]} -gt 1 ]
for length in "${section_lengths[@]}"; do
  check "every section has a licence text" [ "$length" -gt 4 ]
done
check "Node.js has its section" grep -q '^Node.js [0-9]' "$notices"
check "with its licence" grep -qx 'Node.js is licensed for use as follows:' "$notices"

finish_checks
